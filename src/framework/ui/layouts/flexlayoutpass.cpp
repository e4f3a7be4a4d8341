// The general pass of the CSS flexible box layout.

#include "flexlayoutpass.h"

// Cross sizes are worked out from the sizes first read, before the main axis is resolved, and a
// row works them out again afterwards, since a new width can change a height. The rects go on
// after the last of these steps, and only then are the container resized and the changed items
// laid out inside.
void FlexLayoutPass::run()
{
    collectItems();
    // Without this return buildLines would still push one line, and its count() of 0 less 1 would
    // wrap round as a size_t in the gap sums.
    if (m_items.empty())
        return;
    const auto byOrder = [](const FlexItem& a, const FlexItem& b) { return a.order != b.order ? a.order < b.order : a.index < b.index; };
    // Most containers give no item an order: the items are sorted already.
    if (!std::is_sorted(m_items.begin(), m_items.end(), byOrder))
        std::stable_sort(m_items.begin(), m_items.end(), byOrder);
    buildLines();
    computeLineCrossSizes();
    sizeCrossFromContent();
    double contentMain = 0;
    for (FlexLine& line : m_lines) {
        resolveMainSizes(line);
        contentMain = std::max(contentMain, placeOnMainAxis(line));
    }
    m_contentMain = m_mainFromContent ? contentMain : m_innerMain;
    if (m_row)
        updateStretchedHeights();
    placeLines();
    applyRects();
    resizeContainer();
    relayoutChangedItems();
}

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
        // Skipped children take no index, so the items are numbered without holes and equal orders
        // keep the order of the list.
        if (child.getDisplay() == DisplayNone || child.getPositionType() == 1)
            continue;
        buildItem(child, index++);
    }
}

// The order of the reads matters: the cross measuring needs the alignment from readFlexValues, and
// readSizes needs the rect that both measurings leave behind.
void FlexLayoutPass::buildItem(UIWidget& child, int index)
{
    FlexItem& item = m_items.emplace_back(&child);
    readFlexValues(child, index, item);
    measureCrossFromContent(child, item);
    // NOTE: the basis as it stands before the main axis is measured.
    const FlexBasis basis = child.getFlexBasis();
    const CssLength& mainCss = m_row ? child.getCssWidth() : child.getCssHeight();
    // Only here does the base size come from the rect, so only here must the rect be measured
    // first.
    if ((basis.unit == FlexBasis::Auto || basis.unit == FlexBasis::Content) && isContentSized(mainCss))
        measure(child, m_row ? HtmlLayout::Axis::Width : HtmlLayout::Axis::Height);
    readSizes(child, basis, item);
    m_anyMainAutoMargin = m_anyMainAutoMargin || item.mainStartAuto || item.mainEndAuto;
}

// In a column, the width of a child that comes from content is measured; a
// child that stretches is given the container's width first.
void FlexLayoutPass::measureCrossFromContent(UIWidget& child, const FlexItem& item)
{
    if (!m_row && isContentSized(child.getCssWidth())) {
        if (m_snap.wrap != 0) {
            measure(child, HtmlLayout::Axis::Width);
        } else if (m_innerCross > 0 && effectiveAlign(item) == 1) {
            const int width = std::max(toPixels(m_innerCross - child.getMarginLeft() - child.getMarginRight()) -
                    child.getBorderLeftWidth() - child.getBorderRightWidth(),
                0);
            child.setPixelWidth(width);
            // The width poses as a pixel length while the height is measured, and the copy puts
            // the style's own length back. With an inner width of 300, margins of 10 and 10 and
            // borders of 1 and 1, the child gets 278.
            const CssLength held = cssWidthOf(child);
            cssWidthOf(child).unit = CssLength::Pixels;
            cssWidthOf(child).value = width;
            cssWidthOf(child).needsComputing = false;
            queue(child);
            runQueue(m_depth);
            measure(child, HtmlLayout::Axis::Height);
            cssWidthOf(child) = held;
        }
    }
}

void FlexLayoutPass::buildLines()
{
    FlexLine line;
    double sum = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        // A new line starts as the empty range at i and takes the item below. If item 3 of 5 opens
        // a line, the ranges are 0 to 3 and 3 to 5, ends excluded.
        if (opensLine(line, sum, m_items[i].outerMain())) {
            m_lines.push_back(line);
            line = FlexLine{i, i};
        }
        line.end = i + 1;
    }
    m_lines.push_back(line);
}

void FlexLayoutPass::placeLines()
{
    // This may widen the lines, so it must run before the items are aligned in them.
    computeLineOffsets();
    for (const FlexLine& line : m_lines) {
        for (size_t i = line.begin; i < line.end; ++i)
            alignItem(m_items[i], line);
    }
}

void FlexLayoutPass::applyRect(FlexItem& item, int64_t originX, int64_t originY) const
{
    const double horizontalSize = m_row ? item.mainSize : item.crossSize;
    const double verticalSize = m_row ? item.crossSize : item.mainSize;
    const double horizontalPos = m_row ? item.mainPos : item.crossPos;
    const double verticalPos = m_row ? item.crossPos : item.mainPos;
    // Item sizes include the borders and the rect does not: a size of 100 with borders of 1 and 1
    // gives a rect 98 wide.
    const int width = toPixels(horizontalSize) - item.horizontalBorders;
    const int height = toPixels(verticalSize) - item.verticalBorders;
    const int x = clampPixels(originX + toPixels(horizontalPos));
    const int y = clampPixels(originY + toPixels(verticalPos));
    item.rectChanged = item.widget->setRect(Rect(x, y, std::max(width, 0), std::max(height, 0)));
}

void FlexLayoutPass::applyRects()
{
    const Rect& container = m_container.getRect();
    const int64_t originX = static_cast<int64_t>(container.x1) + m_snap.padding.left;
    const int64_t originY = static_cast<int64_t>(container.y1) + m_snap.padding.top;
    for (FlexItem& item : m_items)
        applyRect(item, originX, originY);
}

void FlexLayoutPass::relayoutChangedItems()
{
    // The list is shared with updateStretchedHeights, which is done with it by now.
    std::vector<size_t>& changed = m_scratch.touched;
    changed.clear();
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].rectChanged && m_items[i].widget->hasChildren())
            changed.push_back(i);
    }
    relayoutItems(changed);
}
