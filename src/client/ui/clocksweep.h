#pragma once

#include <framework/core/color.h>
#include <framework/core/rect.h>

// Covers the area in the colour except the wedge swept clockwise from twelve
// o'clock to the hand at the percentage, in up to five triangles from the
// centre into the current draw pool: one per eighth of the turn that the
// hand has not passed, the one it is in cut at the hand.
void drawClockSweep(const Rect& area, float percent, const Color& color);
