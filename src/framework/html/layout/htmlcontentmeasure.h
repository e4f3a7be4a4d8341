#pragma once

// The content extent of an HTML widget: its children laid in lines (inline
// children side by side, wrapping at the available width; block children
// each on a line of their own; flex items along their axis with the gaps),
// each child measured from its own content only when its size is missing or
// pending. Part of the box layout, whose layout of text nodes it runs.

#include <framework/ui/declarations.h>

class HtmlBoxLayout;

class HtmlContentMeasure
{
public:
    explicit HtmlContentMeasure(HtmlBoxLayout& layout) : m_layout(layout) {}

    // Adds the widget's widest line and its total height to the two
    // accumulators; an available width of -1 is derived from the widget.
    // Resizes the widget itself where its own width or height is pending,
    // unless told not to.
    void measure(UIWidget& widget, int& widest, int& total, int available, bool resizeSelf = true);

private:
    struct ChildSize
    {
        int width = 0;
        int height = 0;
    };
    ChildSize sizeOf(UIWidget& child, bool parentFitsContent);
    ChildSize measureChild(UIWidget& child);

    HtmlBoxLayout& m_layout;
};
