#include "spritesheetdecoder.h"

#include "spritesheet.h"

#include <framework/core/exception.h>

#include <lzma.h>

#include <algorithm>
#include <cstring>

namespace {

// The largest decoded BMP: its pixels and a 122-byte header.
constexpr size_t kMaxBmpBytes = SpriteSheet::kPixelBytes + 122;
constexpr size_t kPixelOffsetField = 10;
constexpr size_t kRowBytes = size_t{SpriteSheet::kSize} * 4;
constexpr uint32_t kMaxDictionary = 1 << 20;

// Reads the file's prefix and header bytes, failing past the end.
class HeaderCursor
{
public:
    HeaderCursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    uint8_t u8()
    {
        if (m_position >= m_size)
            throw stdext::exception("read failed");
        return m_data[m_position++];
    }
    uint32_t u32()
    {
        uint32_t value = 0;
        for (int shift = 0; shift < 32; shift += 8)
            value |= uint32_t{u8()} << shift;
        return value;
    }
    void skip(size_t count)
    {
        if (count > m_size - m_position)
            throw stdext::exception("read failed");
        m_position += count;
    }
    const uint8_t* rest() const { return m_data + m_position; }
    size_t restSize() const { return m_size - m_position; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// The LZMA stream's decoded bytes land here: one buffer per thread, kept.
uint8_t* decodeBuffer()
{
    thread_local std::unique_ptr<uint8_t[]> buffer(new uint8_t[kMaxBmpBytes]);
    return buffer.get();
}

void skipPrefix(HeaderCursor& cursor)
{
    while (cursor.u8() == 0) {
    }
    cursor.skip(4);
    while (cursor.u8() & 0x80) {
    }
}

// Decodes the stream after the alone header into the thread's buffer;
// answers how many bytes came out.
size_t decodeLzma(HeaderCursor& cursor, uint8_t* output)
{
    const uint8_t properties = cursor.u8();
    lzma_options_lzma options{};
    options.lc = properties % 9;
    options.lp = (properties / 9) % 5;
    options.pb = properties / 45;
    // The output is at most one BMP, so no distance reaches further back: a
    // larger dictionary than that is never needed, and a file must not make
    // the decoder allocate one.
    options.dict_size = std::clamp<uint32_t>(cursor.u32(), LZMA_DICT_SIZE_MIN, kMaxDictionary);
    cursor.skip(8);

    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    lzma_stream stream = LZMA_STREAM_INIT;
    if (const lzma_ret result = lzma_raw_decoder(&stream, filters); result != LZMA_OK)
        throw stdext::exception("failed to initialize lzma raw decoder result: {}", static_cast<int>(result));
    stream.next_in = cursor.rest();
    stream.avail_in = cursor.restSize();
    stream.next_out = output;
    stream.avail_out = kMaxBmpBytes;
    const lzma_ret result = lzma_code(&stream, LZMA_RUN);
    const size_t produced = static_cast<size_t>(stream.total_out);
    lzma_end(&stream);
    if (result != LZMA_STREAM_END)
        throw stdext::exception("LZMA decompression failed");
    return produced;
}

// The BMP's pixels as RGBA rows, flipped to top first, magenta cleared.
std::unique_ptr<uint8_t[]> convertPixels(const uint8_t* bmp)
{
    auto pixels = std::make_unique_for_overwrite<uint8_t[]>(SpriteSheet::kPixelBytes);
    for (int row = 0; row < SpriteSheet::kSize; ++row) {
        const uint8_t* from = bmp + static_cast<size_t>(row) * kRowBytes;
        uint8_t* to = pixels.get() + static_cast<size_t>(SpriteSheet::kSize - 1 - row) * kRowBytes;
        for (size_t x = 0; x < kRowBytes; x += 4) {
            const uint8_t blue = from[x];
            const uint8_t green = from[x + 1];
            const uint8_t red = from[x + 2];
            const uint8_t alpha = from[x + 3];
            if (red == 255 && green == 0 && blue == 255) {
                std::memset(to + x, 0, 4);
                continue;
            }
            to[x] = red;
            to[x + 1] = green;
            to[x + 2] = blue;
            to[x + 3] = alpha;
        }
    }
    return pixels;
}

}

std::unique_ptr<uint8_t[]> decodeSpriteSheet(const uint8_t* data, size_t size)
{
    HeaderCursor cursor(data, size);
    skipPrefix(cursor);
    uint8_t* const bmp = decodeBuffer();
    const size_t produced = decodeLzma(cursor, bmp);

    // Checked wide, against what was decoded now: the buffer may still hold
    // an earlier sheet's bytes past the end of a short one.
    if (produced < kPixelOffsetField + 4)
        throw stdext::exception("sprite sheet image data ends early ({} bytes)", produced);
    uint32_t offset = 0;
    for (int byte = 3; byte >= 0; --byte)
        offset = offset << 8 | bmp[kPixelOffsetField + static_cast<size_t>(byte)];
    if (uint64_t{offset} + SpriteSheet::kPixelBytes > kMaxBmpBytes)
        throw stdext::exception("sprite sheet image offset out of bounds");
    if (uint64_t{offset} + SpriteSheet::kPixelBytes > produced)
        throw stdext::exception("sprite sheet image data ends early ({} bytes)", produced);
    return convertPixels(bmp + offset);
}
