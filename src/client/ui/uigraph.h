#pragma once

#include "graphinfobox.h"
#include "uigamewidget.h"

#include <framework/core/color.h>
#include <framework/core/point.h>

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

// A widget that draws line graphs of integer samples inside its padding
// rectangle, each graph on its own scale, with a title and three rotated
// axis labels (maximum, average, minimum). Scripts address the graphs by
// index from 1; an index outside them is logged and changes nothing.
//
// While the mouse is over the widget each graph shows an info box with the
// sample under the pointer, the boxes of several graphs kept apart.
//
// The points and labels are worked out once per change, at the next draw;
// the boxes only when the hovered sample or the samples change.
//
// Threads: the setters on the logic thread, drawSelf on the interface's
// recording task; the lines run at replay on the main thread from copies.
class UIGraph : public UIGameWidget
{
public:
    static constexpr uint64_t kDefaultCapacity = 100;

    struct Graph
    {
        // Of the samples, in screen coordinates.
        std::vector<Point> points;
        // Oldest first.
        std::deque<int32_t> values;
        GraphInfoBox info;
        std::string infoString;
        std::string infoText = "Value: ";
        Color infoLineColor = Color::white;
        Color textBackground{0, 0, 0, 100};
        Color lineColor = Color::white;
        int32_t lineWidth = 1;
        // The sample the box shows; -1 when it must be worked out again.
        int32_t hoverIndex = -1;
        bool visible = true;
    };

    void drawSelf(DrawPoolType pool) override;

    void clear();
    // The new number of graphs, which is the new graph's index.
    uint64_t createGraph();
    uint64_t getGraphsCount() const { return m_graphs.size(); }
    // Appends the sample, dropping the oldest beyond the capacity. With
    // ignoreSmallValues, a run of samples of at most 2 after one is thinned
    // out: ten in a row are dropped, the eleventh kept.
    void addValue(uint64_t index, int value, bool ignoreSmallValues);
    // A negative capacity is no limit. Samples beyond it go at the next
    // addValue.
    void setCapacity(int capacity);
    void setTitle(std::string_view title) { m_title = title; }
    void setShowLabels(bool show) { m_showLabels = show; }
    void setShowInfo(bool show) { m_showInfo = show; }
    void setLineWidth(uint64_t index, int width);
    void setLineColor(uint64_t index, const Color& color);
    void setInfoText(uint64_t index, std::string_view text);
    void setInfoLineColor(uint64_t index, const Color& color);
    void setTextBackground(uint64_t index, const Color& color);
    void setGraphVisible(uint64_t index, bool visible);

    const std::vector<Graph>& getGraphs() const { return m_graphs; }
    uint64_t getCapacity() const { return m_capacity; }

protected:
    void onGeometryChange(const Rect& oldRect, const Rect& newRect) override;
    void onLayoutUpdate() override;
    void onVisibilityChange(bool visible) override;

private:
    // Null, with the operation's warning and the advice after it, for an
    // index outside the graphs.
    Graph* graphAt(uint64_t index, std::string_view operation, std::string_view advice = {});
    Rect contentRect() const { return getPaddingRect(); }
    void update();
    bool showsInfo(const Graph& graph) const;
    // The hovered sample of each graph; true when a box was placed anew.
    bool updateHover(const Rect& content);
    void placeInfo(Graph& graph, int index, const Rect& content);
    void drawLines() const;
    void drawInfoLines() const;
    void drawInfo() const;
    void drawLabels(const Rect& content) const;

    std::string m_minLabel;
    std::string m_maxLabel;
    std::string m_avgLabel;
    std::string m_title;
    bool m_showLabels = true;
    bool m_showInfo = true;
    bool m_needsUpdate = false;
    uint64_t m_capacity = kDefaultCapacity;
    uint64_t m_smallValueCounter = 0;
    std::vector<Graph> m_graphs;
};
