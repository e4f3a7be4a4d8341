#pragma once

// What both stages of the table layout read and write of a table's widgets:
// their sizes with the fall-back to the resolved CSS size, the sums of their
// padding and margins, and the display roles. Every sum is taken in 64 bits
// and brought back into the 32 bits of a widget's geometry at the end, so
// that large lengths or percentages saturate instead of overflowing.

#include "htmlcsssize.h"

#include <framework/ui/widget/uiwidget.h>

#include <algorithm>
#include <cstdint>
#include <limits>

namespace htmltable {

inline int32_t clampToInt32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// The rect's width, or the resolved CSS width while the rect has none.
inline int32_t widthOf(const UIWidget& widget)
{
    const int32_t width = widget.getWidth();
    const int32_t computed = widget.getCssWidth().computed;
    return width < 0 && computed >= 0 ? computed : width;
}

inline int32_t heightOf(const UIWidget& widget)
{
    const int32_t height = widget.getHeight();
    const int32_t computed = widget.getCssHeight().computed;
    return height < 0 && computed >= 0 ? computed : height;
}

inline int64_t horizontalPadding(const UIWidget& widget)
{
    return int64_t{widget.getPaddingLeft()} + widget.getPaddingRight();
}

inline int64_t verticalPadding(const UIWidget& widget)
{
    return int64_t{widget.getPaddingTop()} + widget.getPaddingBottom();
}

inline int64_t horizontalMargins(const UIWidget& widget)
{
    return int64_t{widget.getMarginLeft()} + widget.getMarginRight();
}

inline int64_t verticalMargins(const UIWidget& widget)
{
    return int64_t{widget.getMarginTop()} + widget.getMarginBottom();
}

// Sized by its content: auto or fit-content.
inline bool isContentSized(CssLength::Unit unit)
{
    return unit == CssLength::Auto || unit == CssLength::FitContent;
}

// Sized by the table: auto, fit-content or a percentage.
inline bool isTableSized(CssLength::Unit unit)
{
    return isContentSized(unit) || unit == CssLength::Percent;
}

inline bool isRowGroup(DisplayType display)
{
    return display == DisplayTableRowGroup || display == DisplayTableHeaderGroup || display == DisplayTableFooterGroup;
}

inline bool isTablePart(DisplayType display)
{
    return display >= DisplayTableRowGroup && display <= DisplayTableCaption;
}

// round(total × percent / 100), half away from zero.
inline int64_t percentOf(int64_t total, int64_t percent)
{
    const int64_t product = total * percent;
    return product >= 0 ? (product + 50) / 100 : -((50 - product) / 100);
}

// Resizes the widget and resolves its CSS width to the width it took.
inline void resizeWidth(UIWidget& widget, int64_t width)
{
    widget.setPixelWidth(clampToInt32(width));
    widget.setCssSizeState(true, widget.getCssWidth().unit, widget.getWidth(), HtmlCssSize::currentPass(), false);
}

inline void resizeHeight(UIWidget& widget, int64_t height)
{
    widget.setPixelHeight(clampToInt32(height));
    widget.setCssSizeState(false, widget.getCssHeight().unit, widget.getHeight(), HtmlCssSize::currentPass(), false);
}

}
