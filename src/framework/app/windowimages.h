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
    explicit WindowImages(PlatformWindow& window) : m_window(window) {}

    // The window's small and big icon; the image must have 4 channels.
    void setIcon(const std::string& file);
    // A new cursor id, or -1 (logged) when the file yields no cursor.
    int loadMouseCursor(const std::string& file, const Point& hotSpot);
    // The image's animation frames with their delays, or the image itself
    // as the one frame.
    int createMouseCursor(const ImagePtr& image, const Point& hotSpot);

private:
    PlatformWindow& m_window;
};
