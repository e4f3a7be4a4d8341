#pragma once

#include <framework/core/color.h>
#include <framework/core/point.h>

#include <vector>

class DrawPool;

// A line strip through the points' pixels, the last one included, recorded into the pool as an
// action that runs at replay on the main thread with the pool's state of the
// moment (transform, clip, opacity). The action owns its copy of the points,
// and the strip enters the frame's hash, so that a pool that skips unchanged
// frames sees a line that moved.
void recordLineStrip(DrawPool& pool, std::vector<Point> points, const Color& color, int width);
