/*
 * Brings an HTML widget to its size and then lays out what it holds. Widths and heights still
 * marked pending are resolved first, from the containing block or from content; an absolute widget
 * then gets its offsets, and the children come last because they depend on the final size. Text
 * holders leave this path early and take their width from the parent. The pending state kept in
 * each CSS length decides what is computed again, so every path that settles a size must also
 * update that state. Effects on siblings or on a flex parent are queued as deferred refreshes
 * instead of being laid out in place.
 */
#include "htmlboxlayout.h"

#include "htmlcsssize.h"
#include "htmltablelayout.h"

#include <framework/html/style/htmlwhitespace.h>
#include <framework/ui/html/htmlnode.h>

#include <algorithm>
#include <cstdlib>

namespace htmlboxlayout {
namespace {

// A flex item measured by its content keeps its size within this many
// pixels, so that rounding does not move it back and forth.
constexpr int kItemResizeSlack = 1;

// An absolute child of a flex container is not an item: the container does not size it, so its
// width and height follow the ordinary rules.
bool isFlexItem(const UIWidget& widget)
{
    const UIWidgetPtr& parent = widget.getParent();
    return parent && HtmlCssSize::isFlex(parent->getDisplay()) && !HtmlCssSize::isAbsolute(widget);
}

// A width of 100 asked to become 101 stays 100, while 102 is applied. Callers must therefore read
// the size back from the widget instead of assuming the one they asked for.
void resizeItem(UIWidget& widget, bool width, int size)
{
    const int current = width ? widget.getWidth() : widget.getHeight();
    if (std::abs(size - current) <= kItemResizeSlack)
        return;
    if (width)
        widget.setPixelWidth(size);
    else
        widget.setPixelHeight(size);
}

}
}

void HtmlBoxLayout::updateBoxLayout(UIWidget& widget)
{
    if (!widget.isHtmlFlow() || !widget.getParent())
        return;
    // A text holder has no sizes of its own to resolve and no children to lay out here, so this
    // comes before both steps.
    if (isTextHolder(widget)) {
        layoutTextHolder(widget);
        return;
    }
    // Fails only for an absolute widget without a positioned ancestor, which has nothing to be
    // measured against; its children are then left alone too.
    if (!resolvePendingSizes(widget, true, true))
        return;
    // Runs after the percentages are resolved, since it derives the offsets from the widget's
    // current extent, and before the children, since it can still change that extent.
    if (HtmlCssSize::isAbsolute(widget) && !m_absolute.layout(widget))
        return;
    layoutChildren(widget);
}

// Resolves the pending size of one axis only, without laying out the children or placing the
// widget; the result is left in the widget's size.
void HtmlBoxLayout::measureFitContent(UIWidget& widget, HtmlLayout::Axis axis)
{
    if (!widget.isHtmlFlow() || !widget.getParent())
        return;
    const bool width = axis == HtmlLayout::Axis::Width;
    resolvePendingSizes(widget, width, !width);
}

void HtmlBoxLayout::updateWhiteSpace(UIWidget& widget)
{
    HtmlWhiteSpace::update(widget);
}

Size HtmlBoxLayout::naturalTextSize(const UIWidget& widget) const
{
    return widget.getNaturalTextSize();
}

void HtmlBoxLayout::measureChildren(UIWidget& widget)
{
    // NOTE: the widget keeps the size the flex pass gave it; a child whose
    // height changes marks a content-sized height for the deferred pass.
    const UIWidgetList children = widget.getChildren();
    // Walks a copy of the list, so a child's layout that alters the parent's children cannot upset
    // the loop.
    for (const UIWidgetPtr& child : children)
        updateBoxLayout(*child);
}

void HtmlBoxLayout::layoutAbsoluteChildren(UIWidget& widget)
{
    const UIWidgetList children = widget.getChildren();
    for (const UIWidgetPtr& child : children) {
        if (!HtmlCssSize::isAbsolute(*child) || !child->isHtmlFlow())
            continue;
        updateBoxLayout(*child);
        // The layout has only written new margins; the queued alignment moves the child to them.
        child->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
    }
}

// Nothing is laid out here, so several calls in a row do not each cost a layout at once.
void HtmlBoxLayout::refreshInheritedText(UIWidget& widget)
{
    widget.queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
}

// Besides real text nodes, an element whose node carries the style "inherit-text" set to "true" is
// handled as text. A widget without a node never is.
bool HtmlBoxLayout::isTextHolder(const UIWidget& widget)
{
    const HtmlNodePtr& node = widget.getHtmlNode();
    return node && (node->getType() == HtmlNode::kTextNode || node->getStyle("inherit-text") == "true");
}

// Tells whether the widget shares its line with something else. Floats, absolute widgets and those
// outside the HTML flow take no part in the line and do not count.
bool HtmlBoxLayout::hasInlineSibling(const UIWidget& widget)
{
    const UIWidgetPtr& parent = widget.getParent();
    if (!parent || !HtmlCssSize::isInlineLevel(widget.getDisplay()))
        return false;
    return std::any_of(parent->getChildren().begin(), parent->getChildren().end(), [&](const UIWidgetPtr& sibling) {
        return sibling.get() != &widget && HtmlCssSize::isInlineLevel(sibling->getDisplay()) && sibling->isHtmlFlow() &&
            sibling->getCssFloat() == 0 && !HtmlCssSize::isAbsolute(*sibling);
    });
}

// Picks the width of a text from its parent and then lets the text lay itself out in it. The
// parent must exist, which updateBoxLayout checks before calling.
void HtmlBoxLayout::layoutTextHolder(UIWidget& widget)
{
    UIWidget& parent = *widget.getParent();
    const bool parentFitsContent = parent.getCssWidth().unit == CssLength::FitContent;
    const int natural = widget.getNaturalTextSize().width;
    const bool inlineSibling = hasInlineSibling(widget);
    bool horizontal = parentFitsContent;
    int target = 0;
    if (parentFitsContent) {
        // A parent that fits its content takes the text at full length, say 120.
        target = std::max(0, natural);
        // A table cell narrower than the text wraps it at its inner width.
        if (parent.getDisplay() == DisplayTableCell && parent.getWidth() >= 1) {
            // With that text of 120 in a cell 100 wide with padding of 10 on each side, the inner
            // width is 80, so the text is held to 80 and the horizontal switch goes off.
            const int inner = std::max(0, parent.getWidth() - parent.getPaddingLeft() - parent.getPaddingRight());
            if (inner > 0 && inner < target) {
                horizontal = false;
                target = inner;
            }
        }
    } else {
        // Otherwise the text spans the parent, unless it has inline siblings: in a parent of 300,
        // a text of 120 then takes only 120 and leaves them room.
        target = parent.getWidth();
        if (natural > 0 && inlineSibling)
            target = std::min(target, natural);
    }
    // Stored before the width changes and the text is updated, so that both work with the switches
    // chosen above. Wrapping keeps its current setting.
    widget.storeTextSwitches(widget.isTextWrap(), horizontal, true);
    // Siblings are told only about a real change, so a repeated layout with the same result queues
    // nothing.
    if (target != widget.getWidth()) {
        widget.setPixelWidth(target);
        if (inlineSibling) {
            const UIWidgetList siblings = parent.getChildren();
            for (const UIWidgetPtr& sibling : siblings)
                sibling->queueDeferredRefresh(UIWidget::kHtmlAlignRefresh);
            if (!parentFitsContent)
                widget.invalidateAutoHeightAncestors();
        }
    }
    widget.updateText();
}

// While the flex parent's pass is running, a content-sized item is pending until it has a computed
// width and is at least one pixel wide. Outside it, only auto and percentage widths marked pending
// count; fit-content is left to layoutChildren.
bool HtmlBoxLayout::isWidthPending(const UIWidget& widget) const
{
    const CssLength& width = widget.getCssWidth();
    const bool flexPass = htmlboxlayout::isFlexItem(widget) && widget.getParent()->isFlexLayoutRunning();
    if (flexPass && HtmlCssSize::isContentSized(width.unit) && (width.needsComputing || width.computed < 0 || widget.getWidth() < 1))
        return true;
    return HtmlCssSize::isPendingAs(width, {CssLength::Auto, CssLength::Percent});
}

// Only a column's pass makes a content-sized height pending, as that is the axis along which it
// stacks its items. Otherwise just percentages are resolved here, and an auto height is not.
bool HtmlBoxLayout::isHeightPending(const UIWidget& widget) const
{
    const CssLength& height = widget.getCssHeight();
    const bool columnPass =
        htmlboxlayout::isFlexItem(widget) && HtmlCssSize::isColumn(*widget.getParent()) && widget.getParent()->isFlexLayoutRunning();
    if (columnPass && HtmlCssSize::isContentSized(height.unit) && (height.needsComputing || height.computed < 0 || widget.getHeight() < 1))
        return true;
    return HtmlCssSize::isPendingAs(height, {CssLength::Percent});
}

bool HtmlBoxLayout::resolvePendingSizes(UIWidget& widget, bool widthAxis, bool heightAxis)
{
    const bool widthPending = widthAxis && isWidthPending(widget);
    const bool heightPending = heightAxis && isHeightPending(widget);
    if (!widthPending && !heightPending)
        return true;
    const bool absolute = HtmlCssSize::isAbsolute(widget);
    // Absolute widgets are measured against the nearest positioned ancestor, which may lie well
    // above the parent.
    const UIWidgetPtr block = absolute ? HtmlAbsoluteBox::positionedAncestor(widget) : widget.getParent();
    if (!block)
        return false;
    const bool blockIsFlex = HtmlCssSize::isFlex(block->getDisplay());
    // In a block 200 wide with padding of 10 on each side, a child in the flow gets 180 and an
    // absolute one the full 200. A negative extent is passed on unchanged, and resolvePercentSizes
    // ignores it.
    const auto available = [&](int extent, int padding) { return extent < 0 || absolute ? extent : std::max(0, extent - padding); };
    // Stays at -1 for an axis that is not pending or that was measured by content, so the
    // percentage step below does not overwrite that size.
    int availableWidth = -1;
    int availableHeight = -1;
    if (widthPending) {
        if (blockIsFlex && HtmlCssSize::isContentSized(widget.getCssWidth().unit))
            measureItemWidth(widget);
        else
            availableWidth = available(block->getWidth(), block->getPaddingLeft() + block->getPaddingRight());
    }
    if (heightPending) {
        if (blockIsFlex && HtmlCssSize::isColumn(*block) && HtmlCssSize::isContentSized(widget.getCssHeight().unit))
            measureItemHeight(widget);
        else
            availableHeight = available(block->getHeight(), block->getPaddingTop() + block->getPaddingBottom());
    }
    if (availableWidth >= 0 || availableHeight >= 0)
        resolvePercentSizes(widget, availableWidth, availableHeight);
    return true;
}

// A flex item sized by its content: measured as fit-content without wrapping
// its inline content, then given back its own unit.
void HtmlBoxLayout::measureItemWidth(UIWidget& widget)
{
    // Saved because the measurement switches the width to fit-content; the last statement puts it
    // back, or the item would no longer count as auto in later passes.
    const CssLength::Unit unit = widget.getCssWidth().unit;
    HtmlCssSize::markFitContent(widget, true);
    int widest = 0;
    int total = 0;
    measureHtmlContent(widget, widest, total, -1, false);
    const int padding = widget.getPaddingLeft() + widget.getPaddingRight();
    // The widest line plus padding: content of 50 with 8 on each side gives 66.
    int size = std::max(0, padding + widest);
    // NOTE: without content its own text sizes it, padding or not.
    if (widest < 1 && HtmlCssSize::hasText(widget))
        size = std::max(0, widget.getNaturalTextSize().width + padding);
    htmlboxlayout::resizeItem(widget, true, size);
    // Records the width the widget really has, which can be a pixel off the measured one, and
    // marks it as computed so that the same pass does not measure it again.
    widget.setCssSizeState(true, unit, widget.getWidth(), HtmlCssSize::currentPass(), false);
}

void HtmlBoxLayout::measureItemHeight(UIWidget& widget)
{
    const CssLength::Unit unit = widget.getCssHeight().unit;
    HtmlCssSize::markFitContent(widget, false);
    const int padding = widget.getPaddingTop() + widget.getPaddingBottom();
    int size = 0;
    bool empty = false;
    if (HtmlCssSize::isFlex(widget.getDisplay())) {
        // This height already includes the padding, unlike the measured total in the other branch.
        // If the items give nothing, the current height is kept.
        size = flexContentHeight(widget);
        if (size < 1)
            size = widget.getHeight();
        empty = size < 1;
    } else {
        int widest = 0;
        int total = 0;
        measureHtmlContent(widget, widest, total, -1, false);
        size = std::max(0, total + padding);
        empty = total < 1;
    }
    // Reached with no usable content height: the widget's own text then sets it, if there is any.
    if (empty && HtmlCssSize::hasText(widget))
        size = std::max(0, widget.getNaturalTextSize().height + padding);
    htmlboxlayout::resizeItem(widget, false, size);
    widget.setCssSizeState(false, unit, widget.getHeight(), HtmlCssSize::currentPass(), false);
}

// The height of a flex container from its items: a column adds them up with
// the gaps, an unwrapped row takes the tallest; a wrapping row with a width
// lays itself out to know its lines.
int HtmlBoxLayout::flexContentHeight(UIWidget& widget)
{
    const bool column = HtmlCssSize::isColumn(widget);
    if (!column && widget.getFlexWrap() != 0 && widget.getWidth() >= 1) {
        // The number of lines is known only after the items are placed, so the height is read back
        // from the widget once the flex layout has run.
        widget.layoutFlex();
        return std::max(0, widget.getHeight());
    }
    int sum = 0;
    int tallest = 0;
    int count = 0;
    for (const UIWidgetPtr& child : widget.getChildren()) {
        // Hidden and absolute children take no space, and being left out of the count they add no
        // gap either.
        if (child->getDisplay() == DisplayNone || HtmlCssSize::isAbsolute(*child))
            continue;
        const int outer = std::max(0, child->getHeight()) + child->getMarginTop() + child->getMarginBottom();
        sum += outer;
        tallest = std::max(tallest, outer);
        ++count;
    }
    const int gaps = column && count >= 2 ? std::max(0, widget.getRowGap()) * (count - 1) : 0;
    // Three items of 20 with a row gap of 5 and padding of 4 above and below give 60 + 10 + 8 = 78
    // in a column, and 20 + 8 = 28 in a row.
    return std::max(0, (column ? sum + gaps : tallest) + widget.getPaddingTop() + widget.getPaddingBottom());
}

// Resolves sizes that depend on the available space and carries the change down through the
// descendants. A negative extent leaves that axis untouched.
void HtmlBoxLayout::resolvePercentSizes(UIWidget& widget, int availableWidth, int availableHeight)
{
    const bool flexItem = htmlboxlayout::isFlexItem(widget);
    const CssLength& width = widget.getCssWidth();
    const CssLength& height = widget.getCssHeight();
    const Size before = widget.getSize();
    if (availableWidth >= 0) {
        const DisplayType display = widget.getDisplay();
        // Block-like displays with an auto width fill the available space each time, others only
        // while their width is pending. Flex items are left out because their container decides
        // their width.
        const bool fillsWidth = display == DisplayBlock || display == DisplayFlex || display == DisplayGrid || display == DisplayListItem;
        if (HtmlCssSize::isPendingAs(width, {CssLength::Percent}))
            HtmlCssSize::resolveWidth(widget, HtmlCssSize::percentOf(width.value, availableWidth));
        else if (!flexItem && width.unit == CssLength::Auto && (fillsWidth || HtmlCssSize::isPending(width)))
            HtmlCssSize::resolveWidth(widget, availableWidth);
    }
    if (availableHeight >= 0 && HtmlCssSize::isPendingAs(height, {CssLength::Percent}))
        HtmlCssSize::resolveHeight(widget, HtmlCssSize::percentOf(height.value, availableHeight));
    // Descends only if this widget's size changed, since otherwise the children's reference is the
    // same. A flex container sizes its items in its own pass.
    if (widget.getSize() == before || HtmlCssSize::isFlex(widget.getDisplay()))
        return;
    const int innerWidth = std::max(0, widget.getWidth() - widget.getPaddingLeft() - widget.getPaddingRight());
    const int innerHeight = std::max(0, widget.getHeight() - widget.getPaddingTop() - widget.getPaddingBottom());
    const UIWidgetList children = widget.getChildren();
    for (const UIWidgetPtr& child : children) {
        // A child with neither an auto or percentage width nor a percentage height does not depend
        // on this size, so the descent ends there.
        const CssLength::Unit childWidth = child->getCssWidth().unit;
        if (childWidth == CssLength::Auto || childWidth == CssLength::Percent || child->getCssHeight().unit == CssLength::Percent)
            resolvePercentSizes(*child, innerWidth, innerHeight);
    }
}

// Expects the widget's own size to be resolved, except for fit-content, which is measured here
// because it depends on the children.
void HtmlBoxLayout::layoutChildren(UIWidget& widget)
{
    const bool hasText = HtmlCssSize::hasText(widget);
    if (!widget.hasChildren() && !hasText) {
        // With no children and no text nothing can change the size any more, so leaving it pending
        // would only make later passes look at it again.
        HtmlCssSize::clearPending(widget, true);
        HtmlCssSize::clearPending(widget, false);
        return;
    }
    const DisplayType display = widget.getDisplay();
    const bool flex = HtmlCssSize::isFlex(display);
    const bool fitsContent = HtmlCssSize::isPendingAs(widget.getCssWidth(), {CssLength::FitContent}) ||
        HtmlCssSize::isPendingAs(widget.getCssHeight(), {CssLength::FitContent});
    if (fitsContent && !flex) {
        // Kept to see whether measuring altered the size; an unchanged item must not wake its flex
        // container, or the two could keep queuing each other.
        const Size before = widget.getSize();
        int widest = 0;
        int total = 0;
        measureHtmlContent(widget, widest, total, -1);
        // The flex container sized this item; it lays its items out again
        // with what the item measures now (stretching it once more).
        if (widget.getSize() != before && htmlboxlayout::isFlexItem(widget))
            widget.getParent()->queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    }
    // A flex container settles its items and its own size in one pass, so both axes are cleared
    // only afterwards, and neither the table step nor the text update below applies to it.
    if (flex) {
        widget.layoutFlex();
        HtmlCssSize::clearPending(widget, true);
        HtmlCssSize::clearPending(widget, false);
        return;
    }
    // A table lays out its grid and columns; one of its parts, the grid of
    // its nearest table.
    if (display >= DisplayTable && display <= DisplayTableCaption)
        HtmlTableLayout::layout(widget);
    // Comes last, so that the text is laid out in the size the steps above arrived at.
    if (widget.getHtmlNode() && hasText)
        widget.updateText();
}
