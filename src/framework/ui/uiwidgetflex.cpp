// The CSS flexible box layout of a widget's children, in named passes:
// items from the children, lines, the sizes along the main axis, their
// places on both axes, and the rectangles.

#include "uiwidget.h"

#include "html/htmllayout.h"
#include "html/htmlnode.h"

#include <framework/core/logger.h>

#include <boost/unordered/unordered_flat_set.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

namespace {

// Limits how many layoutFlex calls may be nested on one thread; a call that would go deeper logs a
// warning and leaves its container as it is. The arrays in FlexThreadContext take their length
// from this value.
constexpr int kMaxFlexDepth = 32;
// Stands for "no maximum", so clampSize and the comparison in grow need no separate case for items
// without one.
constexpr double kFlexInfinity = std::numeric_limits<double>::infinity();
// Distribution stops once less than this is left to hand out.
constexpr double kFlexSlack = 0.1;

// The fields one pass reads, copied from the container before it starts.
struct FlexSnapshot
{
    // takeSnapshot fills this aggregate by position, so a field that is added or moved here must
    // be added or moved there as well. Several neighbours share a type, and swapping two of them
    // would still compile.
    DisplayType display;
    uint8_t positionType;
    // Values below 2 lay items out in a row, the others in a column; 1 and 3 run from the far end.
    uint8_t direction;
    // 0 keeps all items on one line, any other value lets buildLines break them, and 2 also makes
    // placeLines stack the lines from last to first.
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

// The steps walk all items many times, each step reading a few fields:
// those of the main axis come first, those of the cross axis next, 64 bytes
// each, and what only the first and last steps read after them.
struct FlexItem
{
    // NOTE: a constructor, so that a new item is not zero-filled first.
    explicit FlexItem(UIWidget* widget) : widget(widget) {}

    // Start and end follow the flow of the items, not the screen: buildItem swaps the two main
    // margins in a reversed container, so in a reversed row the start is the right margin.
    double mainMarginStart = 0;
    // Sizes on both axes include the borders but not the margins. Widget rectangles exclude the
    // borders, so buildItem adds them when it reads a rectangle and applyRects takes them off
    // again.
    double mainSize = 0;
    double mainMarginEnd = 0;
    // Distance from the container's padded origin to the left or top edge of the item, in reversed
    // containers too; applyRects adds the origin.
    double mainPos = 0;
    double grow = 0;
    double maxMain = kFlexInfinity;
    // Set during grow and shrink once the item has reached its maximum or minimum. Both methods
    // clear it first, so nothing carries over between them.
    bool frozen = false;
    bool mainStartAuto = false;
    bool mainEndAuto = false;
    bool crossStretchable = true;
    // Holds what setRect returned in applyRects; relayoutChangedItems uses it to pick the items
    // whose contents need another layout.
    bool rectChanged = false;
    bool widthChanged = false;
    // 0 means the item follows the container's align-items; effectiveAlign resolves it.
    uint8_t alignSelf = 0;

    double crossMarginStart = 0;
    double crossSize = 0;
    double crossMarginEnd = 0;
    double crossPos = 0;
    double minCross = 0;
    double maxCross = kFlexInfinity;
    double cssCross = 0;
    // The two border widths on each axis.
    int horizontalBorders = 0;
    int verticalBorders = 0;

    // Not an owning pointer. The container's child list, or the copy in FlexScratch::children,
    // keeps the widget alive while the pass runs.
    UIWidget* widget;
    int index = 0;
    int order = 0;
    double shrink = 1;
    // The size before clamping to the minimum and maximum. shrink weighs items by it, so it must
    // stay as buildItem set it while mainSize changes.
    double baseSize = 0;
    double minMain = 0;
    // The size from the rectangle or the declared length, whatever the flex basis says.
    // resolveMainSizes raises mainSize to it when the container takes its main size from its
    // content.
    double contentMain = 0;

    double outerMain() const { return mainMarginStart + mainSize + mainMarginEnd; }
    double outerCross() const { return crossMarginStart + crossSize + crossMarginEnd; }
};

// Lines keep the item order, so each is a range of the sorted items.
struct FlexLine
{
    // The range is half open: begin is the first item of the line and end is one past the last.
    size_t begin = 0;
    size_t end = 0;
    double crossSize = 0;
    double mainSize = 0;

    size_t count() const { return end - begin; }
};

// The widgets whose layout must be redone before the pass of a depth ends.
struct FlexDepthQueue
{
    // Strong references, so a queued widget cannot be freed before runQueue reaches it.
    std::vector<UIWidgetPtr> widgets;
    // Holds the same widgets as the vector, for a quick test for duplicates; the two must be
    // changed together.
    boost::unordered_flat_set<const UIWidget*> queued;
};

// What a pass of one depth works in, kept between passes so that a pass in
// the steady state allocates nothing.
struct FlexScratch
{
    std::vector<FlexItem> items;
    std::vector<FlexLine> lines;
    // A copy of the container's child list, filled only while there is an HTML layout and emptied
    // at the end of run, so that it does not keep removed children alive.
    std::vector<UIWidgetPtr> children;
    // Item indices, used first by updateStretchedHeights and later by relayoutChangedItems. Each
    // clears it before use, and nested passes have a list of their own.
    std::vector<size_t> touched;
};

// NOTE: per thread, so that a pass on one thread never sees the depth or the
// queues of another.
struct FlexThreadContext
{
    // Number of passes now running on this thread, 0 when there is none. layoutFlex raises it
    // before it picks a slot, so passes use slots 1 to kMaxFlexDepth and slot 0 stays idle.
    int depth = 0;
    std::array<FlexDepthQueue, kMaxFlexDepth + 1> queues;
    std::array<FlexScratch, kMaxFlexDepth + 1> scratch;
};

FlexThreadContext& flexContext()
{
    thread_local FlexThreadContext context;
    return context;
}

// Walks up from the parent, so a widget does not count as inside itself.
bool isInside(const UIWidget* widget, const UIWidget* ancestor)
{
    for (const UIWidget* at = widget->getParent().get(); at; at = at->getParent().get()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

bool isFlexDisplay(DisplayType display)
{
    return display == DisplayFlex || display == DisplayInlineFlex;
}

bool isContentSized(const CssLength& length)
{
    return length.unit == CssLength::Auto || length.unit == CssLength::FitContent;
}

// Half away from zero, kept within the integer range: no flex value turns
// into an undefined conversion.
int toPixels(double value)
{
    // NaN has to be caught first, because std::clamp would pass it through and converting it to an
    // integer is undefined.
    if (std::isnan(value))
        return 0;
    constexpr double lowest = std::numeric_limits<int32_t>::min();
    constexpr double highest = std::numeric_limits<int32_t>::max();
    // Clamping comes before the cast, since converting an out-of-range double is undefined as
    // well. In range, 2.5 becomes 3 and -2.5 becomes -3.
    const double clamped = std::clamp(value, lowest, highest);
    // Truncating after adding a half away from zero rounds half away from zero.
    const auto rounded = static_cast<int64_t>(clamped + (clamped < 0 ? -0.5 : 0.5));
    return static_cast<int>(std::clamp<int64_t>(rounded, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

double clampSize(double value, double minimum, double maximum)
{
    // The minimum wins when it exceeds the maximum: clampSize(50, 80, 60) first gives 50, then 80.
    // std::clamp must not be used here, as its behaviour is undefined when the bounds are crossed.
    return std::max(minimum, std::min(value, maximum));
}

double percentOf(double percent, double of)
{
    // A base that is zero or negative, such as a container that has no size yet, gives 0 rather
    // than a negative length.
    return of > 0 ? percent * of / 100.0 : 0;
}

} // namespace

// One layout of one container, built for a single call of run. The steps pass their results on
// through the members and the two scratch vectors, so each relies on those before it. Nested
// containers are laid out by calling layoutFlex on them, which works one depth further down with
// its own scratch; references into m_items therefore stay valid across such calls.
class FlexLayoutPass
{
public:
    // Binds the item and line lists to the scratch of this depth and empties them. Clearing keeps
    // their capacity, which is what lets later passes reuse the memory.
    FlexLayoutPass(UIWidget& container, int depth, FlexScratch& scratch) :
        m_container(container), m_depth(depth), m_scratch(scratch), m_items(scratch.items), m_lines(scratch.lines)
    {
        m_items.clear();
        m_lines.clear();
    }

    void run();

    static void queue(UIWidget& widget);
    static void runQueue(int depth);

private:
    void takeSnapshot();
    void computeAxes();
    void computeContainerSizes();
    double widthFromAncestors();
    void collectItems();
    void buildItem(UIWidget& child, int index);
    void buildLines();
    void computeLineCrossSizes();
    void sizeCrossFromContent();
    void resolveMainSizes(FlexLine& line);
    void grow(FlexLine& line, double freeSpace);
    void shrink(FlexLine& line, double overflow);
    double placeOnMainAxis(FlexLine& line);
    void updateStretchedHeights();
    void placeLines();
    void alignItems(const FlexLine& line, double lineOffset);
    void applyRects();
    void resizeContainer();
    void relayoutChangedItems();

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
    // The room for items inside the padding. computeContainerSizes may replace the main one with a
    // width from the ancestors, and sizeCrossFromContent replaces the cross one when the content
    // decides it.
    double m_innerMain = 0;
    double m_innerCross = 0;
    double m_minInnerMain = 0;
    double m_maxInnerMain = kFlexInfinity;
    double m_minInnerCross = 0;
    double m_maxInnerCross = kFlexInfinity;
    // When set, resizeContainer gives the container the extent its items need on that axis; when
    // clear, the container's extent is left alone.
    bool m_mainFromContent = false;
    bool m_crossFromContent = false;
    bool m_isFlexItem = false;
    bool m_ancestorWidthDone = false;
    double m_ancestorWidth = 0;
    double m_contentMain = 0;
    std::vector<FlexItem>& m_items;
    std::vector<FlexLine>& m_lines;
};

// Notes that the descendants of a widget need their sizes computed again, in the queue of the pass
// now running on this thread. Outside a pass it does nothing. The marking happens only in
// runQueue, so several requests can be merged before the tree is walked.
void FlexLayoutPass::queue(UIWidget& widget)
{
    // Running the queue marks the sizes of descendants: a widget without
    // children would add nothing to it.
    if (!widget.hasChildren())
        return;
    FlexThreadContext& context = flexContext();
    if (context.depth < 1 || context.depth > kMaxFlexDepth)
        return;
    FlexDepthQueue& queue = context.queues[static_cast<size_t>(context.depth)];
    if (queue.queued.contains(&widget))
        return;
    // runQueue marks whole subtrees, so once this widget is queued, entries below it would only
    // repeat the work. They are dropped from both containers, along with destroyed widgets.
    std::erase_if(queue.widgets, [&](const UIWidgetPtr& queued) {
        if (queued->isDestroyed() || isInside(queued.get(), &widget)) {
            queue.queued.erase(queued.get());
            return true;
        }
        return false;
    });
    queue.widgets.push_back(widget.static_self_cast<UIWidget>());
    queue.queued.insert(&widget);
}

// Marks the content-dependent sizes below each queued widget as stale and empties the queue. It
// has to run between giving a widget a new size and measuring its contents, or the measuring could
// meet sizes computed for the old one.
void FlexLayoutPass::runQueue(int depth)
{
    if (depth < 1 || depth > kMaxFlexDepth)
        return;
    // NOTE: marking sizes queues nothing, so the queue is read in place.
    FlexDepthQueue& queue = flexContext().queues[static_cast<size_t>(depth)];
    for (const UIWidgetPtr& widget : queue.widgets) {
        if (!widget->isDestroyed() && queue.queued.contains(widget.get()))
            widget->invalidateContentSizes();
    }
    queue.widgets.clear();
    queue.queued.clear();
}

// Runs the steps in the only order their data allows: lines need the items' main sizes, growing
// and shrinking needs the lines, and in a row the heights can be settled only after the final
// widths are known. A container with no items skips the whole block, so it is not resized here.
void FlexLayoutPass::run()
{
    takeSnapshot();
    computeAxes();
    computeContainerSizes();
    collectItems();
    if (!m_items.empty()) {
        // Sorts by order and then by position among the children, so items with equal order keep
        // their document sequence.
        const auto byOrder = [](const FlexItem& a, const FlexItem& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; };
        // Most containers give no item an order: the items are sorted already.
        if (!std::is_sorted(m_items.begin(), m_items.end(), byOrder))
            std::stable_sort(m_items.begin(), m_items.end(), byOrder);
        buildLines();
        computeLineCrossSizes();
        sizeCrossFromContent();
        // The longest line decides the content size of the container on the main axis.
        double contentMain = 0;
        for (FlexLine& line : m_lines) {
            resolveMainSizes(line);
            contentMain = std::max(contentMain, placeOnMainAxis(line));
        }
        m_contentMain = m_mainFromContent ? contentMain : m_innerMain;
        // Only a row needs this step, because there the main axis fixes widths and heights follow
        // from them. In a column buildItem settles the width before it measures the height.
        if (m_row)
            updateStretchedHeights();
        placeLines();
        applyRects();
        resizeContainer();
        relayoutChangedItems();
    }
    // Runs for an empty container too, and after resizeContainer, so that the container's final
    // rectangle is in place.
    if (HtmlLayout* layout = htmlLayout())
        layout->layoutAbsoluteChildren(m_container);
    m_scratch.children.clear();
}

void FlexLayoutPass::takeSnapshot()
{
    const UIWidget& c = m_container;
    m_snap = FlexSnapshot{c.getDisplay(), c.getPositionType(), c.getFlexDirection(), c.getFlexWrap(), c.getJustifyContent(),
        c.getAlignItems(), c.getAlignContent(), c.getRowGap(), c.getColumnGap(), c.getCssWidth(), c.getCssHeight(), c.getMinSize(),
        c.getMaxSize(), c.getPadding(), c.getMargin()};
    const UIWidgetPtr& parent = c.getParent();
    // True when a flex parent lays this container out as one of its items. Children of position
    // type 1 are skipped by collectItems and so do not count.
    m_isFlexItem = parent && isFlexDisplay(parent->getDisplay()) && m_snap.positionType != 1;
}

void FlexLayoutPass::computeAxes()
{
    m_row = m_snap.direction < 2;
    m_reversed = m_snap.direction == 1 || m_snap.direction == 3;
    // The column gap separates items that sit side by side, so it is the main gap in a row and the
    // cross gap in a column.
    m_mainGap = m_row ? m_snap.columnGap : m_snap.rowGap;
    m_crossGap = m_row ? m_snap.rowGap : m_snap.columnGap;
}

// Works out the room inside the padding on both axes, the limits on it, and whether the main size
// comes from the content. The cross axis is decided later, in sizeCrossFromContent, because that
// needs the lines.
void FlexLayoutPass::computeContainerSizes()
{
    const Rect& rect = m_container.getRect();
    const EdgeValues<int32_t>& pad = m_snap.padding;
    const double mainPadding = m_row ? pad.left + pad.right : pad.top + pad.bottom;
    const double crossPadding = m_row ? pad.top + pad.bottom : pad.left + pad.right;
    m_mainExtent = m_row ? rect.width() : rect.height();
    m_crossExtent = m_row ? rect.height() : rect.width();
    m_innerMain = std::max(m_mainExtent - mainPadding, 0.0);
    m_innerCross = std::max(m_crossExtent - crossPadding, 0.0);

    const double minMain = m_row ? m_snap.minSize.width : m_snap.minSize.height;
    const double maxMain = m_row ? m_snap.maxSize.width : m_snap.maxSize.height;
    const double minCross = m_row ? m_snap.minSize.height : m_snap.minSize.width;
    const double maxCross = m_row ? m_snap.maxSize.height : m_snap.maxSize.width;
    // A limit below 1 counts as not set. The limits apply to the padded box, so the padding comes
    // off: a minimum width of 100 with 10 of padding on each side leaves an inner minimum of 80.
    m_minInnerMain = minMain < 1 ? 0 : std::max(minMain - mainPadding, 0.0);
    m_maxInnerMain = maxMain < 1 ? kFlexInfinity : std::max(maxMain - mainPadding, 0.0);
    m_minInnerCross = minCross < 1 ? 0 : std::max(minCross - crossPadding, 0.0);
    m_maxInnerCross = maxCross < 1 ? kFlexInfinity : std::max(maxCross - crossPadding, 0.0);

    const bool inlineFlex = m_snap.display == DisplayInlineFlex;
    const CssLength& mainCss = m_row ? m_snap.cssWidth : m_snap.cssHeight;
    // An automatic height follows the content in a column. An automatic width does so only for an
    // inline container; a block-level row fills the width it is offered.
    m_mainFromContent = mainCss.unit == CssLength::FitContent || (mainCss.unit == CssLength::Auto && (!m_row || inlineFlex));
    if (m_isFlexItem && m_mainExtent > 0) {
        // If the parent runs along the same axis, it has already decided this container's main
        // size, and sizing from the content would undo that. With crossed axes content sizing
        // remains possible. The parent is not null here, as m_isFlexItem implies one.
        const bool parentRow = m_container.getParent()->getFlexDirection() < 2;
        m_mainFromContent = m_mainFromContent && parentRow != m_row;
    }

    const HtmlNodePtr& node = m_container.getHtmlNode();
    const bool autoWidthAttribute = !node || !node->hasAttr("width") || node->getAttr("width") == "auto";
    if (m_row && m_snap.display == DisplayFlex && !m_isFlexItem && autoWidthAttribute) {
        // Without a usable ancestor width the container keeps the inner width from its own
        // rectangle.
        if (const double width = widthFromAncestors(); width > 0)
            m_innerMain = width;
        m_mainFromContent = false;
    }
    if (m_snap.wrap != 0 && m_innerMain <= 0) {
        if (const double width = widthFromAncestors(); width > 0)
            m_innerMain = width;
    }
}

// Finds the width the container may fill: the smallest positive inner width among its ancestors,
// up to and including the first with a pixel or percent width, less the container's own margins
// and padding. With inner widths of 500 and then 480, margins of 10 and padding of 5 on each side,
// the result is 480 - 30 = 450. Returns 0 when nothing is left.
double FlexLayoutPass::widthFromAncestors()
{
    // computeContainerSizes can ask twice in one pass, so the walk up the tree is done once.
    if (m_ancestorWidthDone)
        return m_ancestorWidth;
    m_ancestorWidthDone = true;
    double width = 0;
    for (const UIWidget* ancestor = m_container.getParent().get(); ancestor; ancestor = ancestor->getParent().get()) {
        const double inner = ancestor->getWidth() - ancestor->getPaddingLeft() - ancestor->getPaddingRight();
        if (inner > 0)
            width = width > 0 ? std::min(width, inner) : inner;
        const CssLength::Unit unit = ancestor->getCssWidth().unit;
        if (unit == CssLength::Pixels || unit == CssLength::Percent)
            break;
    }
    const EdgeValues<int32_t>& margin = m_snap.margin;
    // Negative margins count as 0 here and do not widen the container.
    width -= std::max(margin.left, 0) + std::max(margin.right, 0) + m_snap.padding.left + m_snap.padding.right;
    m_ancestorWidth = width > 0 ? width : 0;
    return m_ancestorWidth;
}

// Turns the children that take part in the flow into items. Children that are not displayed or
// have position type 1 are left out and use up no index.
void FlexLayoutPass::collectItems()
{
    // NOTE: only the HTML layout's steps can change the tree during a pass;
    // with them the children are held by a copy of the list.
    const UIWidgetList& list = m_container.getChildren();
    const bool held = htmlLayout() != nullptr;
    if (held)
        m_scratch.children.assign(list.begin(), list.end());
    const size_t count = held ? m_scratch.children.size() : list.size();
    m_items.reserve(count);
    int index = 0;
    for (size_t i = 0; i < count; ++i) {
        UIWidget& child = held ? *m_scratch.children[i] : *list[i];
        if (child.getDisplay() == DisplayNone || child.getPositionType() == 1)
            continue;
        buildItem(child, index++);
    }
}

// Reads everything the later steps need from one child. Its main size starts as the flex basis, or
// as the declared or measured size if there is no definite basis, clamped to the limits.
void FlexLayoutPass::buildItem(UIWidget& child, int index)
{
    FlexItem& item = m_items.emplace_back(&child);
    item.horizontalBorders = child.getBorderLeftWidth() + child.getBorderRightWidth();
    item.verticalBorders = child.getBorderTopWidth() + child.getBorderBottomWidth();
    item.index = index;
    item.order = child.getFlexOrder();
    item.grow = std::max(child.getFlexGrow(), 0.0f);
    item.shrink = std::max(child.getFlexShrink(), 0.0f);
    item.alignSelf = child.getAlignSelf();

    const CssLength& crossCss = m_row ? child.getCssHeight() : child.getCssWidth();
    const CssLength& mainCss = m_row ? child.getCssWidth() : child.getCssHeight();
    // In a column the height of the contents can depend on the width, so a width that is not fixed
    // has to be settled before the height is measured.
    if (!m_row && isContentSized(crossCss)) {
        // With wrapping, the width of the item's line is not known yet, so the item is measured by
        // its own content.
        if (m_snap.wrap != 0) {
            measure(child, HtmlLayout::Axis::Width);
        } else if (m_innerCross > 0 && effectiveAlign(item) == 1) {
            // A stretched item in a single column gets the full inner width less its margins and
            // borders: 300 with margins of 10 and borders of 1 on each side gives 278.
            const int width = std::max(toPixels(m_innerCross - child.getMarginLeft() - child.getMarginRight()) -
                child.getBorderLeftWidth() - child.getBorderRightWidth(), 0);
            child.setPixelWidth(width);
            // The CSS width is replaced by a fixed pixel length only while the height is measured,
            // then put back, so the item still counts as content-sized in the steps below and in
            // later passes.
            const CssLength held = child.m_cssWidth;
            child.m_cssWidth.unit = CssLength::Pixels;
            child.m_cssWidth.value = width;
            child.m_cssWidth.needsComputing = false;
            // The contents must be marked stale after the new width is set and before the height
            // is measured. The queue is run at once because this child is measured right away.
            queue(child);
            runQueue(m_depth);
            measure(child, HtmlLayout::Axis::Height);
            child.m_cssWidth = held;
        }
    }
    const FlexBasis basis = child.getFlexBasis();
    // Measuring is needed only when neither the basis nor the main length gives a size.
    if ((basis.unit == FlexBasis::Auto || basis.unit == FlexBasis::Content) && isContentSized(mainCss))
        measure(child, m_row ? HtmlLayout::Axis::Width : HtmlLayout::Axis::Height);

    const Rect& rect = child.getRect();
    // Borders are added to the size from the rectangle but not to a declared length, which
    // replaces this value as it stands and thus counts as including them.
    double main = m_row ? rect.width() + item.horizontalBorders : rect.height() + item.verticalBorders;
    if (mainCss.unit == CssLength::Pixels)
        main = mainCss.value;
    else if (mainCss.unit == CssLength::Percent)
        main = percentOf(mainCss.value, m_innerMain);
    double cross = m_row ? rect.height() + item.verticalBorders : rect.width() + item.horizontalBorders;
    if (crossCss.unit == CssLength::Pixels)
        cross = crossCss.value;
    else if (crossCss.unit == CssLength::Percent)
        cross = percentOf(crossCss.value, m_innerCross);

    if (basis.unit == FlexBasis::Pixels)
        item.baseSize = basis.value;
    else if (basis.unit == FlexBasis::Percent)
        item.baseSize = percentOf(basis.value, m_innerMain);
    else
        item.baseSize = main;

    const Size& minSize = child.getMinSize();
    const Size& maxSize = child.getMaxSize();
    const double maxMain = m_row ? maxSize.width : maxSize.height;
    const double maxCross = m_row ? maxSize.height : maxSize.width;
    item.minMain = std::max(m_row ? minSize.width : minSize.height, 0);
    // A maximum of zero or less means there is none.
    item.maxMain = maxMain > 0 ? maxMain : kFlexInfinity;
    item.minCross = std::max(m_row ? minSize.height : minSize.width, 0);
    item.maxCross = maxCross > 0 ? maxCross : kFlexInfinity;
    item.mainSize = clampSize(item.baseSize, item.minMain, item.maxMain);
    item.contentMain = main;

    const HtmlNodePtr& node = child.getHtmlNode();
    const std::string_view crossAttribute = m_row ? std::string_view("height") : std::string_view("width");
    item.crossStretchable =
        isContentSized(crossCss) || (node && (!node->hasAttr(crossAttribute) || node->getAttr(crossAttribute) == "auto"));
    item.cssCross = cross;
    item.crossSize = clampSize(cross, item.minCross, item.maxCross);

    const EdgeValues<int32_t>& margin = child.getMargin();
    const EdgeValues<bool>& marginAuto = child.getMarginAuto();
    item.mainMarginStart = m_row ? margin.left : margin.top;
    item.mainMarginEnd = m_row ? margin.right : margin.bottom;
    item.crossMarginStart = m_row ? margin.top : margin.left;
    item.crossMarginEnd = m_row ? margin.bottom : margin.right;
    item.mainStartAuto = m_row ? marginAuto.left : marginAuto.top;
    item.mainEndAuto = m_row ? marginAuto.right : marginAuto.bottom;
    if (m_reversed) {
        // The auto flags are swapped along with the main margins, so that each flag stays with the
        // margin it describes. placeOnMainAxis then applies the start margin first in both
        // directions.
        std::swap(item.mainMarginStart, item.mainMarginEnd);
        std::swap(item.crossMarginStart, item.crossMarginEnd);
        std::swap(item.mainStartAuto, item.mainEndAuto);
    }
}

// Splits the sorted items into lines by their sizes before any growing or shrinking. It needs at
// least one item, as the last line is added without a test.
void FlexLayoutPass::buildLines()
{
    FlexLine line;
    double sum = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const double outer = m_items[i].outerMain();
        // The first item of a line is never moved on, so an item larger than the container gets a
        // line to itself and no line stays empty.
        const bool empty = line.end == line.begin;
        const double gap = empty ? 0 : m_mainGap;
        // Half a pixel of overflow is tolerated, so fractions do not cause a break. With 300 of
        // room, a gap of 10 and items of 100, two items take 210; the third would need 320, and
        // 319.5 is more than 300, so it starts a new line.
        if (m_snap.wrap != 0 && !empty && m_innerMain > 0 && m_innerMain < sum + gap + outer - 0.5) {
            m_lines.push_back(line);
            line = FlexLine{i, i};
            sum = 0;
        } else {
            sum += gap;
        }
        sum += outer;
        line.end = i + 1;
    }
    m_lines.push_back(line);
}

// Each line is as deep as its deepest item, margins included. It starts again from 0 because
// updateStretchedHeights calls it a second time with new heights.
void FlexLayoutPass::computeLineCrossSizes()
{
    for (FlexLine& line : m_lines) {
        line.crossSize = 0;
        for (size_t i = line.begin; i < line.end; ++i)
            line.crossSize = std::max(line.crossSize, m_items[i].outerCross());
    }
}

// Decides whether the content sets the cross size of the container, and if so sums the lines and
// gaps into m_innerCross. It can run twice in a row container, and always right after
// computeLineCrossSizes, whose plain line sizes it expects.
void FlexLayoutPass::sizeCrossFromContent()
{
    const bool inlineFlex = m_snap.display == DisplayInlineFlex;
    const CssLength& crossCss = m_row ? m_snap.cssHeight : m_snap.cssWidth;
    m_crossFromContent = crossCss.unit == CssLength::FitContent || (crossCss.unit == CssLength::Auto && (m_row || inlineFlex));
    // The flex parent has already given this container a cross size, which must stay.
    if (m_isFlexItem && m_crossExtent > 0)
        m_crossFromContent = false;
    if (m_crossFromContent) {
        double sum = m_crossGap * static_cast<double>(m_lines.size() - 1);
        for (const FlexLine& line : m_lines)
            sum += line.crossSize;
        const double minCross = m_row ? m_snap.minSize.height : m_snap.minSize.width;
        const double maxCross = m_row ? m_snap.maxSize.height : m_snap.maxSize.width;
        if (minCross > 0)
            sum = std::max(sum, m_minInnerCross);
        if (maxCross > 0)
            sum = std::min(sum, m_maxInnerCross);
        m_innerCross = sum;
    } else if (m_lines.size() == 1) {
        // A single line takes the whole inner cross size, so items are stretched or centred within
        // the container and not just within the deepest item.
        m_lines.front().crossSize = std::max(m_innerCross, 0.0);
    }
}

// Adds the outer sizes of the items and the gaps between them. The line must hold an item, because
// count() - 1 would wrap around on an empty one.
double FlexLayoutPass::sumOuterMain(const FlexLine& line) const
{
    double sum = m_mainGap * static_cast<double>(line.count() - 1);
    for (size_t i = line.begin; i < line.end; ++i)
        sum += m_items[i].outerMain();
    return sum;
}

// Compares the line with the room it has, then gives the difference to auto margins, to grow or to
// shrink. Differences within kFlexSlack do not reach grow or shrink.
void FlexLayoutPass::resolveMainSizes(FlexLine& line)
{
    double freeSpace = 0;
    if (m_mainFromContent) {
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.contentMain > item.mainSize)
                item.mainSize = clampSize(item.contentMain, item.minMain, item.maxMain);
        }
        const double sum = sumOuterMain(line);
        // The limits of the container can still leave a difference: items of 120 with an inner
        // minimum of 200 leave 80 to hand out, and with an inner maximum of 100 they overflow by
        // 20.
        line.mainSize = clampSize(sum, m_minInnerMain, m_maxInnerMain);
        freeSpace = line.mainSize - sum;
    } else {
        line.mainSize = m_innerMain;
        freeSpace = m_innerMain - sumOuterMain(line);
    }

    int autoMargins = 0;
    for (size_t i = line.begin; i < line.end; ++i)
        autoMargins += (m_items[i].mainStartAuto ? 1 : 0) + (m_items[i].mainEndAuto ? 1 : 0);
    if (autoMargins > 0 && freeSpace > 0) {
        // The auto sides of the whole line share the room equally: 90 over three sides gives 30
        // each. Without free room the margins keep the values buildItem read.
        const double share = freeSpace / autoMargins;
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.mainStartAuto)
                item.mainMarginStart = share;
            if (item.mainEndAuto)
                item.mainMarginEnd = share;
        }
    } else if (freeSpace > kFlexSlack) {
        grow(line, freeSpace);
    } else if (-freeSpace > kFlexSlack) {
        shrink(line, -freeSpace);
    }
}

// Hands out free space in proportion to the grow factors, in rounds. Take 100 to share between two
// items of size 50 and factor 1, the first with a maximum of 70. The first takes 20 and is frozen,
// the second takes 50, and 30 remain; the next round gives these to the second, for final sizes of
// 70 and 130.
void FlexLayoutPass::grow(FlexLine& line, double freeSpace)
{
    for (size_t i = line.begin; i < line.end; ++i)
        m_items[i].frozen = false;
    for (double free = freeSpace;;) {
        double total = 0;
        for (size_t i = line.begin; i < line.end; ++i)
            total += m_items[i].frozen ? 0 : m_items[i].grow;
        // No item that can still grow is left. The rest stays free and placeOnMainAxis uses it for
        // justification.
        if (total <= 0)
            return;
        double remaining = free;
        bool froze = false;
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.frozen)
                continue;
            // The share is taken from the amount at the start of the round, not from what remains,
            // so the sequence of the items does not change the proportions.
            double share = item.grow * (free / total);
            if (item.mainSize + share > item.maxMain) {
                share = item.maxMain - item.mainSize;
                item.mainSize = item.maxMain;
                item.frozen = froze = true;
            } else {
                item.mainSize += share;
            }
            remaining -= share;
            if (remaining <= kFlexSlack)
                break;
        }
        // Another round is needed only if an item stopped at its maximum and left some of its
        // share. Each further round has at least one more frozen item, so the loop ends.
        if (!froze || remaining <= kFlexSlack)
            return;
        free = remaining;
    }
}

// Takes an overflow away in rounds like grow, but weighs each item by shrink factor times base
// size, so large items give up more. With an overflow of 60 and bases of 100 and 200, the shares
// are 20 and 40. If the first has a minimum of 90, it gives only 10 and is frozen; the second
// gives 40 and then the remaining 10, ending at 150.
void FlexLayoutPass::shrink(FlexLine& line, double overflow)
{
    for (size_t i = line.begin; i < line.end; ++i)
        m_items[i].frozen = false;
    for (double over = overflow;;) {
        double total = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            const FlexItem& item = m_items[i];
            total += item.frozen ? 0 : item.shrink * item.baseSize;
        }
        // Items with a zero factor or a zero base size cannot shrink; when only such items and
        // frozen ones are left, the line keeps its overflow.
        if (total <= 0)
            return;
        double remaining = over;
        bool froze = false;
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.frozen)
                continue;
            double share = item.shrink * item.baseSize * (over / total);
            if (item.mainSize - share < item.minMain) {
                share = item.mainSize - item.minMain;
                item.mainSize = item.minMain;
                item.frozen = froze = true;
            } else {
                item.mainSize -= share;
            }
            remaining -= share;
            if (remaining <= kFlexSlack)
                break;
        }
        if (!froze || remaining <= kFlexSlack)
            return;
        over = remaining;
    }
}

// Sets mainPos for each item of the line and returns the space the items and plain gaps take,
// without the spacing that justification adds, so run can use it as the content size.
double FlexLayoutPass::placeOnMainAxis(FlexLine& line)
{
    const double used = sumOuterMain(line);
    const double free = line.mainSize - used;
    // The modes that spread items use this value, so an overflowing line never gets negative
    // spacing. End and centre use the signed value: centring with an overflow of 40 starts at -20,
    // spilling over equally on both sides.
    const double spare = std::max(free, 0.0);
    const auto count = static_cast<double>(line.count());
    double lead = 0;
    double spacing = m_mainGap;
    switch (m_snap.justify) {
    case 1:
        lead = free;
        break;
    case 2:
        lead = free / 2;
        break;
    // The test guards the division for a single item. With 90 spare, four items and a gap of 10,
    // the spacing is 90 / 3 + 10 = 40.
    case 3:
        if (count > 1)
            spacing = spare / (count - 1) + m_mainGap;
        break;
    case 4:
        spacing = spare / count + m_mainGap;
        lead = spacing / 2;
        break;
    case 5:
        spacing = spare / (count + 1) + m_mainGap;
        lead = spacing;
        break;
    default:
        break;
    }
    // A reversed line is filled from its far end towards zero, and mainPos is still the near edge
    // of the item: in a line of 300, a first item of 80 with a start margin of 10 lands at 210.
    double position = m_reversed ? line.mainSize - lead : lead;
    for (size_t i = line.begin; i < line.end; ++i) {
        FlexItem& item = m_items[i];
        if (m_reversed) {
            item.mainPos = position - item.mainMarginStart - item.mainSize;
            position = item.mainPos - item.mainMarginEnd - spacing;
        } else {
            position += item.mainMarginStart;
            item.mainPos = position;
            position += item.mainSize + item.mainMarginEnd + spacing;
        }
    }
    return used;
}

// Gives stretchable row items their final width, lays their contents out again where needed, and
// reads back the new heights. The line and container cross sizes then have to be computed again,
// since they were built from the old heights.
void FlexLayoutPass::updateStretchedHeights()
{
    std::vector<size_t>& stretched = m_scratch.touched;
    stretched.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        FlexItem& item = m_items[i];
        if (!item.crossStretchable)
            continue;
        UIWidget& widget = *item.widget;
        const int width = std::max(toPixels(item.mainSize) - item.horizontalBorders, 0);
        // Must be compared before the width is set; afterwards the change could no longer be seen.
        item.widthChanged = width != widget.getWidth();
        if (item.widthChanged)
            widget.setPixelWidth(width);
        queue(widget);
        stretched.push_back(i);
    }
    if (stretched.empty())
        return;
    // All widths are set and all stale contents marked in one go before the first item is measured
    // again.
    runQueue(m_depth);
    for (const size_t i : stretched) {
        FlexItem& item = m_items[i];
        UIWidget& widget = *item.widget;
        // An item whose width did not change keeps its height, unless it has none yet.
        if (item.widthChanged || widget.getRect().height() <= 0) {
            if (isFlexDisplay(widget.getDisplay())) {
                // The flag is lowered only for the nested pass and then put back as it was.
                const bool needsComputing = widget.m_cssWidth.needsComputing;
                widget.m_cssWidth.needsComputing = false;
                widget.layoutFlex();
                widget.m_cssWidth.needsComputing = needsComputing;
            } else if (HtmlLayout* layout = htmlLayout()) {
                layout->updateWhiteSpace(widget);
                layout->measureChildren(widget);
            }
        }
        item.cssCross = widget.getHeight() + item.verticalBorders;
        item.crossSize = clampSize(item.cssCross, item.minCross, item.maxCross);
    }
    computeLineCrossSizes();
    sizeCrossFromContent();
}

// Distributes the room left on the cross axis among or around the lines and places the items of
// each line. All line sizes must be final before alignItems is called, as it positions items
// inside them.
void FlexLayoutPass::placeLines()
{
    double sum = m_crossGap * static_cast<double>(m_lines.size() - 1);
    for (const FlexLine& line : m_lines)
        sum += line.crossSize;
    const double free = m_innerCross - sum;
    const double spare = std::max(free, 0.0);
    const auto count = static_cast<double>(m_lines.size());
    double lead = 0;
    double gap = m_crossGap;
    switch (m_snap.alignContent) {
    case 0:
        // Every line grows by the same amount: 60 spare over three lines adds 20 to each.
        // resizeContainer sums the lines again for this reason.
        for (FlexLine& line : m_lines)
            line.crossSize += spare / count;
        break;
    case 2:
        lead = free;
        break;
    case 3:
        lead = free / 2;
        break;
    case 4:
        if (count > 1)
            gap += spare / (count - 1);
        break;
    case 5:
        gap = spare / count + m_crossGap;
        lead = gap / 2;
        break;
    case 6:
        lead = spare / (count + 1) + m_crossGap;
        gap = lead;
        break;
    default:
        break;
    }
    double offset = lead;
    const auto placeLine = [&](const FlexLine& line) {
        alignItems(line, offset);
        offset += line.crossSize + gap;
    };
    // Only the sequence of the lines is turned round; the offset still counts up from the start
    // edge, so the last line comes to lie first.
    if (m_snap.wrap == 2)
        std::for_each(m_lines.rbegin(), m_lines.rend(), placeLine);
    else
        std::for_each(m_lines.begin(), m_lines.end(), placeLine);
}

uint8_t FlexLayoutPass::effectiveAlign(const FlexItem& item) const
{
    // align-self counts stretch as 1; align-items counts it as 0.
    if (item.alignSelf != 0)
        return item.alignSelf;
    return static_cast<uint8_t>(m_snap.alignItems + 1);
}

// Sets the cross size and position of each item within its line. Stretching fills the line between
// the margins, within the item's limits; other items keep their clamped size but are cut to the
// room in the line.
void FlexLayoutPass::alignItems(const FlexLine& line, double lineOffset)
{
    for (size_t i = line.begin; i < line.end; ++i) {
        FlexItem& item = m_items[i];
        const uint8_t align = effectiveAlign(item);
        const double available = std::max(line.crossSize - item.crossMarginStart - item.crossMarginEnd, 0.0);
        if (align == 1 && item.crossStretchable)
            item.crossSize = clampSize(available, item.minCross, item.maxCross);
        else
            item.crossSize = std::min(clampSize(item.crossSize, item.minCross, item.maxCross), available);
        switch (align) {
        case 3:
            item.crossPos = lineOffset + line.crossSize - item.crossMarginEnd - item.crossSize;
            break;
        case 4:
            // The item is centred together with its margins: in a line of 100, a size of 40 with a
            // start margin of 10 leaves 50, so it lies 10 + 25 = 35 into the line.
            item.crossPos = lineOffset + item.crossMarginStart +
                (line.crossSize - item.crossSize - item.crossMarginStart - item.crossMarginEnd) / 2;
            break;
        default:
            item.crossPos = lineOffset + item.crossMarginStart;
            break;
        }
    }
}

// Turns the axis-based results into screen rectangles. Until this step positions are kept as
// fractions, so rounding does not add up along a line.
void FlexLayoutPass::applyRects()
{
    const Rect& container = m_container.getRect();
    // 64-bit sums, since a coordinate near the integer limit plus padding could overflow; toPixels
    // clamps the final position.
    const int64_t originX = static_cast<int64_t>(container.x1) + m_snap.padding.left;
    const int64_t originY = static_cast<int64_t>(container.y1) + m_snap.padding.top;
    for (FlexItem& item : m_items) {
        UIWidget& widget = *item.widget;
        const double horizontalSize = m_row ? item.mainSize : item.crossSize;
        const double verticalSize = m_row ? item.crossSize : item.mainSize;
        const double horizontalPos = m_row ? item.mainPos : item.crossPos;
        const double verticalPos = m_row ? item.crossPos : item.mainPos;
        const int width = toPixels(horizontalSize) - item.horizontalBorders;
        const int height = toPixels(verticalSize) - item.verticalBorders;
        // The offset is rounded before the origin is added, so moving the container by whole
        // pixels does not change how its items round.
        const int x = toPixels(static_cast<double>(originX) + toPixels(horizontalPos));
        const int y = toPixels(static_cast<double>(originY) + toPixels(verticalPos));
        item.rectChanged = widget.setRect(Rect(x, y, std::max(width, 0), std::max(height, 0)));
    }
}

// Fits the container to its content on the axes where the content decides, and tells the parent if
// that changed anything.
void FlexLayoutPass::resizeContainer()
{
    const EdgeValues<int32_t>& pad = m_snap.padding;
    const auto extentFor = [](double padded, int minimum, int maximum) {
        int extent = std::max(toPixels(padded), 0);
        if (minimum >= 0)
            extent = std::max(extent, minimum);
        if (maximum > 0)
            extent = std::min(extent, maximum);
        return extent;
    };
    // Touches the widget only when the extent differs and reports whether it did, so an unchanged
    // container does not make its parent stale.
    const auto setExtent = [this](bool horizontal, int extent) {
        const int current = horizontal ? m_container.getWidth() : m_container.getHeight();
        if (extent == current)
            return false;
        if (horizontal)
            m_container.setPixelWidth(extent);
        else
            m_container.setPixelHeight(extent);
        return true;
    };
    bool changed = false;
    if (m_mainFromContent) {
        const double padding = m_row ? pad.left + pad.right : pad.top + pad.bottom;
        changed |= setExtent(m_row, extentFor(padding + m_contentMain, m_row ? m_snap.minSize.width : m_snap.minSize.height,
            m_row ? m_snap.maxSize.width : m_snap.maxSize.height));
    }
    if (m_crossFromContent) {
        double sum = m_crossGap * static_cast<double>(m_lines.size() - 1);
        for (const FlexLine& line : m_lines)
            sum += line.crossSize;
        const double padding = m_row ? pad.top + pad.bottom : pad.left + pad.right;
        changed |= setExtent(!m_row, extentFor(padding + sum, m_row ? m_snap.minSize.height : m_snap.minSize.width,
            m_row ? m_snap.maxSize.height : m_snap.maxSize.width));
    }
    const UIWidgetPtr& parent = m_container.getParent();
    if (changed && m_snap.positionType != 1 && parent) {
        // The parent's content-based lengths may depend on this container, so they have to be
        // computed again. Fixed and percent lengths do not follow from their children and are left
        // alone.
        for (CssLength* length : {&parent->m_cssWidth, &parent->m_cssHeight}) {
            if (isContentSized(*length))
                length->needsComputing = true;
        }
        if (HtmlLayout* layout = htmlLayout())
            layout->refreshInheritedText(*parent);
    }
}

// Lays out the contents of items whose rectangle was changed by applyRects. It comes last because
// the contents need the final size; items without children have nothing that could depend on it.
void FlexLayoutPass::relayoutChangedItems()
{
    std::vector<size_t>& changed = m_scratch.touched;
    changed.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].rectChanged && m_items[i].widget->hasChildren()) {
            queue(*m_items[i].widget);
            changed.push_back(i);
        }
    }
    if (changed.empty())
        return;
    runQueue(m_depth);
    for (const size_t i : changed) {
        UIWidget* const widget = m_items[i].widget;
        if (isFlexDisplay(widget->getDisplay())) {
            const CssLength heldWidth = widget->m_cssWidth;
            const CssLength heldHeight = widget->m_cssHeight;
            // Pinning both lengths to pixels makes the nested pass see neither axis as sized by
            // content, so it keeps the rectangle this pass has just assigned. The real lengths are
            // put back afterwards.
            widget->m_cssWidth = CssLength{CssLength::Pixels, widget->getWidth(), heldWidth.specified, heldWidth.computed, false};
            widget->m_cssHeight = CssLength{CssLength::Pixels, widget->getHeight(), heldHeight.specified, heldHeight.computed, false};
            widget->layoutFlex();
            widget->m_cssWidth = heldWidth;
            widget->m_cssHeight = heldHeight;
        } else if (HtmlLayout* layout = htmlLayout()) {
            layout->measureChildren(*widget);
        }
    }
}

// Without an HTML layout nothing is measured, and buildItem goes on with the rectangle the widget
// already has.
void FlexLayoutPass::measure(UIWidget& widget, HtmlLayout::Axis axis)
{
    if (HtmlLayout* layout = htmlLayout())
        layout->measureFitContent(widget, axis);
}

// Entry point for laying out one container; nested containers come through here as well, each on
// the next depth.
void UIWidget::layoutFlex()
{
    // Laying out the children can lead back to this widget while its own pass still runs; such a
    // call returns at once and so cannot recurse without end.
    if (m_flexLayoutRunning)
        return;
    FlexThreadContext& context = flexContext();
    if (context.depth >= kMaxFlexDepth) {
        g_logger.warning("layoutFlex: maximum nesting depth ({}) exceeded, skipping layout", kMaxFlexDepth);
        return;
    }
    // Must be declared before the scope object: locals are destroyed in reverse, so the widget is
    // still alive when the scope resets its flag.
    const UIWidgetPtr keepAlive = self();
    // Ends the pass also when a step of the HTML layout throws.
    struct PassScope
    {
        UIWidget& widget;
        FlexThreadContext& context;
        ~PassScope()
        {
            widget.m_flexLayoutRunning = false;
            --context.depth;
        }
    };
    m_flexLayoutRunning = true;
    ++context.depth;
    const PassScope scope{*this, context};
    FlexLayoutPass(*this, context.depth, context.scratch[static_cast<size_t>(context.depth)]).run();
    FlexLayoutPass::runQueue(context.depth);
}

// Marks content-sized and percent lengths of all descendants as stale. The widget itself is not
// touched, so a caller can set its size first and then call this. Pixel lengths stay as they are,
// but the walk continues below them.
void UIWidget::invalidateContentSizes()
{
    for (const UIWidgetPtr& child : m_children) {
        for (CssLength* length : {&child->m_cssWidth, &child->m_cssHeight}) {
            if (isContentSized(*length) || length->unit == CssLength::Percent) {
                length->needsComputing = true;
                length->computed = 0;
            }
        }
        child->invalidateContentSizes();
    }
}
