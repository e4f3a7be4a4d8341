#include "texturepixels.h"

#include <framework/graphics/framebuffer.h>
#include <framework/graphics/image.h>

#include <GLES2/gl2.h>

#include <memory>

ImagePtr imageOf(const Size& size, const std::vector<Color>& pixels)
{
    auto image = std::make_shared<Image>(size);
    uint8_t* bytes = image->getPixelData();
    for (size_t i = 0; i < pixels.size() && i < image->getPixelCount(); ++i) {
        const Color& pixel = pixels[i];
        bytes[i * 4] = pixel.r();
        bytes[i * 4 + 1] = pixel.g();
        bytes[i * 4 + 2] = pixel.b();
        bytes[i * 4 + 3] = pixel.a();
    }
    return image;
}

std::vector<Color> readFrameBuffer(const FrameBuffer& frameBuffer)
{
    const Size size = frameBuffer.getSize();
    const size_t width = static_cast<size_t>(size.width);
    const size_t height = static_cast<size_t>(size.height);
    std::vector<uint8_t> bytes(width * height * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.getGlName());
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.width, size.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    glBindFramebuffer(GL_FRAMEBUFFER, FrameBuffer::getBoundName());

    std::vector<Color> pixels;
    pixels.reserve(width * height);
    // GL keeps the bottom row first.
    for (size_t row = height; row-- > 0;) {
        const uint8_t* pixel = bytes.data() + row * width * 4;
        for (size_t column = 0; column < width; ++column, pixel += 4)
            pixels.emplace_back(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    return pixels;
}
