#pragma once

// The size and offsets of an absolutely positioned HTML widget, from its
// containing block (the nearest positioned ancestor): the CSS top, right,
// bottom and left offsets (pixels, or percent of the block), an auto size
// from content or from the two offsets that hold it, the minimum and maximum
// sizes, and the offsets written into the widget's margins, which the
// placement anchors to its parent's edges.
//
// The margins its style gave it are kept apart from the offsets written over
// them (OffsetMargins), so that laying it out again gives the same rect and
// margins. Part of the box layout.

#include <framework/ui/declarations.h>

#include <framework/core/const.h>

class HtmlBoxLayout;
struct CssLength;

class HtmlAbsoluteBox
{
public:
    explicit HtmlAbsoluteBox(HtmlBoxLayout& layout) : m_layout(layout) {}

    // The nearest ancestor that is positioned (not static); null when every
    // ancestor is static.
    static UIWidgetPtr positionedAncestor(const UIWidget& widget);

    // False, with nothing changed, when the widget has no containing block.
    bool layout(UIWidget& widget);

private:
    // One axis of the box: the block's extents, the offsets on its two sides
    // and whether each is set.
    struct Axis
    {
        bool horizontal = true;
        int blockExtent = 0;
        int paddingBoxExtent = 0;
        int reference = 0;
        int paddingStart = 0;
        int start = 0;
        int end = 0;
        bool startSet = false;
        bool endSet = false;
        int margins = 0;
    };
    // The widget's content extent, measured once a layout, on first need.
    struct Content
    {
        bool measured = false;
        int width = 0;
        int height = 0;
    };
    void resolveAxis(UIWidget& widget, Axis& axis, Content& content);
    int contentExtent(UIWidget& widget, bool horizontal, Content& content);
    static int offsetValue(const CssLength& offset, int reference, int unset);

    HtmlBoxLayout& m_layout;
};
