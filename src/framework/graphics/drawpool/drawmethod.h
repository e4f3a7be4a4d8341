#pragma once

#include <framework/core/point.h>
#include <framework/core/rect.h>

#include <cstdint>

enum class DrawMethodType : int32_t {
    Rect = 0,
    Triangle = 1,
    RepeatedRect = 2,
    BoundingRect = 3,
    UpsideDownRect = 4,
};

// The geometry of one draw as its caller describes it; the pool turns it into
// vertices and keeps nothing of it.
struct DrawMethod
{
    DrawMethodType type = DrawMethodType::Rect;
    // In target pixels, inclusive corners.
    Rect dest;
    // In texture pixels; invalid for a draw without texture coordinates.
    Rect src;
    // The corners of a triangle.
    Point a;
    Point b;
    Point c;
    // The inner line width of a bounding rect.
    uint16_t intValue = 0;
};
