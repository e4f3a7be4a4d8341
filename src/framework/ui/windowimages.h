#pragma once

#include <framework/core/point.h>
#include <framework/graphics/image/declarations.h>

#include <string>

class PlatformWindow;

// The window's pictures from image files. The window takes pixels only (it
// sits below the images); these read and decode the files for it on the
// calling thread, so that a name relative to the running script means the
// script's folder, and hand the pixels over.
class WindowImages
{
public:
    // The largest cursors that cursor themes ship; every frame of a larger
    // one would go to the window system as it is.
    static constexpr int kMaxCursorExtent = 256;

    explicit WindowImages(PlatformWindow& window) : m_window(window) {}

    // The window's small and big icon; the image must have 4 channels.
    void setIcon(const std::string& file);
    // A new cursor id, or -1 (logged) when the file yields no cursor.
    int loadMouseCursor(const std::string& file, const Point& hotSpot);
    // The decoded image, or null (logged), for cursors to be made from.
    ImagePtr loadCursorImage(const std::string& file);
    // The image's animation frames with their delays, or the image itself
    // as the one frame; -1 (logged) for an image of other than 4 channels
    // or larger than the largest cursor.
    int createMouseCursor(const ImagePtr& image, const Point& hotSpot);

private:
    PlatformWindow& m_window;
};
