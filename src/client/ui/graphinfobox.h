#pragma once

#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <vector>

// The hover info of one graph: the vertical line through the hovered sample,
// the two markers on it, and beside the line the box with a swatch of the
// line's colour and the text. The box is placed right of the line on the
// content's left half and left of it on the right half; separate() then
// pushes the boxes of several graphs apart.
struct GraphInfoBox
{
    // Around the sample's point (x, y), for a text of that size.
    void place(const PointF& sample, const Size& textSize, const Rect& content);
    // The box moved to this rectangle, the text and the swatch centred in it
    // vertically again.
    void moveBoxTo(const Rect& rect);

    // Each box in order, from where place() put it, is moved clear of the
    // boxes placed before it and into the content rectangle: up above one
    // it meets, down to the content's top, below one it still meets, and up
    // to the content's bottom. A single box is not moved at all.
    static void separate(const std::vector<GraphInfoBox*>& boxes, const Rect& content);

    Point lineTop;
    Point lineBottom;
    // The box as place() put it, before separate().
    Rect savedBox{0, 0, 0, 0};
    Rect textRect{0, 0, 0, 0};
    Rect box{0, 0, 0, 0};
    Rect swatch{0, 0, 10, 10};
    Rect innerMarker{0, 0, 5, 5};
    Rect outerMarker{0, 0, 7, 7};
};
