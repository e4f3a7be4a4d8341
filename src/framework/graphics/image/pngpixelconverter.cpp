/*
 * Expands rows of PNG samples into four bytes per pixel, with one conversion for each colour type.
 * The constructor copies the header and gives the palette its defaults; setPalette and
 * setTransparency then overwrite parts of that state, and convertRow only reads it. Both chunks
 * therefore have to be applied before the first row is converted. Their order does not matter to
 * the palette, because one setter writes colour bytes and the other alpha bytes.
 */
#include "pngpixelconverter.h"

#include "pngchunkreader.h"
#include "pngerror.h"
#include "pngformat.h"

#include <cstring>

namespace {

// One entry for every value of a byte, so an index read from a row needs no range check.
constexpr size_t kPaletteEntries = 256;

void storePixel(uint8_t* rgba, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha)
{
    rgba[0] = red;
    rgba[1] = green;
    rgba[2] = blue;
    rgba[3] = alpha;
}

// What a grey sample of the given depth stretches to: 1 bit x 255, 2 bits
// x 85, 4 bits x 17.
constexpr uint8_t greyScale(uint8_t depth)
{
    // The largest sample, 2^depth - 1, divides 255 evenly at depths 1, 2 and 4, so full white is
    // reached exactly: at depth 2, sample 3 becomes 3 * 85 = 255.
    return static_cast<uint8_t>(255 / ((1 << depth) - 1));
}

}

PngPixelConverter::PngPixelConverter(const PngHeader& header) : m_header(header)
{
    for (size_t index = 0; index < kPaletteEntries; ++index) {
        const auto level = static_cast<uint8_t>(index);
        m_palette[index] = {level, level, level, 255};
    }
}

void PngPixelConverter::setPalette(std::span<const uint8_t> entries)
{
    // Entries are packed RGB triples: byte 7 is the green of entry 2, as 7 / 3 = 2 and 7 % 3 = 1.
    // Bytes beyond 256 entries are ignored, and the alpha in slot 3 is left alone.
    const size_t bytes = std::min(entries.size(), kPaletteEntries * 3);
    for (size_t i = 0; i < bytes; ++i)
        m_palette[i / 3][i % 3] = entries[i];
}

void PngPixelConverter::setTransparency(const PngChunk& chunk)
{
    // Lengths are checked before any member changes, so a chunk that is refused leaves the
    // converter as it was.
    const std::span<const uint8_t> data = chunk.data;
    if (m_header.colorType == PngColorType::Grey && data.size() < 2)
        throw PngError(chunk.offset, "tRNS chunk of {} bytes holds no grey key", data.size());
    if (m_header.colorType == PngColorType::Rgb && data.size() < 6)
        throw PngError(chunk.offset, "tRNS chunk of {} bytes holds no RGB key", data.size());

    m_hasTransparency = true;
    if (m_header.colorType == PngColorType::Palette) {
        const size_t entries = std::min(data.size(), kPaletteEntries);
        for (size_t index = 0; index < entries; ++index)
            m_palette[index][3] = data[index];
    } else if (m_header.colorType == PngColorType::Grey) {
        m_greyKey = Png::loadU16(data.data());
    } else if (m_header.colorType == PngColorType::Rgb) {
        m_rgbKey = {Png::loadU16(data.data()), Png::loadU16(data.data() + 2), Png::loadU16(data.data() + 4)};
    }
}

void PngPixelConverter::convertRow(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    switch (m_header.colorType) {
    case PngColorType::Grey: return convertGrey(samples, count, rgba);
    case PngColorType::Rgb: return convertRgb(samples, count, rgba);
    case PngColorType::Palette: return convertPalette(samples, count, rgba);
    case PngColorType::GreyAlpha: return convertGreyAlpha(samples, count, rgba);
    case PngColorType::Rgba: return convertRgba(samples, count, rgba);
    }
}

uint8_t PngPixelConverter::packedSample(const uint8_t* samples, uint32_t index) const
{
    const uint32_t depth = m_header.bitDepth;
    const uint32_t bit = index * depth;
    // Samples fill a byte from its high bits down. At depth 2, index 5 starts at bit 10, so byte 1
    // is shifted right by 8 - 2 - 2 = 4 and masked with 3. Depths of 1, 2 and 4 divide 8, so a
    // sample never straddles two bytes.
    const uint32_t shift = 8 - depth - bit % 8;
    return static_cast<uint8_t>((samples[bit / 8] >> shift) & ((1u << depth) - 1));
}

void PngPixelConverter::convertGrey(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    const uint8_t depth = m_header.bitDepth;
    for (uint32_t i = 0; i < count; ++i, rgba += 4) {
        uint16_t sample;
        uint8_t level;
        if (depth == 16) {
            sample = Png::loadU16(samples + 2 * i);
            level = static_cast<uint8_t>(sample >> 8);
        } else if (depth == 8) {
            sample = samples[i];
            level = samples[i];
        } else {
            sample = packedSample(samples, i);
            level = static_cast<uint8_t>(sample * greyScale(depth));
        }
        // The key is compared with the sample as stored, not with the output level: 16-bit samples
        // 0x1234 and 0x12FF both give level 0x12, yet only one of them can equal the key.
        const bool keyed = m_hasTransparency && sample == m_greyKey;
        storePixel(rgba, level, level, level, keyed ? 0 : 255);
    }
}

void PngPixelConverter::convertRgb(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    if (m_header.bitDepth == 16) {
        for (uint32_t i = 0; i < count; ++i, samples += 6, rgba += 4) {
            const uint16_t red = Png::loadU16(samples);
            const uint16_t green = Png::loadU16(samples + 2);
            const uint16_t blue = Png::loadU16(samples + 4);
            const bool keyed = m_hasTransparency && red == m_rgbKey[0] && green == m_rgbKey[1] && blue == m_rgbKey[2];
            // Samples are big-endian, so offsets 0, 2 and 4 hold the high bytes; the key test
            // above still uses all 16 bits.
            storePixel(rgba, samples[0], samples[2], samples[4], keyed ? 0 : 255);
        }
        return;
    }
    for (uint32_t i = 0; i < count; ++i, samples += 3, rgba += 4) {
        // The key keeps 16 bits here too, so a key value above 255 matches no 8-bit sample.
        const bool keyed = m_hasTransparency && samples[0] == m_rgbKey[0] && samples[1] == m_rgbKey[1] && samples[2] == m_rgbKey[2];
        storePixel(rgba, samples[0], samples[1], samples[2], keyed ? 0 : 255);
    }
}

void PngPixelConverter::convertPalette(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    const bool packed = m_header.bitDepth < 8;
    for (uint32_t i = 0; i < count; ++i, rgba += 4) {
        const uint8_t index = packed ? packedSample(samples, i) : samples[i];
        // The entry already carries its alpha from tRNS, so there is no colour key to test.
        std::memcpy(rgba, m_palette[index].data(), 4);
    }
}

void PngPixelConverter::convertGreyAlpha(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    // 16-bit samples: the high byte of each, two bytes apart.
    const size_t stride = m_header.bitDepth == 16 ? 4 : 2;
    // At 16 bits a pixel is 4 bytes with alpha at offset 2; at 8 bits it is 2 bytes with alpha at
    // offset 1.
    const size_t alphaOffset = stride / 2;
    for (uint32_t i = 0; i < count; ++i, samples += stride, rgba += 4)
        storePixel(rgba, samples[0], samples[0], samples[0], samples[alphaOffset]);
}

void PngPixelConverter::convertRgba(const uint8_t* samples, uint32_t count, uint8_t* rgba) const
{
    // 8-bit RGBA already has the output's layout. Past this branch the samples are 16-bit, the
    // only other depth a parsed header allows for this type.
    if (m_header.bitDepth == 8) {
        std::memcpy(rgba, samples, static_cast<size_t>(count) * 4);
        return;
    }
    for (uint32_t i = 0; i < count; ++i, samples += 8, rgba += 4)
        storePixel(rgba, samples[0], samples[2], samples[4], samples[6]);
}
