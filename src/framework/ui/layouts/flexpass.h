#pragma once

// The steps of the CSS flexible box layout that both of its passes take over
// one container: the state of a pass, and what it reads of the container
// and of each item. The general pass (FlexLayoutPass) serves every
// container; the fused pass (FusedFlexPass) serves the common one in fewer
// walks over the items, and gives the same rectangles through the same
// arithmetic. A container's UIFlexLayout runs them.

#include "flexitems.h"

#include <framework/ui/html/htmllayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string_view>
#include <vector>

constexpr int kMaxFlexDepth = 32;
// Distribution stops once less than this is left to hand out.
constexpr double kFlexSlack = 0.1;

// The fields one pass reads, copied from the container before it starts.
struct FlexSnapshot
{
    DisplayType display;
    uint8_t positionType;
    uint8_t direction;
    uint8_t wrap;
    uint8_t justify;
    uint8_t alignItems;
    uint8_t alignContent;
    int rowGap;
    int columnGap;
    CssLength cssWidth;
    CssLength cssHeight;
    Size minSize;
    Size maxSize;
    EdgeValues<int32_t> padding;
    EdgeValues<int32_t> margin;
};

// The widgets whose layout must be redone before the pass of a depth ends.
struct FlexDepthQueue
{
    std::vector<UIWidgetPtr> widgets;
    boost::unordered_flat_set<const UIWidget*> queued;
};

// What a pass of one depth works in, kept between passes so that a pass in
// the steady state allocates nothing.
struct FlexScratch
{
    std::vector<FlexItem> items;
    std::vector<FlexLine> lines;
    std::vector<UIWidgetPtr> children;
    std::vector<size_t> touched;
};

// Which of the two passes laid a container out.
enum class FlexPassKind : uint8_t {
    None,
    Fused,
    General,
};

// NOTE: per thread, so that a pass on one thread never sees the depth or the
// queues of another.
struct FlexThreadContext
{
    int depth = 0;
    bool generalForced = false;
    FlexPassKind lastPass = FlexPassKind::None;
    bool lastPassKeptItems = false;
    std::array<FlexDepthQueue, kMaxFlexDepth + 1> queues;
    std::array<FlexScratch, kMaxFlexDepth + 1> scratch;
};

FlexThreadContext& flexContext();

// For the tests that hold the two passes to the same rectangles: the pass
// the calling thread's last container took (the outermost one, when passes
// nest), and a switch that sends every container of the thread to the
// general pass.
FlexPassKind lastFlexPass();
// Whether that pass took the items kept from the container's last pass.
bool lastFlexPassKeptItems();
void forceGeneralFlexPass(bool forced);

class FlexPass
{
public:
    FlexPass(UIWidget& container, int depth, FlexScratch& scratch)
        : m_container(container), m_depth(depth), m_scratch(scratch), m_items(scratch.items), m_lines(scratch.lines)
    {
        m_items.clear();
        m_lines.clear();
    }

    // The container's own steps, before either pass: its fields, its axes
    // and its inner sizes.
    void prepare();

    static void queue(UIWidget& widget);
    static void runQueue(int depth);

    static bool isFlexDisplay(DisplayType display) { return display == DisplayFlex || display == DisplayInlineFlex; }
    static bool isContentSized(const CssLength& length) { return length.unit == CssLength::Auto || length.unit == CssLength::FitContent; }

protected:
    // A pass taking over from another one that is prepared already.
    FlexPass(const FlexPass&) = default;

    // Half away from zero, kept within the integer range: no flex value turns
    // into an undefined conversion.
    static int toPixels(double value)
    {
        constexpr double lowest = std::numeric_limits<int32_t>::min();
        constexpr double highest = std::numeric_limits<int32_t>::max();
        // NaN fails both comparisons.
        const bool inRange = value >= lowest && value <= highest;
        if (!inRange)
            return std::isnan(value) ? 0 : value < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
        // Truncating after adding a half away from zero rounds half away from
        // zero; within the range the result stays a 32-bit integer.
        return static_cast<int>(static_cast<int64_t>(value + (value < 0 ? -0.5 : 0.5)));
    }
    // An integer kept within the integer range; the same as rounding it as a
    // double, which holds it exactly.
    static int clampPixels(int64_t value)
    {
        return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
    }
    static double clampSize(double value, double minimum, double maximum) { return std::max(minimum, std::min(value, maximum)); }
    static double percentOf(double percent, double of) { return of > 0 ? percent * of / 100.0 : 0; }
    // The CSS sizes a pass holds at other values while it lays an item out
    // again, and gives back after.
    static CssLength& cssWidthOf(UIWidget& widget) { return widget.m_cssWidth; }
    static CssLength& cssHeightOf(UIWidget& widget) { return widget.m_cssHeight; }

    // Marks the content-sized and percent CSS sizes of the widget's
    // descendants for measuring again.
    static void invalidateContentSizes(UIWidget& widget);

    void takeSnapshot();
    void computeAxes();
    void computeContainerSizes();
    double widthFromAncestors();

    // The steps both passes run, on one item, one line or all of them.
    void readFlexValues(const UIWidget& child, int index, FlexItem& item) const;
    void readSizes(const UIWidget& child, const FlexBasis& basis, FlexItem& item) const;
    static bool stretchableByNode(const UIWidget& child, std::string_view crossProperty);
    bool opensLine(const FlexLine& line, double& sum, double outer) const;
    void computeLineCrossSizes();
    double lineCrossSize(const FlexLine& line) const;
    void sizeCrossFromContent();
    void resolveMainSizes(FlexLine& line);
    void grow(FlexLine& line, double freeSpace);
    void shrink(FlexLine& line, double overflow);
    // Where the first of a run of items or lines starts, and the space after each.
    struct Spread
    {
        double lead;
        double spacing;
    };
    static Spread spread(uint8_t justify, double free, size_t count, double gap);
    double placeOnMainAxis(FlexLine& line);
    int stretchedWidth(const FlexItem& item) const;
    void updateStretchedHeights();
    void computeLineOffsets();
    void alignItem(FlexItem& item, const FlexLine& line) const;
    void applyMainRect(FlexItem& item, int64_t originX, int64_t originY) const;
    void applyCrossRect(FlexItem& item, int64_t originX, int64_t originY) const;
    void resizeContainer();
    void relayoutItems(const std::vector<size_t>& changed);

    double sumOuterMain(const FlexLine& line) const;
    uint8_t effectiveAlign(const FlexItem& item) const;
    void measure(UIWidget& widget, HtmlLayout::Axis axis);

    UIWidget& m_container;
    int m_depth;
    FlexScratch& m_scratch;
    FlexSnapshot m_snap{};
    bool m_row = true;
    bool m_reversed = false;
    double m_mainGap = 0;
    double m_crossGap = 0;
    double m_mainExtent = 0;
    double m_crossExtent = 0;
    double m_innerMain = 0;
    double m_innerCross = 0;
    double m_minInnerMain = 0;
    double m_maxInnerMain = kFlexInfinity;
    double m_minInnerCross = 0;
    double m_maxInnerCross = kFlexInfinity;
    bool m_mainFromContent = false;
    bool m_crossFromContent = false;
    bool m_isFlexItem = false;
    bool m_ancestorWidthDone = false;
    double m_ancestorWidth = 0;
    double m_contentMain = 0;
    // Whether an item has an auto margin on the main axis (only the general
    // pass takes such items).
    bool m_anyMainAutoMargin = false;
    std::vector<FlexItem>& m_items;
    std::vector<FlexLine>& m_lines;
};

// NOTE: the steps both passes take for every item are defined here, so that
// the walks of either pass inline them.

inline void FlexPass::readFlexValues(const UIWidget& child, int index, FlexItem& item) const
{
    item.horizontalBorders = child.getBorderLeftWidth() + child.getBorderRightWidth();
    item.verticalBorders = child.getBorderTopWidth() + child.getBorderBottomWidth();
    item.index = index;
    item.order = child.getFlexOrder();
    item.grow = std::max(child.getFlexGrow(), 0.0f);
    item.shrink = std::max(child.getFlexShrink(), 0.0f);
    item.alignSelf = child.getAlignSelf();
}

// Whether an item of that outer size opens a new line: only when wrapping,
// the last line holds items and the item no longer fits there. Keeps the
// running sum of the last line's outer sizes and gaps.
inline bool FlexPass::opensLine(const FlexLine& line, double& sum, double outer) const
{
    const bool empty = line.end == line.begin;
    const double gap = empty ? 0 : m_mainGap;
    const bool opens = m_snap.wrap != 0 && !empty && m_innerMain > 0 && m_innerMain < sum + gap + outer - 0.5;
    if (opens)
        sum = 0;
    else
        sum += gap;
    sum += outer;
    return opens;
}

inline int FlexPass::stretchedWidth(const FlexItem& item) const
{
    return std::max(toPixels(item.mainSize) - item.horizontalBorders, 0);
}

inline uint8_t FlexPass::effectiveAlign(const FlexItem& item) const
{
    // align-self counts stretch as 1; align-items counts it as 0.
    if (item.alignSelf != 0)
        return item.alignSelf;
    return static_cast<uint8_t>(m_snap.alignItems + 1);
}

inline void FlexPass::alignItem(FlexItem& item, const FlexLine& line) const
{
    const uint8_t align = effectiveAlign(item);
    const double available = std::max(line.crossSize - item.crossMarginStart - item.crossMarginEnd, 0.0);
    if (align == 1 && item.crossStretchable)
        item.crossSize = clampSize(available, item.minCross, item.maxCross);
    else
        item.crossSize = std::min(clampSize(item.crossSize, item.minCross, item.maxCross), available);
    switch (align) {
    case 3: item.crossPos = line.offset + line.crossSize - item.crossMarginEnd - item.crossSize; break;
    case 4:
        item.crossPos =
            line.offset + item.crossMarginStart + (line.crossSize - item.crossSize - item.crossMarginStart - item.crossMarginEnd) / 2;
        break;
    default: item.crossPos = line.offset + item.crossMarginStart; break;
    }
}

// The rect of an item whose place and size on the main axis are worked out
// already, in pixels.
inline void FlexPass::applyCrossRect(FlexItem& item, int64_t originX, int64_t originY) const
{
    const int borders = m_row ? item.verticalBorders : item.horizontalBorders;
    const int extent = std::max(toPixels(item.crossSize) - borders, 0);
    const int place = clampPixels((m_row ? originY : originX) + toPixels(item.crossPos));
    const Rect rect =
        m_row ? Rect(item.mainPixels, place, item.mainExtentPixels, extent) : Rect(place, item.mainPixels, extent, item.mainExtentPixels);
    item.rectChanged = item.widget->setRect(rect);
}

inline void FlexPass::applyMainRect(FlexItem& item, int64_t originX, int64_t originY) const
{
    const int borders = m_row ? item.horizontalBorders : item.verticalBorders;
    item.mainExtentPixels = std::max(toPixels(item.mainSize) - borders, 0);
    item.mainPixels = clampPixels((m_row ? originX : originY) + toPixels(item.mainPos));
    applyCrossRect(item, originX, originY);
}
