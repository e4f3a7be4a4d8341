// The block structure of a GIF file, read without decoding it: how many
// images it holds and how often the animation plays.
#include "image.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace {

constexpr size_t kScreenDescriptorEnd = 13;
constexpr size_t kImageDescriptorLength = 10;
constexpr uint8_t kTrailer = 0x3B;
constexpr uint8_t kExtension = 0x21;
constexpr uint8_t kImageDescriptor = 0x2C;
constexpr uint8_t kApplicationLabel = 0xFF;
constexpr uint8_t kColorTableFlag = 0x80;

size_t colorTableBytes(uint8_t packedFields)
{
    return packedFields & kColorTableFlag ? 3u << ((packedFields & 7) + 1) : 0;
}

// Where the sub-blocks starting at offset end (past their terminating zero),
// and whether that zero was there: data that simply stops ends the scan. A
// block longer than the data is broken.
struct SubBlockEnd
{
    size_t offset;
    bool terminated;
};

std::optional<SubBlockEnd> skipSubBlocks(const uint8_t* bytes, size_t length, size_t offset)
{
    while (offset < length) {
        const size_t blockLength = bytes[offset++];
        if (blockLength == 0)
            return SubBlockEnd{offset, true};
        if (blockLength > length - offset)
            return std::nullopt;
        offset += blockLength;
    }
    return SubBlockEnd{offset, false};
}

// The loop count of a NETSCAPE2.0 or ANIMEXTS1.0 application extension at
// offset: 0 plays forever, n repeats play n + 1 times.
std::optional<uint16_t> loopExtension(const uint8_t* bytes, size_t length, size_t offset)
{
    const size_t remaining = length - offset;
    if (remaining < 14 || bytes[offset + 2] != 11)
        return std::nullopt;
    const uint8_t* name = bytes + offset + 3;
    if (std::memcmp(name, "NETSCAPE2.0", 11) != 0 && std::memcmp(name, "ANIMEXTS1.0", 11) != 0)
        return std::nullopt;
    if (remaining < 18 || bytes[offset + 14] != 3 || bytes[offset + 15] != 1)
        return std::nullopt;
    const uint32_t repeats = bytes[offset + 16] | bytes[offset + 17] << 8;
    if (repeats == 0)
        return 0;
    return static_cast<uint16_t>(std::min<uint32_t>(repeats + 1, std::numeric_limits<uint16_t>::max()));
}

}

std::optional<Image::GifLayout> Image::scanGif(const uint8_t* bytes, size_t length)
{
    if (!bytes || length < kScreenDescriptorEnd)
        return std::nullopt;
    GifLayout layout{0, 1};
    size_t offset = kScreenDescriptorEnd + colorTableBytes(bytes[10]);
    while (offset < length) {
        const uint8_t introducer = bytes[offset];
        if (introducer == kTrailer)
            return layout;

        std::optional<SubBlockEnd> end;
        if (introducer == kExtension) {
            if (length - offset < 2)
                return std::nullopt;
            if (bytes[offset + 1] == kApplicationLabel) {
                if (const std::optional<uint16_t> loops = loopExtension(bytes, length, offset))
                    layout.loopCount = *loops;
            }
            end = skipSubBlocks(bytes, length, offset + 2);
        } else if (introducer == kImageDescriptor) {
            if (length - offset < kImageDescriptorLength)
                return std::nullopt;
            const size_t dataStart = offset + kImageDescriptorLength + colorTableBytes(bytes[offset + 9]) + 1;
            if (dataStart > length)
                return std::nullopt;
            end = skipSubBlocks(bytes, length, dataStart);
            if (end && end->terminated)
                ++layout.frameCount;
        } else {
            return std::nullopt;
        }
        if (!end)
            return std::nullopt;
        offset = end->offset;
    }
    return layout;
}
