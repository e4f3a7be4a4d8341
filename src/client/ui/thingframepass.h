#pragma once

#include <framework/core/point.h>
#include <framework/core/rect.h>

#include <cstdint>

class DrawPool;

// The pass in which a widget that shows one thing draws it: a square frame
// buffer whose side M is the larger of the drawn sprite size S and the
// thing's exact size, released into the widget's padding rectangle. A large
// widget thus scales one small picture instead of drawing the sprites at
// its own size.
//
// NOTE: every pass opened must be released once. A draw that throws in
// between ends the whole recording, which the pool then drops.
class ThingFramePass
{
public:
    // Opens the pass on the pool. The displacement is the thing type's in
    // drawn pixels (sprite scale applied, as ThingType::getDisplacement).
    ThingFramePass(DrawPool& pool, int exactSize, const Point& displacement);
    ThingFramePass(const ThingFramePass&) = delete;
    ThingFramePass& operator=(const ThingFramePass&) = delete;

    // Where the thing is drawn inside the square: the cell of its
    // bottom-right sprite, which the types draw up and left from, moved by
    // the displacement their drawing takes off again.
    const Point& getDrawPoint() const { return m_drawPoint; }
    int getSide() const { return m_side; }

    // Flip 1 mirrors the square left to right, 2 upside down; any other
    // value draws it as it is.
    void release(const Rect& dest, uint8_t flip = 0);

private:
    DrawPool& m_pool;
    int m_side;
    Point m_drawPoint;
};
