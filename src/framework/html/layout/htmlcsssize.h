#pragma once

// The reading and resolving of a widget's CSS width and height that the box
// layout's parts share: which sizes wait for this pass, the display groups,
// and the resizing that resolves a size.
//
// NOTE: passes are numbered from 1 (the finished passes plus one), so that
// no pass shares its number with the stamp 0 that marks a size as never
// resolved; otherwise nothing marked would count as pending in the very
// first pass.

#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

class HtmlCssSize
{
public:
    static uint32_t currentPass() { return g_htmlRefreshQueue.getLayoutPass() + 1; }

    // Marked for the layout and not resolved in this pass yet.
    static bool isPending(const CssLength& length) { return length.needsComputing && length.stamp != currentPass(); }
    static bool isPendingAs(const CssLength& length, std::initializer_list<CssLength::Unit> units)
    {
        if (!isPending(length))
            return false;
        for (const CssLength::Unit unit : units) {
            if (length.unit == unit)
                return true;
        }
        return false;
    }
    // Pending with a size that the layout works out: auto, fit-content or percent.
    static bool isPendingMeasured(const CssLength& length)
    {
        return isPendingAs(length, {CssLength::Auto, CssLength::FitContent, CssLength::Percent});
    }
    static bool isContentSized(CssLength::Unit unit) { return unit == CssLength::Auto || unit == CssLength::FitContent; }

    static bool isFlex(DisplayType display) { return display == DisplayFlex || display == DisplayInlineFlex; }
    static bool isColumn(const UIWidget& widget) { return widget.getFlexDirection() >= 2; }
    static bool isInlineLevel(DisplayType display)
    {
        return display == DisplayInline || display == DisplayInlineBlock || display == DisplayInlineFlex || display == DisplayInlineGrid;
    }
    static bool isBlockLevel(DisplayType display)
    {
        switch (display) {
        case DisplayBlock:
        case DisplayFlex:
        case DisplayGrid:
        case DisplayTable:
        case DisplayTableRowGroup:
        case DisplayTableHeaderGroup:
        case DisplayTableFooterGroup:
        case DisplayTableRow:
        case DisplayTableCaption:
        case DisplayListItem: return true;
        default: return false;
        }
    }
    static bool isAbsolute(const UIWidget& widget) { return widget.getPositionType() == 1; }
    static bool hasText(const UIWidget& widget) { return !widget.getText().empty(); }

    // The length's number as a share of `of`, half away from zero.
    static int percentOf(int percent, int of)
    {
        const double value = std::round(percent * 0.01 * of);
        return static_cast<int>(
            std::clamp(value, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
    }

    // Resizes the widget and resolves the length for this pass.
    static void resolveWidth(UIWidget& widget, int width)
    {
        widget.setPixelWidth(width);
        widget.setCssSizeState(true, widget.getCssWidth().unit, width, currentPass(), false);
    }
    static void resolveHeight(UIWidget& widget, int height)
    {
        widget.setPixelHeight(height);
        widget.setCssSizeState(false, widget.getCssHeight().unit, height, currentPass(), false);
    }
    static void resolve(UIWidget& widget, bool width, int size) { width ? resolveWidth(widget, size) : resolveHeight(widget, size); }
    // Both at once: one rect change instead of two.
    static void resolveSize(UIWidget& widget, int width, int height)
    {
        widget.setRect(Rect(widget.getRect().topLeft(), Size(width, height)));
        widget.setCssSizeState(true, widget.getCssWidth().unit, width, currentPass(), false);
        widget.setCssSizeState(false, widget.getCssHeight().unit, height, currentPass(), false);
    }

    // Marks the length as measured from content, waiting for the layout.
    static void markFitContent(UIWidget& widget, bool width)
    {
        const CssLength& length = width ? widget.getCssWidth() : widget.getCssHeight();
        widget.setCssSizeState(width, CssLength::FitContent, length.computed, 0, true);
    }
    static void clearPending(UIWidget& widget, bool width)
    {
        const CssLength& length = width ? widget.getCssWidth() : widget.getCssHeight();
        if (length.needsComputing)
            widget.setCssSizeState(width, length.unit, length.computed, length.stamp, false);
    }
};
