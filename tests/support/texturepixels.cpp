/*
 * Turns colour lists into RGBA images and reads frame buffers back as colour lists.
 */
#include "texturepixels.h"

#include "glcontextfixture.h"

#include <framework/graphics/gl/framebuffer.h>
#include <framework/graphics/image/image.h>

#include <GLES2/gl2.h>

#include <memory>

ImagePtr imageOf(const Size& size, const std::vector<Color>& pixels)
{
    auto image = std::make_shared<Image>(size);
    uint8_t* bytes = image->getPixelData();
    // Pixel i fills bytes 4i to 4i + 3, so pixel 2 goes to bytes 8 to 11. Colours beyond the
    // image's size are ignored.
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
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.getGlName());
    std::vector<Color> pixels = readBoundPixels(frameBuffer.getSize());
    // Undoes the direct bind above, which the FrameBuffer class knows nothing of.
    glBindFramebuffer(GL_FRAMEBUFFER, FrameBuffer::getBoundName());
    return pixels;
}
