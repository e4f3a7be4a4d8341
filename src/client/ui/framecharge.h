#pragma once

#include <framework/core/color.h>
#include <framework/core/rect.h>

// The frame charge look of a progress rectangle, into the current draw pool:
// a cover in the widget's colour that a diagonal line reveals from the top
// left to the bottom right, a golden border that charges clockwise from the
// top-left corner, a glowing head on the diagonal with its trail, and after
// completion a flash of twelve sparks drifting outwards as they fade.
struct FrameCharge
{
    Rect area;
    float percent = 0.0f;
    Color cover;
    // The border, head and flash alone.
    bool frameOnly = false;
    // Milliseconds left of the completion flash, which then is all that is
    // drawn; 0 or less for none.
    float flashLeft = 0.0f;

    void draw() const;

private:
    void drawCover(float fraction) const;
    void drawBorder(float percentDone) const;
    void drawHead(float fraction) const;
    void drawFlash() const;
};
