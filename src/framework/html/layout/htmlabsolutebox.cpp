/*
 * Places an absolutely positioned widget by turning its offsets into margins. The containing block
 * is laid out first, because percentages and missing offsets are worked out from its extents. Each
 * axis is then resolved on its own, horizontal before vertical: a size left to content is settled
 * first, the offset that is missing or overruled follows from it, and size limits come last. The
 * results go into the widget's margins, and a record of both the style's and the written margins
 * is stored with the widget, which the next layout needs to tell them apart.
 */
#include "htmlabsolutebox.h"

#include "htmlboxlayout.h"
#include "htmlcsssize.h"

#include <algorithm>

UIWidgetPtr HtmlAbsoluteBox::positionedAncestor(const UIWidget& widget)
{
    // NOTE: the widget's own containing block ends its walk at the topmost
    // ancestor even when that one is static; here none holds the box then.
    for (UIWidgetPtr ancestor = widget.getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (ancestor->getPositionType() != 0)
            return ancestor;
    }
    return nullptr;
}

// An auto offset gives the caller's fallback, pixels are taken as they are and percentages are of
// the reference; any other unit counts as zero.
int HtmlAbsoluteBox::offsetValue(const CssLength& offset, int reference, int unset)
{
    switch (offset.unit) {
    case CssLength::Auto: return unset;
    case CssLength::Pixels: return offset.value;
    case CssLength::Percent: return HtmlCssSize::percentOf(offset.value, reference);
    default: return 0;
    }
}

bool HtmlAbsoluteBox::layout(UIWidget& widget)
{
    const UIWidgetPtr block = positionedAncestor(widget);
    if (!block)
        return false;
    // The block's extents are read below, so its own layout has to run first. While its flex pass
    // is running, that layout would enter the pass again, so the extents it has now are used.
    if (!block->isFlexLayoutRunning())
        m_layout.updateBoxLayout(*block);

    // A margin that a style (or a script) set since the last layout is the
    // style's; one that is still what was written here is an offset.
    OffsetMargins margins = widget.getOffsetMargins();
    const EdgeValues<int32_t>& current = widget.getMargin();
    // With a style margin of 5 and a written offset of 20, a current margin of 20 yields 5 again,
    // while a current margin of 8 becomes the new style margin. Without this, each layout would
    // count its own offset as a margin.
    const auto styleSide = [&](int32_t side, int32_t written, int32_t style) { return margins.held && side == written ? style : side; };
    margins.style = {styleSide(current.top, margins.written.top, margins.style.top),
        styleSide(current.right, margins.written.right, margins.style.right),
        styleSide(current.bottom, margins.written.bottom, margins.style.bottom),
        styleSide(current.left, margins.written.left, margins.style.left)};

    const EdgeValues<int32_t>& padding = block->getPadding();
    const auto isSet = [&](Fw::AnchorEdge edge) { return widget.getCssOffset(edge).unit != CssLength::Auto; };
    Axis horizontal{.horizontal = true,
        .blockExtent = std::max(0, block->getWidth()),
        .paddingBoxExtent = std::max(0, padding.left + padding.right + std::max(0, block->getWidth())),
        .paddingStart = padding.left,
        .startSet = isSet(Fw::AnchorLeft),
        .endSet = isSet(Fw::AnchorRight),
        .margins = margins.style.left + margins.style.right};
    Axis vertical{.horizontal = false,
        .blockExtent = std::max(0, block->getHeight()),
        .paddingBoxExtent = std::max(0, padding.top + padding.bottom + std::max(0, block->getHeight())),
        .paddingStart = padding.top,
        .startSet = isSet(Fw::AnchorTop),
        .endSet = isSet(Fw::AnchorBottom),
        .margins = margins.style.top + margins.style.bottom};
    for (Axis* axis : {&horizontal, &vertical}) {
        // One set offset is enough to measure the axis against the block's own extent; with
        // neither set, the extent with padding added is used.
        axis->reference = axis->startSet || axis->endSet ? axis->blockExtent : axis->paddingBoxExtent;
        const bool across = axis->horizontal;
        axis->start = offsetValue(widget.getCssOffset(across ? Fw::AnchorLeft : Fw::AnchorTop), axis->reference, axis->paddingStart);
        axis->end = offsetValue(
            widget.getCssOffset(across ? Fw::AnchorRight : Fw::AnchorBottom), axis->reference, across ? padding.right : padding.bottom);
    }
    // Shared by both axes, so a widget sized by content in both directions is measured only once.
    Content content;
    resolveAxis(widget, horizontal, content);
    resolveAxis(widget, vertical, content);

    const auto marginFor = [](bool set, int offset) { return set ? std::max(0, offset) : 0; };
    margins.written = {marginFor(vertical.startSet, vertical.start), marginFor(horizontal.endSet, horizontal.end),
        marginFor(vertical.endSet, vertical.end), marginFor(horizontal.startSet, horizontal.start)};
    margins.held = true;
    widget.setMarginLeft(margins.written.left);
    widget.setMarginRight(margins.written.right);
    widget.setMarginTop(margins.written.top);
    widget.setMarginBottom(margins.written.bottom);
    widget.setOffsetMargins(margins);
    return true;
}

void HtmlAbsoluteBox::resolveAxis(UIWidget& widget, Axis& axis, Content& content)
{
    const bool horizontal = axis.horizontal;
    const CssLength& length = horizontal ? widget.getCssWidth() : widget.getCssHeight();
    const bool autoSize = HtmlCssSize::isContentSized(length.unit);
    const auto extent = [&] { return std::max(0, horizontal ? widget.getWidth() : widget.getHeight()); };
    if (autoSize) {
        // Two set offsets stretch an auto size between them: a block of 200 with offsets 10 and 30
        // and no margins gives 160.
        const int size = axis.startSet && axis.endSet ? std::max(0, axis.blockExtent - axis.margins - axis.end - axis.start)
                                                      : contentExtent(widget, horizontal, content);
        HtmlCssSize::resolve(widget, horizontal, size);
    }
    // With both offsets set and a fixed size, the start wins: a width of 50 in a block of 200 with
    // a left offset of 10 moves the right one to 140. An auto size was already fitted to both, so
    // the end stays.
    if (axis.startSet && axis.endSet) {
        if (!autoSize)
            axis.end = axis.blockExtent - extent() - axis.margins - axis.start;
    } else if (axis.startSet) {
        axis.end = axis.blockExtent - extent() - axis.margins - axis.start;
    } else if (axis.endSet) {
        axis.start = axis.blockExtent - extent() - axis.margins - axis.end;
    } else {
        axis.start = axis.paddingStart;
        axis.end = axis.paddingBoxExtent - extent() - axis.margins - axis.paddingStart;
    }

    const int current = extent();
    const int minimum = horizontal ? widget.getMinWidth() : widget.getMinHeight();
    const int maximum = horizontal ? widget.getMaxWidth() : widget.getMaxHeight();
    // The limits apply to the size just resolved; a maximum of zero or less means there is none.
    int limited = std::max(minimum, current);
    if (maximum > 0)
        limited = std::min(limited, maximum);
    if (limited == current)
        return;
    if (horizontal)
        widget.setPixelWidth(limited);
    else
        widget.setPixelHeight(limited);
    // A limited size no longer matches the offsets, so one side is worked out again, keeping the
    // start if it is set and the end otherwise. Cutting that width of 160 to 100 leaves 100 free,
    // and the right offset becomes 90.
    const int free = axis.reference - limited - axis.margins;
    if (axis.startSet)
        axis.end = free - axis.start;
    else
        axis.start = free - axis.end;
}

int HtmlAbsoluteBox::contentExtent(UIWidget& widget, bool horizontal, Content& content)
{
    if (!content.measured) {
        m_layout.measureHtmlContent(widget, content.width, content.height, -1, false);
        content.measured = true;
    }
    return std::max(0, horizontal ? content.width : content.height);
}
