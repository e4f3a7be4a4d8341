/*
 * Assembles PNG and APNG bytes from samples. rawRows packs the pixels into rows, interlaced on
 * request, deflate makes a zlib stream of them, and the chunk writers append length, type, data
 * and CRC to one buffer. Each writer returns the builder, so calls chain in the order the chunks
 * shall have in the file; neither that order nor the values are checked, which lets a test build a
 * broken file. Frame controls and frame data number themselves from one shared counter.
 */
#include "pngbuilder.h"

#include <stdexcept>

#include <zlib.h>

namespace {

// A grid of pixels: every xStep-th column from x on, in every yStep-th row from y on.
struct Pass
{
    uint32_t x, y, xStep, yStep;
};

// The seven Adam7 passes in file order. In a tile of 8 by 8 they take 1, 1, 2, 4, 8, 16 and 32
// pixels, 64 together, so each pixel comes exactly once.
constexpr Pass kPasses[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4}, {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
// The grid of all pixels, so that plain images go through the same row code.
constexpr Pass kWhole = {0, 0, 1, 1};

// Packs the samples of the pixels (x0 + i * xStep, y) MSB first.
void appendRow(Bytes& out, const PngSamples& samples, uint32_t y, const Pass& pass)
{
    // Filter type 0: the samples follow unchanged.
    out.push_back(0);
    uint32_t bitBuffer = 0;
    int bits = 0;
    for (uint32_t x = pass.x; x < samples.width; x += pass.xStep) {
        for (int channel = 0; channel < samples.channels(); ++channel) {
            const uint16_t value = samples.at(x, y, channel);
            if (samples.bitDepth == 16) {
                out.push_back(static_cast<uint8_t>(value >> 8));
                out.push_back(static_cast<uint8_t>(value));
            } else if (samples.bitDepth == 8) {
                out.push_back(static_cast<uint8_t>(value));
            } else {
                // Earlier samples move up to the high bits: at depth 2, the values 1, 2, 3, 0 give
                // 01101100, or 0x6C. A value must fit its depth, or its upper bits mix into the
                // sample before it. Depths 1, 2 and 4 divide 8, so the count meets 8 exactly.
                bitBuffer = bitBuffer << samples.bitDepth | value;
                bits += samples.bitDepth;
                if (bits == 8) {
                    out.push_back(static_cast<uint8_t>(bitBuffer));
                    bitBuffer = 0;
                    bits = 0;
                }
            }
        }
    }
    // A row ends on a whole byte, its last bits padded with zeros on the right: the 1-bit samples
    // 1, 0, 1 are shifted by 5 and give 0xA0.
    if (bits > 0)
        out.push_back(static_cast<uint8_t>(bitBuffer << (8 - bits)));
}

Bytes bytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

}

void appendU32(Bytes& bytes, uint32_t value)
{
    // PNG numbers are big-endian: 258 becomes 00 00 01 02.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void appendU16(Bytes& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value >> 8));
    bytes.push_back(static_cast<uint8_t>(value));
}

int PngSamples::channels() const
{
    // Grey (0) and palette (3) images have one channel, and so does any value PNG does not define.
    switch (colorType) {
    case 2: return 3;
    case 4: return 2;
    case 6: return 4;
    default: return 1;
    }
}

// The PNG signature stands in the buffer from the start, so chunks can only follow it.
PngBuilder::PngBuilder() : m_bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'} {}

PngBuilder& PngBuilder::chunk(std::string_view type, std::span<const uint8_t> data)
{
    const Bytes typeBytes = bytesOf(type);
    // The CRC covers type and data but not the length. Exactly four type bytes are read, so a
    // shorter type must not be passed.
    uLong crc = crc32(0L, typeBytes.data(), 4);
    // NOTE: zlib answers 0 for a null buffer, as an empty span may hold.
    if (!data.empty())
        crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    return chunkWithCrc(type, data, static_cast<uint32_t>(crc));
}

PngBuilder& PngBuilder::chunkWithCrc(std::string_view type, std::span<const uint8_t> data, uint32_t crc)
{
    // The length counts the data alone, without type and CRC. The CRC is written as given, right
    // or not.
    appendU32(m_bytes, static_cast<uint32_t>(data.size()));
    m_bytes.insert(m_bytes.end(), type.begin(), type.end());
    m_bytes.insert(m_bytes.end(), data.begin(), data.end());
    appendU32(m_bytes, crc);
    return *this;
}

PngBuilder& PngBuilder::header(uint32_t width, uint32_t height, int bitDepth, int colorType, int interlace)
{
    Bytes data;
    appendU32(data, width);
    appendU32(data, height);
    data.push_back(static_cast<uint8_t>(bitDepth));
    data.push_back(static_cast<uint8_t>(colorType));
    // Compression and filter method, for which PNG defines only 0.
    data.push_back(0);
    data.push_back(0);
    data.push_back(static_cast<uint8_t>(interlace));
    return chunk("IHDR", data);
}

PngBuilder& PngBuilder::animationControl(uint32_t frames, uint32_t plays)
{
    Bytes data;
    appendU32(data, frames);
    appendU32(data, plays);
    return chunk("acTL", data);
}

PngBuilder& PngBuilder::frameControl(uint32_t width, uint32_t height, uint32_t x, uint32_t y, uint16_t delayNumerator,
    uint16_t delayDenominator, uint8_t dispose, uint8_t blend)
{
    Bytes data;
    // The counter is shared with frameData, as APNG numbers both chunk types in one run from 0;
    // the calls must therefore be made in file order.
    appendU32(data, m_sequence++);
    appendU32(data, width);
    appendU32(data, height);
    appendU32(data, x);
    appendU32(data, y);
    appendU16(data, delayNumerator);
    appendU16(data, delayDenominator);
    data.push_back(dispose);
    data.push_back(blend);
    return chunk("fcTL", data);
}

PngBuilder& PngBuilder::imageData(std::span<const uint8_t> raw, int pieces)
{
    const Bytes compressed = deflate(raw);
    // Rounded up, so that no rest needs a chunk beyond `pieces`: 10 bytes in 3 pieces make 4, 4
    // and 2. `pieces` must be at least 1.
    const size_t pieceSize = (compressed.size() + pieces - 1) / pieces;
    for (size_t done = 0; done < compressed.size(); done += pieceSize)
        chunk("IDAT", std::span(compressed).subspan(done, std::min(pieceSize, compressed.size() - done)));
    return *this;
}

PngBuilder& PngBuilder::frameData(std::span<const uint8_t> raw)
{
    Bytes data;
    // The sequence number stands before the compressed bytes, inside the chunk's data, and so
    // counts in its length and CRC. Each call makes a complete zlib stream.
    appendU32(data, m_sequence++);
    const Bytes compressed = deflate(raw);
    data.insert(data.end(), compressed.begin(), compressed.end());
    return chunk("fdAT", data);
}

PngBuilder& PngBuilder::end()
{
    return chunk("IEND", {});
}

Bytes PngBuilder::deflate(std::span<const uint8_t> raw)
{
    // Room for the worst case; compress2 then sets `size` to the bytes it really wrote, and the
    // resize below drops the rest.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes compressed(size);
    if (compress2(compressed.data(), &size, raw.data(), static_cast<uLong>(raw.size()), Z_BEST_SPEED) != Z_OK)
        throw std::runtime_error("compress2 failed");
    compressed.resize(size);
    return compressed;
}

Bytes PngBuilder::rawRows(const PngSamples& samples, bool interlaced)
{
    Bytes raw;
    if (!interlaced) {
        for (uint32_t y = 0; y < samples.height; ++y)
            appendRow(raw, samples, y, kWhole);
        return raw;
    }
    for (const Pass& pass : kPasses) {
        // A pass without columns must leave nothing, not even filter bytes: an image one pixel
        // wide skips the passes that start at x 4, 2 and 1. A pass without rows needs no check, as
        // its loop does not run.
        if (pass.x >= samples.width)
            continue;
        for (uint32_t y = pass.y; y < samples.height; y += pass.yStep)
            appendRow(raw, samples, y, pass);
    }
    return raw;
}

Bytes PngBuilder::stillImage(
    const PngSamples& samples, bool interlaced, std::span<const uint8_t> palette, std::span<const uint8_t> transparency)
{
    PngBuilder builder;
    builder.header(samples.width, samples.height, samples.bitDepth, samples.colorType, interlaced ? 1 : 0);
    // PNG wants the palette before the transparency, and both before the image data.
    if (!palette.empty())
        builder.chunk("PLTE", palette);
    if (!transparency.empty())
        builder.chunk("tRNS", transparency);
    return builder.imageData(rawRows(samples, interlaced)).end().bytes();
}

Bytes PngBuilder::rgbaImage(uint32_t width, uint32_t height, std::span<const uint8_t> pixels)
{
    // Colour type 6 at depth 8, each byte widened to a sample. `pixels` must hold width * height *
    // 4 bytes, since the samples are read without a bounds check.
    PngSamples samples{width, height, 6, 8, std::vector<uint16_t>(pixels.begin(), pixels.end())};
    return stillImage(samples);
}
