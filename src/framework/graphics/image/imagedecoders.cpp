// JPEG and GIF images, decoded by stb_image.
#include "image.h"

#include <framework/core/logger.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <limits>
#include <memory>

#include <stb_image.h>

namespace {

// Asked of stb_image in each decode, so the pixels come back as RGBA whatever channels the file
// has.
constexpr int kRgbaChannels = 4;
// GIF delays this short are taken for "as fast as possible", which viewers
// show at 10 frames a second.
constexpr int kShortestGifDelay = 10;
constexpr uint16_t kDefaultGifDelay = 100;

// stb_image allocates its results itself, so they have to go back through its own free function,
// not delete.
struct StbFree
{
    void operator()(void* memory) const { stbi_image_free(memory); }
};

template<typename T>
using StbBuffer = std::unique_ptr<T, StbFree>;

// The image size stb_image reads from the header, when it is one the
// program accepts.
std::optional<Size> acceptedSize(const uint8_t* bytes, size_t length)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    // Reads the header alone, so an oversized image is refused before its pixels are allocated.
    // The product is taken in 64 bits because 65535 x 65535 does not fit an int. The cast of
    // length relies on the signature checks, which cap it at INT_MAX.
    if (!stbi_info_from_memory(bytes, static_cast<int>(length), &width, &height, &channels) || width <= 0 || height <= 0 ||
        static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > Image::kMaxDecodedPixels)
        return std::nullopt;
    return Size(width, height);
}

// stb_image's reason for its last failure, on this thread.
const char* stbFailure()
{
    const char* reason = stbi_failure_reason();
    return reason ? reason : "unknown error";
}

// Delays are in milliseconds. A missing list counts as 0, so it gives 100, as does a delay of 10;
// 20 stays 20, and 70000 is capped at 65535 instead of wrapping.
uint16_t gifDelay(const int* delays, int frame)
{
    const int delay = delays ? delays[frame] : 0;
    if (delay <= kShortestGifDelay)
        return kDefaultGifDelay;
    return static_cast<uint16_t>(std::min<int>(delay, std::numeric_limits<uint16_t>::max()));
}

// The still-image call of stb_image decodes just the first picture of a GIF, so the cost does not
// grow with the number of frames.
ImagePtr firstGifFrame(const uint8_t* bytes, size_t length, std::string_view sourceName)
{
    int width = 0;
    int height = 0;
    int channels = 0;
    const StbBuffer<stbi_uc> pixels(stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channels, kRgbaChannels));
    if (!pixels) {
        g_logger.error("Unable to decode GIF '{}': {}", sourceName, stbFailure());
        return nullptr;
    }
    // The image copies the pixels, so the stb_image buffer can be freed on return.
    return std::make_shared<Image>(Size(width, height), kRgbaChannels, pixels.get());
}

}

bool Image::isJpegData(const uint8_t* bytes, size_t length)
{
    // The length is tested before the bytes are read. Its upper bound is there because stb_image
    // takes lengths as int.
    return bytes && length >= 3 && length <= INT_MAX && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

bool Image::isGifData(const uint8_t* bytes, size_t length)
{
    return bytes && length >= 6 && length <= INT_MAX && (std::memcmp(bytes, "GIF87a", 6) == 0 || std::memcmp(bytes, "GIF89a", 6) == 0);
}

ImagePtr Image::loadJpeg(const uint8_t* bytes, size_t length, std::string_view sourceName)
{
    // Returns without a log line: other data is no error here, and the caller may try another
    // format.
    if (!isJpegData(bytes, length))
        return nullptr;
    if (!acceptedSize(bytes, length)) {
        g_logger.error("Unable to decode JPEG '{}': no valid size of at most {} pixels", sourceName, kMaxDecodedPixels);
        return nullptr;
    }
    int width = 0;
    int height = 0;
    int channels = 0;
    const StbBuffer<stbi_uc> pixels(stbi_load_from_memory(bytes, static_cast<int>(length), &width, &height, &channels, kRgbaChannels));
    if (!pixels) {
        g_logger.error("Unable to decode JPEG '{}': {}", sourceName, stbFailure());
        return nullptr;
    }
    return std::make_shared<Image>(Size(width, height), kRgbaChannels, pixels.get());
}

ImagePtr Image::loadGif(const uint8_t* bytes, size_t length, std::string_view sourceName)
{
    if (!isGifData(bytes, length))
        return nullptr;
    const std::optional<Size> size = acceptedSize(bytes, length);
    if (!size) {
        g_logger.error("Unable to decode GIF '{}': no valid size of at most {} pixels", sourceName, kMaxDecodedPixels);
        return nullptr;
    }
    // Counting the frames first lets the limits be applied before the full decode, which holds all
    // frames in memory at once.
    const std::optional<GifLayout> layout = scanGif(bytes, length);
    if (!layout || layout->frameCount == 0) {
        g_logger.error("Unable to decode GIF '{}': broken block structure", sourceName);
        return nullptr;
    }
    // At 1024x1024, 16 frames are exactly 16777216 pixels and pass; a 17th leaves the first frame
    // alone. The area was already bounded by acceptedSize.
    if (layout->frameCount > kMaxGifFrames || static_cast<uint64_t>(size->area()) * layout->frameCount > kMaxDecodedPixels) {
        g_logger.warning(
            "GIF animation too large ({}x{}, {} frames); only the first frame is shown.", size->width, size->height, layout->frameCount);
        return firstGifFrame(bytes, length, sourceName);
    }

    int* rawDelays = nullptr;
    int width = 0;
    int height = 0;
    int frames = 0;
    int channels = 0;
    const StbBuffer<stbi_uc> pixels(
        stbi_load_gif_from_memory(bytes, static_cast<int>(length), &rawDelays, &width, &height, &frames, &channels, kRgbaChannels));
    // Owned before the result is tested, so the delays are freed on the failure path too.
    const StbBuffer<int> delays(rawDelays);
    if (!pixels || frames < 1) {
        g_logger.error("Unable to decode GIF '{}': {}", sourceName, stbFailure());
        return nullptr;
    }

    const Size frameSize(width, height);
    // The frames lie one after another in a single buffer; frame n starts n * frameBytes in.
    const size_t frameBytes = static_cast<size_t>(frameSize.area()) * kRgbaChannels;
    auto image = std::make_shared<Image>(frameSize, kRgbaChannels, pixels.get());
    // A GIF with one frame gets no frame list and so does not count as animated.
    if (frames >= 2) {
        for (int frame = 0; frame < frames; ++frame)
            image->addFrame(
                std::make_shared<Image>(frameSize, kRgbaChannels, pixels.get() + frame * frameBytes), gifDelay(delays.get(), frame));
        // The decode call does not report the loop count, so it comes from the block scan, which
        // gives 1 play when the file names none.
        image->setLoopCount(layout->loopCount);
    }
    return image;
}
