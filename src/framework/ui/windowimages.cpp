/*
 * Loads image files, checks their channels and, for cursors, their size, and passes the pixels to
 * the platform window. A cursor goes through loadCursorImage and then createMouseCursor, which can
 * also be called alone with an image decoded earlier. Failures are logged and leave the window
 * uncalled.
 */
#include "windowimages.h"

#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>
#include <framework/window/platformwindow.h>
#include <framework/window/windowimage.h>

#include <fmt/format.h>

#include <vector>

namespace {

constexpr int kRgbaBytes = 4;

WindowImage pixelsOf(const Image& image)
{
    return {image.getSize(), image.getPixels()};
}

// Logged when it does not.
bool isCursorSized(const Image& image)
{
    const Size size = image.getSize();
    // The limit is inclusive and holds for each side: 256x256 passes, 257x16 does not.
    if (size.width <= WindowImages::kMaxCursorExtent && size.height <= WindowImages::kMaxCursorExtent)
        return true;
    g_logger.error("the cursor image is {}x{} pixels, more than {} a side", size.width, size.height, WindowImages::kMaxCursorExtent);
    return false;
}

}

void WindowImages::setIcon(const std::string& file)
{
    const ImagePtr image = Image::load(file);
    if (!image) {
        g_logger.logFunc(Fw::LogError, fmt::format("unable to load icon file {}", file), __PRETTY_FUNCTION__);
        return;
    }
    if (image->getBpp() != kRgbaBytes) {
        g_logger.error("the app icon must have 4 channels");
        return;
    }
    m_window.setIcon(pixelsOf(*image));
}

int WindowImages::loadMouseCursor(const std::string& file, const Point& hotSpot)
{
    const ImagePtr image = loadCursorImage(file);
    // A failed load is already logged, so returning here avoids a second, misleading message about
    // channels from createMouseCursor.
    return image ? createMouseCursor(image, hotSpot) : -1;
}

ImagePtr WindowImages::loadCursorImage(const std::string& file)
{
    ImagePtr image = Image::load(file);
    if (!image)
        g_logger.logFunc(Fw::LogError, fmt::format("unable to load cursor image file {}", file), __PRETTY_FUNCTION__);
    return image;
}

int WindowImages::createMouseCursor(const ImagePtr& image, const Point& hotSpot)
{
    if (!image || image->getBpp() != kRgbaBytes) {
        g_logger.error("the cursor image must have 4 channels");
        return -1;
    }
    if (!isCursorSized(*image))
        return -1;
    std::vector<CursorFrame> frames;
    // A still image becomes a single frame with delay 0, as it has nothing to advance to.
    if (!image->isAnimated())
        frames.push_back({pixelsOf(*image), 0});
    for (const Image::Frame& frame : image->getFrames()) {
        // Every frame is an image of its own and gets the same checks. One bad frame rejects the
        // whole cursor, and the window sees nothing until all have passed.
        if (!frame.image || frame.image->getBpp() != kRgbaBytes) {
            g_logger.error("the cursor image must have 4 channels");
            return -1;
        }
        if (!isCursorSized(*frame.image))
            return -1;
        frames.push_back({pixelsOf(*frame.image), frame.delay});
    }
    return m_window.createMouseCursor(frames, hotSpot);
}
