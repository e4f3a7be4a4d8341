// Reading one sprite of the loaded sprite file, and enlarging classic ones.

#include "spritemanager.h"

#include "declarations.h"

#include <client/version/gameversion.h>
#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/image/pixelartupscaler.h>
#include <framework/resources/filestream.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <new>
#include <vector>

namespace {

// At most this many coloured pixels of one run are taken.
constexpr uint32_t kMaxRunPixels = 4096;
// Two 16-bit counts open a run: clear pixels first, then coloured ones, whose bytes follow.
constexpr size_t kRunHeaderBytes = 4;

// Reads byte by byte, low byte first, so neither alignment nor the machine's byte order matters:
// 0x34 0x12 gives 0x1234.
uint16_t loadU16(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

uint32_t loadU32(const uint8_t* bytes)
{
    return uint32_t{loadU16(bytes)} | uint32_t{loadU16(bytes + 2)} << 16;
}

// Copies `count` coloured pixels of 3 bytes into RGBA, opaque.
void copyRgbPixels(const uint8_t* source, uint8_t* target, uint32_t count)
{
    for (uint32_t n = 0; n < count; ++n, source += 3, target += 4) {
        std::memcpy(target, source, 3);
        target[3] = 255;
    }
}

// Copies `count` RGBA pixels; answers whether one of them is less than opaque.
bool copyRgbaPixels(const uint8_t* source, uint8_t* target, uint32_t count)
{
    std::memcpy(target, source, static_cast<size_t>(count) * 4);
    // The copy is already complete here, so the scan can stop at the first pixel that is not
    // opaque.
    for (uint32_t n = 0; n < count; ++n) {
        if (source[n * 4 + 3] != 255)
            return true;
    }
    return false;
}

// Decodes the runs of a classic sprite record into an image of
// side x side pixels.
ImagePtr decodeRuns(const uint8_t* runs, size_t size, int side, bool withAlpha)
{
    auto image = std::make_shared<Image>(Size(side, side));
    uint8_t* const pixels = image->getPixelData();
    const uint32_t total = static_cast<uint32_t>(side) * static_cast<uint32_t>(side);
    const size_t pixelBytes = withAlpha ? 4 : 3;
    uint32_t written = 0;
    uint32_t clearPixels = 0;
    bool partialAlpha = false;
    size_t read = 0;
    // No step moves read past size, so the unsigned subtraction cannot wrap. The loop ends when
    // the image is full or too few bytes are left for another header.
    while (size - read >= kRunHeaderBytes && written < total) {
        const uint16_t clear = loadU16(runs + read);
        const uint16_t colored = loadU16(runs + read + 2);
        clearPixels += clear;
        if (clear > total - written)
            break;
        // Clear pixels are only stepped over and keep what the new image holds.
        written += clear;
        const uint32_t taken = std::min<uint32_t>(colored, kMaxRunPixels);
        // Checked before any pixel is copied: a run whose bytes are cut off ends the decoding, and
        // the pixels decoded so far are kept.
        if (taken * pixelBytes > size - read - kRunHeaderBytes)
            break;
        // Pixels that do not fit the image are dropped.
        const uint32_t fitting = std::min(taken, total - written);
        const uint8_t* source = runs + read + kRunHeaderBytes;
        uint8_t* target = pixels + static_cast<size_t>(written) * 4;
        if (withAlpha)
            partialAlpha |= copyRgbaPixels(source, target, fitting);
        else
            copyRgbPixels(source, target, fitting);
        written += fitting;
        read += kRunHeaderBytes + taken * pixelBytes;
    }
    // Pixels that no run reached count as clear too. In a 32 x 32 sprite, runs that end after 1000
    // pixels add 24.
    clearPixels += total - written;
    // One partly transparent pixel is enough to mark the image, while fully clear ones left by
    // runs must exceed the threshold.
    image->setTransparentPixel(partialAlpha || clearPixels > kOpaqueSpriteClearPixels);
    return image;
}

}

// The result points into the file's bytes or into a buffer of the calling thread. With a stream,
// the next call on the same thread overwrites that buffer, so callers must finish with one result
// before asking for another.
const uint8_t* SpriteManager::readBytes(const LoadedFile& file, FileStream* stream, uint32_t offset, uint32_t size)
{
    if (!stream) {
        if (offset > file.bytes->size())
            throw stdext::exception("in file '{}': seek failed", file.path);
        // Subtracting from the size, after the offset check above, avoids the wrap that adding
        // offset and size in 32 bits could cause.
        if (size > file.bytes->size() - offset)
            throw stdext::exception("in file '{}': read failed", file.path);
        return reinterpret_cast<const uint8_t*>(file.bytes->data()) + offset;
    }
    thread_local std::vector<uint8_t> buffer;
    buffer.resize(size);
    stream->seek(offset);
    if (size > 0 && stream->read(buffer.data(), size) != 1)
        throw stdext::exception("in file '{}': read failed", file.path);
    return buffer.data();
}

// Goes from the id to its 4-byte entry in the offset table, from there to the sprite's record, and
// hands the record's runs to decodeRuns. An exception on the way is logged and becomes null.
ImagePtr SpriteManager::readClassicSprite(const LoadedFile& file, uint32_t id, FileStream* stream)
{
    // An id past the count would read beyond the offset table.
    if (id == 0 || id > file.spritesCount)
        return nullptr;
    try {
        // Ids start at 1: with a table at byte 8, id 3 has its entry at 8 + 4 * 2 = 16. The sum is
        // 64 bits wide so that a large id cannot wrap; the check below then makes the cast to 32
        // bits lossless.
        const uint64_t entryAt = uint64_t{file.dataOffset} + uint64_t{4} * (id - 1);
        if (entryAt > file.fileSize)
            throw stdext::exception("in file '{}': seek failed", file.path);
        const uint32_t offset = loadU32(readBytes(file, stream, static_cast<uint32_t>(entryAt), 4));
        // A zero offset means the id has no pixels, which is not an error and is not logged.
        if (offset == 0)
            return nullptr;
        // The colour key (3 bytes, skipped) and the run data's size.
        const uint16_t size = loadU16(readBytes(file, stream, offset, 5) + 3);
        const uint8_t* runs = readBytes(file, stream, offset + 5, size);
        return decodeRuns(runs, size, file.spriteSize, g_gameVersion.getFeature(Zmb::GameSpriteAlphaChannel));
    } catch (const std::exception& error) {
        g_logger.error("Failed to get sprite id {}: {}", id, error.what());
        return nullptr;
    }
}

ImagePtr SpriteManager::readCwmSprite(const LoadedFile& file, uint32_t id, FileStream* stream)
{
    // Without an index the iterator is a mere placeholder; the test below checks the index first
    // and so never compares it.
    const auto found = file.cwmIndex ? file.cwmIndex->find(id) : CwmIndex::const_iterator();
    if (!file.cwmIndex || found == file.cwmIndex->end())
        return nullptr;
    const CwmEntry& entry = found->second;
    // An entry reaching past the file is refused before its bytes are sized.
    if (uint64_t{file.dataOffset} + entry.offset + entry.size > file.fileSize)
        return nullptr;
    try {
        // The check above keeps this sum within the 32-bit file size, so it cannot wrap.
        const uint8_t* bytes = readBytes(file, stream, file.dataOffset + entry.offset, entry.size);
        return Image::loadFromMemory(bytes, entry.size, file.path);
    } catch (const std::exception&) {
        return nullptr;
    }
}

// Falls back to the image it was given whenever it cannot scale it, so a failed upscale costs
// sharpness but not the sprite.
ImagePtr SpriteManager::upscaleSprite(ImagePtr image, int factor)
{
    if (!image || factor <= 1)
        return image;
    factor = std::clamp(factor, 1, PixelArtUpscaler::kMaxFactor);
    if (image->getBpp() != 4 || image->getWidth() <= 0 || image->getHeight() <= 0)
        return image;

    // Shared by all threads; exchange lets just the first failure of each kind write its warning.
    static std::atomic<bool> warnedOutOfMemory = false;
    static std::atomic<bool> warnedFailure = false;
    try {
        ImagePtr scaled = PixelArtUpscaler::scale(*image, factor, PixelArtUpscaler::Config{});
        if (!scaled)
            throw stdext::exception("the upscaler gave no image");
        // A source already marked transparent stays so without a scan. Otherwise the alpha bytes,
        // at 3, 7, 11 and so on, are searched until one is below 255.
        bool partialAlpha = image->hasTransparentPixel();
        const std::vector<uint8_t>& pixels = scaled->getPixels();
        for (size_t alpha = 3; alpha < pixels.size() && !partialAlpha; alpha += 4)
            partialAlpha = pixels[alpha] != 255;
        scaled->setTransparentPixel(partialAlpha);
        // The bad_alloc handler must come first, since the general one would catch that type as
        // well.
        return scaled;
    } catch (const std::bad_alloc&) {
        if (!warnedOutOfMemory.exchange(true))
            g_logger.warning("HD Graphics: out of memory during xBRZ upscale — falling back to original sprite");
    } catch (const std::exception& error) {
        if (!warnedFailure.exchange(true))
            g_logger.warning("HD Graphics: upscale failed ({}) — falling back to original sprite", error.what());
    }
    return image;
}
