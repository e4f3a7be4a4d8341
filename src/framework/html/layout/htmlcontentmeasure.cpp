#include "htmlcontentmeasure.h"

#include "htmlboxlayout.h"
#include "htmlcsssize.h"

#include <framework/ui/html/htmlnode.h>

#include <algorithm>

namespace htmlcontentmeasure {
namespace {

// A line of inline children being filled.
struct Line
{
    int width = 0;
    int height = 0;
    bool open = false;
};

}
}

void HtmlContentMeasure::measure(UIWidget& widget, int& widestOut, int& totalOut, int available, bool resizeSelf)
{
    const bool flex = HtmlCssSize::isFlex(widget.getDisplay());
    const bool rowFlex = flex && !HtmlCssSize::isColumn(widget);
    const bool columnFlex = flex && HtmlCssSize::isColumn(widget);
    const int gap = rowFlex ? std::max(0, widget.getColumnGap()) : columnFlex ? std::max(0, widget.getRowGap()) : 0;
    const CssLength& width = widget.getCssWidth();
    const bool fitsContent = width.unit == CssLength::FitContent;
    if (available < 0)
        available = fitsContent ? 0 : std::max(0, widget.getWidth() - widget.getPaddingLeft() - widget.getPaddingRight());

    htmlcontentmeasure::Line line;
    int widest = 0;
    int total = 0;
    int count = 0;
    // The bottom margin of the block just counted, which the next block's
    // top margin collapses with as the anchors place them (0 after a line or
    // in a flex box: only two positive margins collapse).
    int previousBottomMargin = 0;
    const auto endLine = [&] {
        if (!line.open)
            return;
        widest = std::max(widest, line.width);
        total += line.height;
        line = {};
    };
    for (const UIWidgetPtr& child : widget.getChildren()) {
        // NOTE: a hidden child takes no room, whatever its rect says.
        if (!child->isHtmlFlow() || child->getCssFloat() != 0 || HtmlCssSize::isAbsolute(*child) || child->getDisplay() == DisplayNone)
            continue;
        const ChildSize size = sizeOf(*child, fitsContent);
        const int outerWidth = std::max(0, size.width + child->getMarginLeft() + child->getMarginRight());
        const int outerHeight = std::max(0, size.height + child->getMarginTop() + child->getMarginBottom());
        const bool block = columnFlex || (!flex && HtmlCssSize::isBlockLevel(child->getDisplay()));
        if (block) {
            endLine();
            total += outerHeight + (columnFlex && count > 0 ? gap : 0);
            if (previousBottomMargin > 0 && child->getMarginTop() > 0)
                total -= std::min(previousBottomMargin, child->getMarginTop());
            widest = std::max(widest, outerWidth);
            previousBottomMargin = !flex && child->getDisplay() == DisplayBlock ? child->getMarginBottom() : 0;
        } else {
            previousBottomMargin = 0;
            if (!flex && line.width > 0 && available > 0 && line.width + outerWidth > available)
                endLine();
            line.width += outerWidth + (rowFlex && count > 0 ? gap : 0);
            line.height = std::max(line.height, outerHeight);
            line.open = true;
        }
        ++count;
    }
    endLine();
    widestOut = std::max(widestOut, widest);
    totalOut += total;
    if (!resizeSelf)
        return;
    const bool widthPending = HtmlCssSize::isPendingMeasured(widget.getCssWidth());
    const bool heightPending = HtmlCssSize::isPendingMeasured(widget.getCssHeight());
    const int paddedWidth = std::max(0, widget.getPaddingLeft() + widget.getPaddingRight() + widest);
    const int paddedHeight = std::max(0, widget.getPaddingTop() + widget.getPaddingBottom() + total);
    if (widthPending && heightPending)
        HtmlCssSize::resolveSize(widget, paddedWidth, paddedHeight);
    else if (widthPending)
        HtmlCssSize::resolveWidth(widget, paddedWidth);
    else if (heightPending)
        HtmlCssSize::resolveHeight(widget, paddedHeight);
}

HtmlContentMeasure::ChildSize HtmlContentMeasure::sizeOf(UIWidget& child, bool parentFitsContent)
{
    const HtmlNodePtr& node = child.getHtmlNode();
    if (node && node->getType() == HtmlNode::kTextNode) {
        const Size& natural = child.getNaturalTextSize();
        // A text in a box sized by its content lays out unwrapped.
        if (parentFitsContent && natural.width >= 1)
            return {natural.width, std::max(natural.height, child.getHeight())};
        m_layout.updateBoxLayout(child);
        return {child.getWidth(), child.getHeight()};
    }
    const CssLength& width = child.getCssWidth();
    const CssLength& height = child.getCssHeight();
    const int rectWidth = child.getWidth();
    const int rectHeight = child.getHeight();
    const bool sized = rectWidth > 0 || width.computed >= 0;
    const bool hasHeight = rectHeight >= 1 || height.computed >= 0;
    // NOTE: a child whose size is resolved is not measured again: a change
    // inside it marks it, with every content-sized box up to the outermost
    // (UIWidget::updateAutoSizeAncestors), so that a measure goes down the
    // changed chain only.
    ChildSize measured;
    if (!sized || !hasHeight || HtmlCssSize::isPendingMeasured(width) || HtmlCssSize::isPendingMeasured(height))
        measured = measureChild(child);
    const auto pick = [](int rect, int computed, int fromContent) {
        if (rect < 1)
            return computed >= 0 ? computed : fromContent;
        return fromContent > 0 ? std::max(rect, fromContent) : rect;
    };
    return {pick(rectWidth, width.computed, measured.width), pick(rectHeight, height.computed, measured.height)};
}

HtmlContentMeasure::ChildSize HtmlContentMeasure::measureChild(UIWidget& child)
{
    ChildSize size;
    if (!child.hasChildren()) {
        if (HtmlCssSize::hasText(child)) {
            const Size& natural = child.getNaturalTextSize();
            size = {std::max(0, natural.width), std::max(0, natural.height)};
        }
    } else {
        const CssLength held = child.getCssWidth();
        const bool blockFill = held.unit == CssLength::Auto && HtmlCssSize::isBlockLevel(child.getDisplay()) && child.getWidth() >= 1;
        const int available = blockFill ? std::max(0, child.getWidth() - child.getPaddingLeft() - child.getPaddingRight()) : -1;
        // A width of another unit is measured as fit-content and given back
        // as it was; a fit-content width keeps what the measure resolves, so
        // that it is not measured again until its content changes.
        const bool heldApart = held.unit != CssLength::FitContent;
        if (heldApart)
            child.setCssSizeState(true, CssLength::FitContent, held.computed, held.stamp, held.needsComputing);
        int widest = 0;
        int total = 0;
        measure(child, widest, total, available);
        if (heldApart)
            child.setCssSizeState(true, held.unit, held.computed, held.stamp, held.needsComputing);
        size = {child.getPaddingLeft() + child.getPaddingRight() + widest, child.getPaddingTop() + child.getPaddingBottom() + total};
        if (HtmlCssSize::isFlex(child.getDisplay()) && !child.isFlexLayoutRunning())
            child.layoutFlex();
    }
    return {std::max(size.width, child.getWidth()), std::max(size.height, child.getHeight())};
}
