/*
 * Turns samples into screen points and draws them as lines with info boxes and labels. Changes to
 * the samples, the layout or the visibility raise m_needsUpdate; the next drawSelf then runs
 * update, which also sets each hoverIndex to -1 so that updateHover places the info box afresh.
 * The order within drawSelf matters: points first, then the lines, then the boxes, placed and
 * separated before they are drawn, with title and labels on top. Colours are read at each draw and
 * need no update.
 */
#include "uigraph.h"

#include "graphvalueformat.h"
#include "linestripaction.h"

#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/ui/uimanager.h>
#include <framework/window/platformwindow.h>

#include <algorithm>
#include <array>
#include <numbers>
#include <utility>

namespace {

constexpr Color kLightGray(192, 192, 192, 255);
constexpr Color kNearShadow(0, 0, 0, 200);
constexpr Color kEdgeShadow(0, 0, 0, 150);

// The copies behind each label: the diagonal ones darker.
constexpr std::array<std::pair<Point, Color>, 8> kLabelShadows{{
    {{-1, -1}, kNearShadow},
    {{1, -1}, kNearShadow},
    {{-1, 1}, kNearShadow},
    {{1, 1}, kNearShadow},
    {{0, -1}, kEdgeShadow},
    {{0, 1}, kEdgeShadow},
    {{-1, 0}, kEdgeShadow},
    {{1, 0}, kEdgeShadow},
}};
// Left of the content, each label centred in a box of 100 x 16 on its anchor.
constexpr int kLabelGap = 10;
constexpr Point kLabelBoxFromAnchor{50, 8};
// The lower right corner belongs to the box, so 50 + 49 + 1 gives the 100 columns and 8 + 7 + 1
// the 16 rows.
constexpr Point kLabelBoxToAnchor{49, 7};

// What two samples in a row at most this large are, for ignoreSmallValues.
constexpr int32_t kSmallValue = 2;
constexpr uint64_t kSmallValuesDropped = 10;

constexpr std::string_view kAddValueAdvice = " Use:\n"
                                             "    if graph:getGraphsCount() == 0 then\n"
                                             "        graph:createGraph()\n"
                                             "        graph:setLineWidth(1, 1)\n"
                                             "        graph:setLineColor(1, \"#FF0000\")\n"
                                             "    end\n"
                                             "    graph:addValue(1,value)";

// A graph's own scale: its smallest sample at the bottom, its largest at the top.
struct GraphScale
{
    int32_t min = 0;
    int32_t max = 0;
    float range = 1.0f;
};

// The values must not be empty, since the iterators are dereferenced; update skips empty graphs
// and showsInfo keeps them from placeInfo. Equal samples leave the range at 1, so rowOf does not
// divide by zero and puts them all on the bottom row.
GraphScale scaleOf(const std::deque<int32_t>& values)
{
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    GraphScale scale{*low, *high, 1.0f};
    // Subtracted in 64 bits: the distance from -2000000000 to 2000000000 does not fit in 32.
    if (*high != *low)
        scale.range = static_cast<float>(static_cast<int64_t>(*high) - *low);
    return scale;
}

// NOTE: the bottom row is H - 1 rows below the top, not H: scaled by H the
// smallest sample would lie one row below the content.
float rowOf(int32_t value, const GraphScale& scale, const Rect& content)
{
    // With the top at 10, a height of 101 and a scale from 0 to 200, the value 50 lies at 10 + 100
    // - 50 / 200 * 100 = 85.
    const auto rows = static_cast<float>(content.height() - 1);
    return static_cast<float>(content.top()) + rows - static_cast<float>(static_cast<int64_t>(value) - scale.min) / scale.range * rows;
}

// The horizontal distance between two samples of a graph of count samples.
float columnStep(size_t count, const Rect& content)
{
    // Five samples over a width of 200 have four gaps of 50. A single one counts as two, which
    // avoids dividing by zero, and lies at the left edge.
    return static_cast<float>(content.width()) / static_cast<float>(std::max<size_t>(count, 2) - 1);
}

} // namespace

void UIGraph::clear()
{
    m_graphs.clear();
    m_needsUpdate = true;
}

uint64_t UIGraph::createGraph()
{
    m_graphs.emplace_back();
    return m_graphs.size();
}

void UIGraph::addValue(uint64_t index, int value, bool ignoreSmallValues)
{
    Graph* graph = graphAt(index, "addValue", kAddValueAdvice);
    if (!graph)
        return;
    // The counter rises only when the tests before it hold. After a stored 1, ten samples of 0
    // bring it to 10 and are dropped; the eleventh makes it 11, is stored and starts the count
    // again.
    if (ignoreSmallValues && !graph->values.empty() && graph->values.back() <= kSmallValue && value <= kSmallValue &&
        ++m_smallValueCounter <= kSmallValuesDropped)
        return;
    m_smallValueCounter = 0;
    graph->values.push_back(value);
    // A loop, as a lowered capacity can leave several samples over; with a capacity of 0 it ends
    // once the deque is empty.
    while (graph->values.size() > m_capacity)
        graph->values.pop_front();
    m_needsUpdate = true;
}

void UIGraph::setCapacity(int capacity)
{
    // Widened with its sign: -1 becomes the largest count.
    m_capacity = static_cast<uint64_t>(static_cast<int64_t>(capacity));
    m_needsUpdate = true;
}

void UIGraph::setLineWidth(uint64_t index, int width)
{
    if (Graph* graph = graphAt(index, "setLineWidth")) {
        graph->lineWidth = width;
        m_needsUpdate = true;
    }
}

void UIGraph::setLineColor(uint64_t index, const Color& color)
{
    if (Graph* graph = graphAt(index, "setLineColor"))
        graph->lineColor = color;
}

void UIGraph::setInfoText(uint64_t index, std::string_view text)
{
    if (Graph* graph = graphAt(index, "setInfoText"))
        graph->infoText = text;
}

void UIGraph::setInfoLineColor(uint64_t index, const Color& color)
{
    if (Graph* graph = graphAt(index, "setInfoLineColor"))
        graph->infoLineColor = color;
}

void UIGraph::setTextBackground(uint64_t index, const Color& color)
{
    if (Graph* graph = graphAt(index, "setTextBackground"))
        graph->textBackground = color;
}

void UIGraph::setGraphVisible(uint64_t index, bool visible)
{
    if (Graph* graph = graphAt(index, "setGraphVisible"))
        graph->visible = visible;
}

// The pointer leads into m_graphs, so it holds only until a graph is created or the list cleared;
// callers use it at once.
UIGraph::Graph* UIGraph::graphAt(uint64_t index, std::string_view operation, std::string_view advice)
{
    if (index == 0 || index > m_graphs.size()) {
        g_logger.warning("[UIGraph::{} ({})] Graph of index {} out of bounds.{}", operation, getId(), index, advice);
        return nullptr;
    }
    return &m_graphs[index - 1];
}

void UIGraph::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    UIWidget::onGeometryChange(oldRect, newRect);
    // The points are in screen coordinates, so moving the widget makes them stale as much as
    // resizing it does.
    m_needsUpdate = true;
}

void UIGraph::onLayoutUpdate()
{
    UIWidget::onLayoutUpdate();
    m_needsUpdate = true;
}

void UIGraph::onVisibilityChange(bool visible)
{
    UIWidget::onVisibilityChange(visible);
    // Hiding drops a pending update; showing asks for one in any case, so changes made before are
    // not lost.
    m_needsUpdate = visible;
}

void UIGraph::update()
{
    const Rect content = contentRect();
    m_minLabel = '0';
    m_maxLabel = '1';
    for (Graph& graph : m_graphs) {
        // Its box follows the new points at the next hover.
        graph.hoverIndex = -1;
        // Cleared before the test below, so a graph that has lost its samples also loses its old
        // line.
        graph.points.clear();
        if (graph.values.empty())
            continue;
        const GraphScale scale = scaleOf(graph.values);
        const float step = columnStep(graph.values.size(), content);
        graph.points.reserve(graph.values.size());
        for (size_t i = 0; i < graph.values.size(); ++i) {
            const auto x = static_cast<float>(i) * step + static_cast<float>(content.left());
            graph.points.emplace_back(static_cast<int>(x), static_cast<int>(rowOf(graph.values[i], scale, content)));
        }
        // Each graph with samples overwrites both labels, so with several graphs the last such one
        // sets them; the average below comes from the first graph.
        m_minLabel = formatGraphValue(scale.min);
        m_maxLabel = formatGraphValue(scale.max);
    }
    m_avgLabel = "0.5";
    if (!m_graphs.empty() && !m_graphs.front().values.empty()) {
        const std::deque<int32_t>& values = m_graphs.front().values;
        float sum = 0.0f;
        for (const int32_t value : values)
            sum += static_cast<float>(value);
        m_avgLabel = formatGraphValue(static_cast<int32_t>(sum / static_cast<float>(values.size())));
    }
    m_needsUpdate = false;
}

bool UIGraph::showsInfo(const Graph& graph) const
{
    // The one test for both placing and drawing: drawInfo relies on updateHover having placed the
    // box earlier in the same draw or before, and placeInfo never meets an empty graph.
    return graph.visible && m_showInfo && isHovered() && !graph.values.empty();
}

bool UIGraph::updateHover(const Rect& content)
{
    bool placed = false;
    const int mouseX = g_ui.getWindow().getMousePosition().x;
    for (Graph& graph : m_graphs) {
        if (!showsInfo(graph))
            continue;
        const auto span = static_cast<float>(std::max<size_t>(graph.values.size(), 2) - 1);
        // Inverts columnStep and rounds to the nearest sample: five samples over 200 pixels with
        // the mouse 70 from the left give 70 * 4 / 200 + 0.5 = 1.9, so index 1, which lies at 50.
        float nearest = static_cast<float>(mouseX - content.left()) * span / static_cast<float>(content.width()) + 0.5f;
        // Also for a content without width, where it is no number.
        if (!(nearest > 0.0f))
            nearest = 0.0f;
        const int index = static_cast<int>(std::min(nearest, static_cast<float>(graph.values.size() - 1)));
        if (index == graph.hoverIndex)
            continue;
        placeInfo(graph, index, content);
        graph.hoverIndex = index;
        placed = true;
    }
    return placed;
}

void UIGraph::placeInfo(Graph& graph, int index, const Rect& content)
{
    const int32_t value = graph.values[static_cast<size_t>(index)];
    const PointF sample(static_cast<float>(index) * columnStep(graph.values.size(), content) + static_cast<float>(content.left()),
        rowOf(value, scaleOf(graph.values), content));
    graph.infoString = fmt::format("{} {}", graph.infoText, formatGraphValue(value));
    const BitmapFontPtr& font = getFontPtr();
    graph.info.place(sample, font ? font->getTextSize(graph.infoString) : Size(0, 0), content);
}

void UIGraph::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    drawBeneathContent();
    // An empty rectangle leaves the flag set, so the work waits for the first draw with a size.
    if (m_needsUpdate && !getRect().isEmpty())
        update();
    if (!m_graphs.empty()) {
        const Rect content = contentRect();
        drawLines();
        // Boxes are moved apart only after one was placed anew; otherwise they keep the places of
        // an earlier draw.
        if (updateHover(content)) {
            std::vector<GraphInfoBox*> boxes;
            boxes.reserve(m_graphs.size());
            for (Graph& graph : m_graphs)
                boxes.push_back(&graph.info);
            GraphInfoBox::separate(boxes, content);
        }
        drawInfoLines();
        drawInfo();
        const BitmapFontPtr& font = getFontPtr();
        if (font && !m_title.empty())
            font->drawText(m_title, content, kLightGray, Fw::AlignTopCenter);
        if (font && m_showLabels)
            drawLabels(content);
    }
    drawAboveContent();
}

void UIGraph::drawLines() const
{
    DrawPool& pool = *g_drawPool.getCurrentPool();
    for (const Graph& graph : m_graphs) {
        if (graph.visible)
            recordLineStrip(pool, graph.points, graph.lineColor, graph.lineWidth);
    }
}

void UIGraph::drawInfoLines() const
{
    DrawPool& pool = *g_drawPool.getCurrentPool();
    for (const Graph& graph : m_graphs) {
        if (showsInfo(graph))
            recordLineStrip(pool, {graph.info.lineTop, graph.info.lineBottom}, graph.infoLineColor, 1);
    }
}

void UIGraph::drawInfo() const
{
    for (const Graph& graph : m_graphs) {
        if (!showsInfo(graph))
            continue;
        // The markers of all graphs go first, so that no marker covers another graph's box.
        g_drawPool.addFilledRect(graph.info.outerMarker, Color::white);
        g_drawPool.addFilledRect(graph.info.innerMarker, graph.lineColor);
    }
    const BitmapFontPtr& font = getFontPtr();
    for (const Graph& graph : m_graphs) {
        if (!showsInfo(graph))
            continue;
        g_drawPool.addFilledRect(graph.info.box, graph.textBackground);
        g_drawPool.addFilledRect(graph.info.swatch, graph.lineColor);
        if (font)
            font->drawText(graph.infoString, graph.info.textRect, kLightGray, Fw::AlignLeftCenter);
    }
}

void UIGraph::drawLabels(const Rect& content) const
{
    DrawPool& pool = *g_drawPool.getCurrentPool();
    const BitmapFont& font = *getFontPtr();
    const int x = content.left() - kLabelGap;
    const std::array<std::pair<const std::string*, Point>, 3> labels{{
        {&m_maxLabel, {x, content.top()}},
        {&m_minLabel, {x, content.bottom()}},
        {&m_avgLabel, {x, content.top() + (content.bottom() - content.top()) / 2}},
    }};
    for (const auto& [text, anchor] : labels) {
        // Pushed and popped for each label, or the quarter turns would add up.
        pool.pushTransformMatrix();
        g_drawPool.rotate(anchor, -std::numbers::pi_v<float> / 2.0f);
        // The box is centred on the point it turns about, so the turned text stays centred there;
        // the shadow offsets turn with it.
        const Rect box(anchor - kLabelBoxFromAnchor, anchor + kLabelBoxToAnchor);
        for (const auto& [offset, color] : kLabelShadows)
            font.drawText(*text, box.translated(offset), color, Fw::AlignCenter);
        font.drawText(*text, box, kLightGray, Fw::AlignCenter);
        pool.popTransformMatrix();
    }
}
