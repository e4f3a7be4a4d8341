/*
 * Converts an image to four bytes per pixel, refusing one whose buffer is too short for its pixel
 * count.
 */
#include "vulkanimagepixels.h"

#include <framework/graphics/image/image.h>

std::optional<std::vector<uint8_t>> rgbaPixelsOf(const Image& image)
{
    const size_t pixels = image.getPixelCount();
    const std::vector<uint8_t>& bytes = image.getPixels();
    if (image.getBpp() == 4 && bytes.size() >= pixels * 4)
        return std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(pixels * 4));
    if (image.getBpp() != 3 || bytes.size() < pixels * 3)
        return std::nullopt;
    // Two pixels grow from 6 bytes to 8: pixel 1 is read from bytes 3 to 5 and written to 4 to 6,
    // with 255 in byte 7.
    std::vector<uint8_t> rgba(pixels * 4);
    for (size_t pixel = 0; pixel < pixels; ++pixel) {
        rgba[pixel * 4] = bytes[pixel * 3];
        rgba[pixel * 4 + 1] = bytes[pixel * 3 + 1];
        rgba[pixel * 4 + 2] = bytes[pixel * 3 + 2];
        rgba[pixel * 4 + 3] = 255;
    }
    return rgba;
}
