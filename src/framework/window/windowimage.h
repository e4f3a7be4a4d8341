#pragma once

#include <framework/core/size.h>

#include <cstdint>
#include <vector>

// A picture as the window system takes it: 4 bytes a pixel (red, green, blue,
// alpha), rows from the top. The window sits below the image files; the
// layers above read and decode them and hand the window their pixels.
struct WindowImage
{
    Size size;
    std::vector<uint8_t> pixels;

    bool holdsItsSize() const
    {
        return !size.isEmpty() && pixels.size() == static_cast<size_t>(size.width) * static_cast<size_t>(size.height) * 4;
    }
};

// One picture of an animated mouse cursor, shown for its duration in
// milliseconds; a cursor of one frame ignores it.
struct CursorFrame
{
    WindowImage image;
    int duration = 0;
};
