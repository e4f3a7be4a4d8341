/*
 * Builds images from file bytes or ready pixels and changes their pixels in place. Loading goes
 * from a name to a path to the bytes; the PNG reader looks at these first, and the JPEG and GIF
 * decoders get them only when the PNG signature is missing. Transparency flags are set last, once
 * pixels and frames are in place. The pixel operations change the image's own buffer, not its
 * animation frames, and count on it holding width * height * 4 bytes, which the constructors
 * establish for 4-byte pixels.
 */
#include "image.h"

#include "apngdecoder.h"
#include "pngencoder.h"

#include <framework/core/color.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/filestream.h>
#include <framework/resources/resourcemanager.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <limits>
#include <sstream>

namespace {

constexpr int kRgbaBytes = 4;
// Pixels this faint do not count when a mipmap level averages them.
constexpr uint8_t kMipmapAlphaFloor = 15;

// Clamps each side by itself: -2 x -3 would otherwise multiply to a positive 6 pixels.
Size nonNegative(const Size& size)
{
    return {std::max(size.width, 0), std::max(size.height, 0)};
}

// An image of the decoded file: its first frame, and every frame with its
// delay when it is an animation.
ImagePtr imageFromApng(ApngData& data)
{
    const Size size(static_cast<int>(data.width), static_cast<int>(data.height));
    // With firstFrame 1 and lastFrame 4, frame 0 lies outside the animation, which starts at index
    // 1 and has 3 frames. An empty range falls back to frame 0.
    const uint32_t first = data.firstFrame < data.lastFrame ? data.firstFrame : 0;
    const uint32_t announced = data.lastFrame > data.firstFrame ? data.lastFrame - data.firstFrame : 0;
    // The smallest count wins, so the loop below stays within the frames held.
    const size_t frames = std::min<size_t>({announced, data.frameCount, data.frames.size() - first});

    if (frames < 2 || data.delays.empty())
        return std::make_shared<Image>(size, std::move(data.frames[first]));

    // Copied, not moved: the loop below gives this same buffer to the first animation frame.
    auto image = std::make_shared<Image>(size, kRgbaBytes, data.frames[first].data());
    for (size_t i = 0; i < frames; ++i)
        image->addFrame(std::make_shared<Image>(size, std::move(data.frames[first + i])), data.delays[i]);
    // Capped because 65536 plays would wrap to 0, which means forever.
    image->setLoopCount(static_cast<uint16_t>(std::min<uint32_t>(data.playCount, std::numeric_limits<uint16_t>::max())));
    return image;
}

}

// m_pixels is declared before m_size and so initialised first; its length has to come from the
// parameter, not from m_size.
Image::Image(const Size& size, int bytesPerPixel, const uint8_t* pixels)
    : m_pixels(static_cast<size_t>(nonNegative(size).area()) * static_cast<size_t>(std::max(bytesPerPixel, 0))), m_size(nonNegative(size)),
      m_bpp(bytesPerPixel)
{
    if (pixels)
        std::memcpy(m_pixels.data(), pixels, m_pixels.size());
}

Image::Image(const Size& size, std::vector<uint8_t>&& pixels) : m_pixels(std::move(pixels)), m_size(nonNegative(size)), m_bpp(kRgbaBytes)
{
    // Fits the buffer to the size: missing bytes become zero, surplus ones are dropped.
    m_pixels.resize(getPixelCount() * kRgbaBytes);
}

ImagePtr Image::load(const std::string& file)
{
    // Resolved before the try block, so that the error line can name the path.
    const std::string path = g_resources.guessFilePath(file, "png");
    try {
        return loadFromFile(path);
    } catch (const std::exception& error) {
        g_logger.error("Unable to load image '{}': {}", path, error.what());
        return nullptr;
    }
}

// Exceptions from reading pass to the caller; a failed decode gives null instead.
ImagePtr Image::loadFromFile(const std::string& path)
{
    const std::string contents = g_resources.readFileContents(path);
    return loadFromMemory(reinterpret_cast<const uint8_t*>(contents.data()), contents.size(), path);
}

ImagePtr Image::loadFromMemory(const uint8_t* bytes, size_t length, std::string_view sourceName)
{
    // A null pointer becomes an empty range, whatever length came with it.
    if (!bytes)
        length = 0;
    ImagePtr image;
    ApngData decoded;
    switch (loadApng(std::span(bytes, length), decoded, sourceName)) {
    case ApngStatus::Decoded: image = imageFromApng(decoded); break;
    // The PNG signature was there, so no other format is tried.
    case ApngStatus::Broken: return nullptr;
    case ApngStatus::NotPng:
        if (isJpegData(bytes, length)) {
            image = loadJpeg(bytes, length, sourceName);
        } else if (isGifData(bytes, length)) {
            image = loadGif(bytes, length, sourceName);
        } else {
            g_logger.error("Unable to load image '{}': not a PNG, JPEG or GIF file", sourceName);
        }
        break;
    }
    if (!image)
        return nullptr;
    image->findTransparency();
    // Each frame is an image with a flag of its own; the outer image's flag speaks for the first
    // frame alone.
    for (const Frame& frame : image->m_frames)
        frame.image->findTransparency();
    return image;
}

void Image::findTransparency()
{
    m_transparent = false;
    if (!isRgba())
        return;
    // Alpha is the fourth byte of a pixel, hence the start at 3; one value below 255 settles the
    // answer.
    for (size_t alpha = 3; alpha < m_pixels.size(); alpha += kRgbaBytes) {
        if (m_pixels[alpha] != 255) {
            m_transparent = true;
            return;
        }
    }
}

void Image::savePNG(const std::string& fileName) const
{
    // Encoded first, so that a failure leaves no empty file behind.
    std::ostringstream encoded;
    if (!isRgba() || !savePng(encoded, static_cast<uint32_t>(m_size.width), static_cast<uint32_t>(m_size.height), m_bpp, m_pixels.data()))
        throw stdext::exception("failed to encode image '{}' as PNG", fileName);
    const std::string bytes = std::move(encoded).str();

    const FileStreamPtr file = g_resources.createFile(fileName);
    file->cache();
    file->write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    file->flush();
    file->close();
}

void Image::overwriteMask(const Color& maskColor)
{
    if (!isRgba())
        return;
    // Alpha takes part in the comparison: a pixel with the mask's red, green and blue but another
    // alpha does not match.
    const uint8_t mask[kRgbaBytes] = {maskColor.r(), maskColor.g(), maskColor.b(), maskColor.a()};
    for (size_t i = 0; i < m_pixels.size(); i += kRgbaBytes) {
        const uint8_t value = std::memcmp(&m_pixels[i], mask, kRgbaBytes) == 0 ? 255 : 0;
        std::memset(&m_pixels[i], value, kRgbaBytes);
    }
}

void Image::blit(const Point& dest, const Image& other)
{
    if (!isRgba() || !other.isRgba())
        return;
    // The part of other that lands inside this image, in other's coordinates.
    const int64_t left = std::max<int64_t>(0, -int64_t{dest.x});
    const int64_t top = std::max<int64_t>(0, -int64_t{dest.y});
    // With dest.x -3, this image 5 wide and the other 10, left is 3 and right is min(10, 5 + 3) =
    // 8: columns 3 to 7 land on 0 to 4. The 64-bit sums keep extreme offsets from overflowing.
    const int64_t right = std::min<int64_t>(other.m_size.width, int64_t{m_size.width} - dest.x);
    const int64_t bottom = std::min<int64_t>(other.m_size.height, int64_t{m_size.height} - dest.y);
    for (int64_t y = top; y < bottom; ++y) {
        const uint8_t* source = &other.m_pixels[static_cast<size_t>(y * other.m_size.width + left) * kRgbaBytes];
        uint8_t* target = &m_pixels[static_cast<size_t>((y + dest.y) * m_size.width + left + dest.x) * kRgbaBytes];
        for (int64_t x = left; x < right; ++x, source += kRgbaBytes, target += kRgbaBytes) {
            if (source[3] != 0)
                std::memcpy(target, source, kRgbaBytes);
        }
    }
}

void Image::flipVertically()
{
    const size_t rowBytes = static_cast<size_t>(m_size.width) * static_cast<size_t>(std::max(m_bpp, 0));
    // Half the height is enough, as each pass swaps two rows. With 5 rows, 0 and 4 then 1 and 3
    // trade places, and row 2 stays.
    for (int row = 0; row < m_size.height / 2; ++row) {
        auto upper = m_pixels.begin() + static_cast<ptrdiff_t>(row * rowBytes);
        auto lower = m_pixels.begin() + static_cast<ptrdiff_t>((m_size.height - 1 - row) * rowBytes);
        std::swap_ranges(upper, upper + static_cast<ptrdiff_t>(rowBytes), lower);
    }
}

bool Image::nextMipmap()
{
    if (!isRgba() || m_pixels.empty() || (m_size.width == 1 && m_size.height == 1))
        return false;

    // Odd sizes round down, so 5x3 becomes 2x1 and the last column and row are not sampled. A side
    // of 1 stays 1.
    const Size halved(std::max(m_size.width / 2, 1), std::max(m_size.height / 2, 1));
    std::vector<uint8_t> pixels(static_cast<size_t>(halved.area()) * kRgbaBytes, 255);
    // An image one pixel thin halves to opaque white.
    if (m_size.width >= 2 && m_size.height >= 2) {
        uint8_t* target = pixels.data();
        for (int y = 0; y < halved.height; ++y) {
            for (int x = 0; x < halved.width; ++x, target += kRgbaBytes) {
                const uint8_t* quad[4] = {
                    pixelAt(2 * x, 2 * y), pixelAt(2 * x + 1, 2 * y), pixelAt(2 * x, 2 * y + 1), pixelAt(2 * x + 1, 2 * y + 1)};
                int colors[3] = {};
                int alphaSum = 0;
                int counted = 0;
                for (const uint8_t* source : quad) {
                    // A skipped pixel adds neither colour nor alpha, which keeps the hidden colour
                    // of transparent pixels from tinting the edges.
                    if (source[3] <= kMipmapAlphaFloor)
                        continue;
                    for (int channel = 0; channel < 3; ++channel)
                        colors[channel] += source[channel];
                    alphaSum += source[3];
                    ++counted;
                }
                for (int channel = 0; channel < 3; ++channel)
                    target[channel] = static_cast<uint8_t>(counted ? colors[channel] / counted : 0);
                // Colour is averaged over the counted pixels but alpha over all four. One pixel
                // with red 200 and alpha 255 beside three clear ones gives red 200, alpha 63.
                target[3] = static_cast<uint8_t>(alphaSum / 4);
            }
        }
    }
    // Replaced only now, since pixelAt reads the old buffer using the old width.
    m_pixels = std::move(pixels);
    m_size = halved;
    return true;
}
