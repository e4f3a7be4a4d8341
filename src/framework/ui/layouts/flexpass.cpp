// The steps of the CSS flexible box layout that both passes take: the
// container's fields and sizes, the sizes along the main axis, the places on
// both axes, the layouts of items again; and the queues of widgets whose
// sizes are measured again before a pass of a depth ends.

#include "flexpass.h"

#include <framework/ui/html/htmlnode.h>

#include <string_view>

namespace {

// A size the node's CSS leaves open: none applies, or "auto".
bool isAutoStyle(const std::string& value)
{
    return value.empty() || value == "auto";
}

// The walk starts at the parent, so a widget does not count as inside itself.
bool isInside(const UIWidget* widget, const UIWidget* ancestor)
{
    for (const UIWidget* at = widget->getParent().get(); at; at = at->getParent().get()) {
        if (at == ancestor)
            return true;
    }
    return false;
}

} // namespace

FlexThreadContext& flexContext()
{
    thread_local FlexThreadContext context;
    return context;
}

FlexPassKind lastFlexPass()
{
    return flexContext().lastPass;
}

bool lastFlexPassKeptItems()
{
    return flexContext().lastPassKeptItems;
}

// The switch lives in the calling thread's context, so it leaves the passes of other threads as
// they are.
void forceGeneralFlexPass(bool forced)
{
    flexContext().generalForced = forced;
}

// Marking covers a whole subtree, so a widget that comes in replaces its queued descendants: with
// a child queued first and its parent second, only the parent stays. In the other order both stay
// and the child's subtree is marked twice, to the same result.
void FlexPass::queue(UIWidget& widget)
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
    // The list and the set must name the same widgets, so an entry leaves both here. The list
    // holds the pointers that keep the set's raw addresses valid.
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

// This only marks sizes as stale and empties the queue; the callers measure or lay out right after
// it. They queue first, run once, then measure, or the measuring would meet sizes computed for the
// old rects.
void FlexPass::runQueue(int depth)
{
    if (depth < 1 || depth > kMaxFlexDepth)
        return;
    // NOTE: marking sizes queues nothing, so the queue is read in place.
    FlexDepthQueue& queue = flexContext().queues[static_cast<size_t>(depth)];
    for (const UIWidgetPtr& widget : queue.widgets) {
        if (!widget->isDestroyed() && queue.queued.contains(widget.get()))
            invalidateContentSizes(*widget);
    }
    queue.widgets.clear();
    queue.queued.clear();
}

// Each step reads what the one before it stored: the axes need the snapshot's direction, and the
// sizes need to know which axis is the main one.
void FlexPass::prepare()
{
    takeSnapshot();
    computeAxes();
    computeContainerSizes();
}

void FlexPass::takeSnapshot()
{
    const UIWidget& c = m_container;
    // The values are given by position, so their order must follow the fields of FlexSnapshot.
    m_snap = FlexSnapshot{c.getDisplay(), c.getPositionType(), c.getFlexDirection(), c.getFlexWrap(), c.getJustifyContent(),
        c.getAlignItems(), c.getAlignContent(), c.getRowGap(), c.getColumnGap(), c.getCssWidth(), c.getCssHeight(), c.getMinSize(),
        c.getMaxSize(), c.getPadding(), c.getMargin()};
    const UIWidgetPtr& parent = c.getParent();
    // A container of position type 1 is no item of its parent, in line with collectItems, which
    // skips such children.
    m_isFlexItem = parent && isFlexDisplay(parent->getDisplay()) && m_snap.positionType != 1;
}

void FlexPass::computeAxes()
{
    // Directions 0 and 1 are rows, 2 and 3 columns, and the odd ones run backwards.
    m_row = m_snap.direction < 2;
    m_reversed = m_snap.direction == 1 || m_snap.direction == 3;
    // The main gap lies between the items of a line and the cross gap between lines, so a row
    // takes the column gap for its items.
    m_mainGap = m_row ? m_snap.columnGap : m_snap.rowGap;
    m_crossGap = m_row ? m_snap.rowGap : m_snap.columnGap;
}

void FlexPass::computeContainerSizes()
{
    const Rect& rect = m_container.getRect();
    const EdgeValues<int32_t>& pad = m_snap.padding;
    const double mainPadding = m_row ? pad.left + pad.right : pad.top + pad.bottom;
    const double crossPadding = m_row ? pad.top + pad.bottom : pad.left + pad.right;
    m_mainExtent = m_row ? rect.width() : rect.height();
    m_crossExtent = m_row ? rect.height() : rect.width();
    // Padding wider than the container leaves 0, not a negative size.
    m_innerMain = std::max(m_mainExtent - mainPadding, 0.0);
    m_innerCross = std::max(m_crossExtent - crossPadding, 0.0);

    const double minMain = m_row ? m_snap.minSize.width : m_snap.minSize.height;
    const double maxMain = m_row ? m_snap.maxSize.width : m_snap.maxSize.height;
    const double minCross = m_row ? m_snap.minSize.height : m_snap.minSize.width;
    const double maxCross = m_row ? m_snap.maxSize.height : m_snap.maxSize.width;
    // Limits count the padding, so it comes off them here: a minimum of 100 with padding of 10 and
    // 10 leaves 80 inside. A limit below 1 means none, which becomes 0 for the minimum and
    // infinity for the maximum.
    m_minInnerMain = minMain < 1 ? 0 : std::max(minMain - mainPadding, 0.0);
    m_maxInnerMain = maxMain < 1 ? kFlexInfinity : std::max(maxMain - mainPadding, 0.0);
    m_minInnerCross = minCross < 1 ? 0 : std::max(minCross - crossPadding, 0.0);
    m_maxInnerCross = maxCross < 1 ? kFlexInfinity : std::max(maxCross - crossPadding, 0.0);

    const bool inlineFlex = m_snap.display == DisplayInlineFlex;
    const CssLength& mainCss = m_row ? m_snap.cssWidth : m_snap.cssHeight;
    // An auto width on a row that is not inline is left out, since such a row fills the room it is
    // given; an auto height in a column comes from the items.
    m_mainFromContent = mainCss.unit == CssLength::FitContent || (mainCss.unit == CssLength::Auto && (!m_row || inlineFlex));
    // A parent that runs along the same axis has already resolved this extent, and sizing it from
    // content again would undo the parent's growing or shrinking.
    if (m_isFlexItem && m_mainExtent > 0) {
        const bool parentRow = m_container.getParent()->getFlexDirection() < 2;
        m_mainFromContent = m_mainFromContent && parentRow != m_row;
    }

    const HtmlNodePtr& node = m_container.getHtmlNode();
    const bool autoWidthStyle = !node || isAutoStyle(node->getStyle("width"));
    // This overrides the content sizing decided above, even for a fit-content length, as long as
    // the node's style leaves the width open. When no ancestor has a usable width, the rect's own
    // inner width stays.
    if (m_row && m_snap.display == DisplayFlex && !m_isFlexItem && autoWidthStyle) {
        if (const double width = widthFromAncestors(); width > 0)
            m_innerMain = width;
        m_mainFromContent = false;
    }
    // A wrapping container with no main size yet borrows the ancestors' width, so that its lines
    // have something to break against.
    if (m_snap.wrap != 0 && m_innerMain <= 0) {
        if (const double width = widthFromAncestors(); width > 0)
            m_innerMain = width;
    }
}

// Takes the narrowest inner width among the ancestors, up to and including the first whose width
// is given in pixels or percent, then takes off the container's own margins and padding. Inner
// widths of 400 and then 300, with margins of 10 and 10 and padding of 5 and 5, give 270. The
// result 0 means that no width was found.
double FlexPass::widthFromAncestors()
{
    // The flag, not the width, tells whether the walk was made, since 0 is a valid result that
    // would otherwise be looked for again.
    if (m_ancestorWidthDone)
        return m_ancestorWidth;
    m_ancestorWidthDone = true;
    double width = 0;
    for (const UIWidget* ancestor = m_container.getParent().get(); ancestor; ancestor = ancestor->getParent().get()) {
        const double inner = ancestor->getWidth() - ancestor->getPaddingLeft() - ancestor->getPaddingRight();
        if (inner > 0)
            width = width > 0 ? std::min(width, inner) : inner;
        // A width given in pixels or percent does not come from this content, so ancestors further
        // out add no limit.
        const CssLength::Unit unit = ancestor->getCssWidth().unit;
        if (unit == CssLength::Pixels || unit == CssLength::Percent)
            break;
    }
    const EdgeValues<int32_t>& margin = m_snap.margin;
    // Negative margins count as 0 and so do not widen the result.
    width -= std::max(margin.left, 0) + std::max(margin.right, 0) + m_snap.padding.left + m_snap.padding.right;
    m_ancestorWidth = width > 0 ? width : 0;
    return m_ancestorWidth;
}

// All sizes here include the borders, which the rect leaves out, so they are added to a size read
// from it. Percentages are taken of the container's inner sizes, which computeContainerSizes must
// have set by then.
void FlexPass::readSizes(const UIWidget& child, const FlexBasis& basis, FlexItem& item) const
{
    const CssLength& crossCss = m_row ? child.getCssHeight() : child.getCssWidth();
    const CssLength& mainCss = m_row ? child.getCssWidth() : child.getCssHeight();
    const Rect& rect = child.getRect();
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

    // The basis wins over the main size, which stays in contentMain all the same. An item with a
    // basis of 0 pixels and a measured width of 80 starts from 0, and resolveMainSizes can still
    // bring it to 80 when the container is sized by its content.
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
    // A maximum of 0 or less is no limit.
    item.maxMain = maxMain > 0 ? maxMain : kFlexInfinity;
    item.minCross = std::max(m_row ? minSize.height : minSize.width, 0);
    item.maxCross = maxCross > 0 ? maxCross : kFlexInfinity;
    // The limits apply to mainSize only: shrink weighs the items by the unclamped baseSize.
    item.mainSize = clampSize(item.baseSize, item.minMain, item.maxMain);
    item.contentMain = main;

    const std::string_view crossProperty = m_row ? std::string_view("height") : std::string_view("width");
    item.crossStretchable = isContentSized(crossCss) || stretchableByNode(child, crossProperty);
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
        // The start margin is the one on the side where placing begins, so in a reversed row it is
        // the right margin.
        std::swap(item.mainMarginStart, item.mainMarginEnd);
        std::swap(item.crossMarginStart, item.crossMarginEnd);
        std::swap(item.mainStartAuto, item.mainEndAuto);
    }
}

// A widget of a document stretches unless its CSS gives the cross size.
bool FlexPass::stretchableByNode(const UIWidget& child, std::string_view crossProperty)
{
    const HtmlNodePtr& node = child.getHtmlNode();
    // Without a node the answer is no, and the widget's own CSS length decides alone.
    return node && isAutoStyle(node->getStyle(crossProperty));
}

void FlexPass::computeLineCrossSizes()
{
    for (FlexLine& line : m_lines)
        line.crossSize = lineCrossSize(line);
}

double FlexPass::lineCrossSize(const FlexLine& line) const
{
    // Starting from 0 keeps a line from getting a negative size when margins are negative.
    double size = 0;
    for (size_t i = line.begin; i < line.end; ++i)
        size = std::max(size, m_items[i].outerCross());
    return size;
}

// Either the lines give the container its inner cross size, or a single line takes the size the
// container has. Lines of 40 and 60 with a gap of 10 make 110. Several lines in a given size keep
// theirs, and computeLineOffsets deals with what is left. At least one line must exist, since the
// number of gaps is the line count less one.
void FlexPass::sizeCrossFromContent()
{
    const bool inlineFlex = m_snap.display == DisplayInlineFlex;
    const CssLength& crossCss = m_row ? m_snap.cssHeight : m_snap.cssWidth;
    m_crossFromContent = crossCss.unit == CssLength::FitContent || (crossCss.unit == CssLength::Auto && (m_row || inlineFlex));
    // The parent has already given this item its extent.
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
        m_lines.front().crossSize = std::max(m_innerCross, 0.0);
    }
}

double FlexPass::sumOuterMain(const FlexLine& line) const
{
    // Gaps lie only between items, so three items of 50 with a gap of 10 make 170. An empty line
    // must not come here, as its count less one would wrap round.
    double sum = m_mainGap * static_cast<double>(line.count() - 1);
    for (size_t i = line.begin; i < line.end; ++i)
        sum += m_items[i].outerMain();
    return sum;
}

// Settles the line's main size, then hands out the difference to the items: auto margins come
// first, growing or shrinking after. Placing needs the sizes left here, and any space that nobody
// took goes to justify-content.
void FlexPass::resolveMainSizes(FlexLine& line)
{
    double freeSpace = 0;
    if (m_mainFromContent) {
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            // With the main axis sized by content, a small basis must not squeeze an item below
            // its content, so it is raised within its limits before the sum is taken.
            if (item.contentMain > item.mainSize)
                item.mainSize = clampSize(item.contentMain, item.minMain, item.maxMain);
        }
        const double sum = sumOuterMain(line);
        // The free space is zero here unless a limit moves the sum: a sum of 170 with an inner
        // minimum of 200 leaves 30 to give out, and an inner maximum of 150 leaves 20 to take
        // away.
        line.mainSize = clampSize(sum, m_minInnerMain, m_maxInnerMain);
        freeSpace = line.mainSize - sum;
    } else {
        line.mainSize = m_innerMain;
        freeSpace = m_innerMain - sumOuterMain(line);
    }

    int autoMargins = 0;
    if (m_anyMainAutoMargin) {
        for (size_t i = line.begin; i < line.end; ++i)
            autoMargins += (m_items[i].mainStartAuto ? 1 : 0) + (m_items[i].mainEndAuto ? 1 : 0);
    }
    // Auto margins take all of the positive space, so no item grows then: 60 over three auto
    // margins gives 20 each. When the items overflow they take nothing and shrinking goes on
    // below.
    if (autoMargins > 0 && freeSpace > 0) {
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

// NOTE: each line is distributed once a pass, so its items start unfrozen.
void FlexPass::grow(FlexLine& line, double freeSpace)
{
    // Each round shares the space by the grow factors of the unfrozen items. With 90 free, three
    // factors of 1 and a first item that can take only 10, the round gives 10, 30 and 30, and the
    // next splits the remaining 20 into 10 and 10. Another round needs a newly frozen item, so the
    // loop ends.
    for (double free = freeSpace;;) {
        double total = 0;
        for (size_t i = line.begin; i < line.end; ++i)
            total += m_items[i].frozen ? 0 : m_items[i].grow;
        // Nobody can take more, so the rest stays as free space for placeOnMainAxis.
        if (total <= 0)
            return;
        double remaining = free;
        bool froze = false;
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.frozen)
                continue;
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
        if (!froze || remaining <= kFlexSlack)
            return;
        free = remaining;
    }
}

void FlexPass::shrink(FlexLine& line, double overflow)
{
    // Runs in rounds as grow does, but weighs each item by its shrink factor times its base size,
    // so larger items give up more. An overflow of 60 over bases of 100 and 200 with equal factors
    // takes 20 and 40.
    for (double over = overflow;;) {
        double total = 0;
        for (size_t i = line.begin; i < line.end; ++i) {
            const FlexItem& item = m_items[i];
            total += item.frozen ? 0 : item.shrink * item.baseSize;
        }
        if (total <= 0)
            return;
        double remaining = over;
        bool froze = false;
        for (size_t i = line.begin; i < line.end; ++i) {
            FlexItem& item = m_items[i];
            if (item.frozen)
                continue;
            double share = item.shrink * item.baseSize * (over / total);
            // An item stops at its minimum and leaves the rest to the others. If the base of 100
            // in that case has a minimum of 90, it gives 10, and the next round takes the missing
            // 10 from the other item.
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

// Free space given out by a justify-content value: 0 flex-start, 1
// flex-end, 2 center, 3 space-between, 4 space-around, 5 space-evenly.
FlexPass::Spread FlexPass::spread(uint8_t justify, double free, size_t count, double gap)
{
    // Only the values that widen the gaps use the floored space, so items never overlap through
    // them. Flex-end and center use the raw value, and on overflow their lead turns negative.
    const double spare = std::max(free, 0.0);
    const auto n = static_cast<double>(count);
    switch (justify) {
    case 1: return {free, gap};
    case 2: return {free / 2, gap};
    // A single item has no gap to widen, and the check avoids dividing by zero. With 60 free,
    // three items and a gap of 10, the spacing is 60 / 2 + 10 = 40.
    case 3: return {0, count > 1 ? spare / (n - 1) + gap : gap};
    case 4: {
        const double spacing = spare / n + gap;
        return {spacing / 2, spacing};
    }
    case 5: {
        const double spacing = spare / (n + 1) + gap;
        return {spacing, spacing};
    }
    default: return {0, gap};
    }
}

// Sums the line again, since growing, shrinking and auto margins have changed it since. The
// returned sum leaves out the spacing of justify-content, so that alignment does not enlarge a
// container sized by its content.
double FlexPass::placeOnMainAxis(FlexLine& line)
{
    const double used = sumOuterMain(line);
    const auto [lead, spacing] = spread(m_snap.justify, line.mainSize - used, line.count(), m_mainGap);
    // Reversed lines are filled from the far end. In a line of 200, items of 50 and 30 without
    // margins, gap or lead land at 150 and 120.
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

// The widths are final now, so the heights that follow from them are read again. All widths are
// set and all items queued before the queue runs once, and only then is any height measured.
void FlexPass::updateStretchedHeights()
{
    std::vector<size_t>& stretched = m_scratch.touched;
    stretched.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        FlexItem& item = m_items[i];
        if (!item.crossStretchable)
            continue;
        UIWidget& widget = *item.widget;
        const int width = stretchedWidth(item);
        item.widthChanged = width != widget.getWidth();
        if (item.widthChanged)
            widget.setPixelWidth(width);
        queue(widget);
        stretched.push_back(i);
    }
    if (stretched.empty())
        return;
    runQueue(m_depth);
    for (const size_t i : stretched) {
        FlexItem& item = m_items[i];
        UIWidget& widget = *item.widget;
        // An item that kept its width and has a height is not laid out again; its present height
        // is read as it stands.
        if (item.widthChanged || widget.getRect().height() <= 0) {
            if (isFlexDisplay(widget.getDisplay())) {
                // The mark is switched off for the nested pass and then put back, so that whatever
                // the pass leaves in it is lost.
                const bool needsComputing = cssWidthOf(widget).needsComputing;
                cssWidthOf(widget).needsComputing = false;
                widget.layoutFlex();
                cssWidthOf(widget).needsComputing = needsComputing;
            } else if (HtmlLayout* layout = htmlLayout()) {
                // The white space has to be settled for the new width before the children are
                // measured in it.
                layout->updateWhiteSpace(widget);
                layout->measureChildren(widget);
            }
        }
        item.crossSize = clampSize(widget.getHeight() + item.verticalBorders, item.minCross, item.maxCross);
    }
    // The line sizes came from the old heights. They must be computed anew first, because the
    // second call adds them up or widens a single line.
    computeLineCrossSizes();
    sizeCrossFromContent();
}

void FlexPass::computeLineOffsets()
{
    double sum = m_crossGap * static_cast<double>(m_lines.size() - 1);
    for (const FlexLine& line : m_lines)
        sum += line.crossSize;
    // Negative when the lines overflow the container.
    const double free = m_innerCross - sum;
    // align-content counts from stretch, justify-content from flex-start.
    Spread spreadLines{0, m_crossGap};
    if (m_snap.alignContent == 0) {
        // Lines of 40 and 60 in an inner size of 200 without a gap have 100 to share and become 90
        // and 110. An overflow shares nothing, so lines do not shrink.
        const double share = std::max(free, 0.0) / static_cast<double>(m_lines.size());
        for (FlexLine& line : m_lines)
            line.crossSize += share;
    } else {
        spreadLines = spread(static_cast<uint8_t>(m_snap.alignContent - 1), free, m_lines.size(), m_crossGap);
    }
    double offset = spreadLines.lead;
    const auto placeLine = [&](FlexLine& line) {
        line.offset = offset;
        offset += line.crossSize + spreadLines.spacing;
    };
    // With wrap 2 the last line gets the first offset. Only the offsets turn round; the lines keep
    // their order in the list.
    if (m_snap.wrap == 2)
        std::for_each(m_lines.rbegin(), m_lines.rend(), placeLine);
    else
        std::for_each(m_lines.begin(), m_lines.end(), placeLine);
}

void FlexPass::resizeContainer()
{
    const EdgeValues<int32_t>& pad = m_snap.padding;
    const auto extentFor = [](double padded, int minimum, int maximum) {
        int extent = std::max(toPixels(padded), 0);
        if (minimum >= 0)
            extent = std::max(extent, minimum);
        // The maximum is applied last and so wins over a larger minimum. These limits include the
        // padding, as the extent does: padding of 20 and content of 180 under a maximum of 150
        // give 150.
        if (maximum > 0)
            extent = std::min(extent, maximum);
        return extent;
    };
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
        changed |= setExtent(m_row,
            extentFor(padding + m_contentMain, m_row ? m_snap.minSize.width : m_snap.minSize.height,
                m_row ? m_snap.maxSize.width : m_snap.maxSize.height));
    }
    if (m_crossFromContent) {
        // The lines are summed again because align-content may have stretched them since the inner
        // cross size was set.
        double sum = m_crossGap * static_cast<double>(m_lines.size() - 1);
        for (const FlexLine& line : m_lines)
            sum += line.crossSize;
        const double padding = m_row ? pad.top + pad.bottom : pad.left + pad.right;
        changed |= setExtent(!m_row,
            extentFor(
                padding + sum, m_row ? m_snap.minSize.height : m_snap.minSize.width, m_row ? m_snap.maxSize.height : m_snap.maxSize.width));
    }
    const UIWidgetPtr& parent = m_container.getParent();
    // A new size can change a parent sized by its content, so the parent's open lengths are marked
    // for computing. An unchanged size marks nothing, and neither does a container of position
    // type 1.
    if (changed && m_snap.positionType != 1 && parent) {
        for (CssLength* length : {&cssWidthOf(*parent), &cssHeightOf(*parent)}) {
            if (isContentSized(*length))
                length->needsComputing = true;
        }
        if (HtmlLayout* layout = htmlLayout())
            layout->refreshInheritedText(*parent);
    }
}

// The children of the items whose rects changed are laid out again.
void FlexPass::relayoutItems(const std::vector<size_t>& changed)
{
    if (changed.empty())
        return;
    // All items are queued before the one run, so every stale size below them is marked before the
    // first is laid out.
    for (const size_t i : changed)
        queue(*m_items[i].widget);
    runQueue(m_depth);
    for (const size_t i : changed) {
        UIWidget* const widget = m_items[i].widget;
        if (isFlexDisplay(widget->getDisplay())) {
            // A nested flex container has its CSS sizes pinned to the rect it was just given, or
            // its own pass could size it from content again. A container with auto height set to
            // 120 sees 120 pixels during the pass. The copies then bring back the style's lengths.
            const CssLength heldWidth = cssWidthOf(*widget);
            const CssLength heldHeight = cssHeightOf(*widget);
            cssWidthOf(*widget) = CssLength{CssLength::Pixels, widget->getWidth(), heldWidth.specified, heldWidth.computed, false};
            cssHeightOf(*widget) = CssLength{CssLength::Pixels, widget->getHeight(), heldHeight.specified, heldHeight.computed, false};
            widget->layoutFlex();
            cssWidthOf(*widget) = heldWidth;
            cssHeightOf(*widget) = heldHeight;
        } else if (HtmlLayout* layout = htmlLayout()) {
            layout->measureChildren(*widget);
        }
    }
}

void FlexPass::measure(UIWidget& widget, HtmlLayout::Axis axis)
{
    // Without an HTML layout nothing is measured, and the callers go on with the rect as it
    // stands.
    if (HtmlLayout* layout = htmlLayout())
        layout->measureFitContent(widget, axis);
}

// Marks the descendants and leaves the widget itself alone, since its size has just been set by
// the pass. Percentages are marked along with content sizes because they follow the parent's size.
// The walk goes on below children with fixed sizes too.
void FlexPass::invalidateContentSizes(UIWidget& widget)
{
    for (const UIWidgetPtr& child : widget.getChildren()) {
        for (CssLength* length : {&cssWidthOf(*child), &cssHeightOf(*child)}) {
            if (isContentSized(*length) || length->unit == CssLength::Percent) {
                length->needsComputing = true;
                length->computed = 0;
            }
        }
        invalidateContentSizes(*child);
    }
}
