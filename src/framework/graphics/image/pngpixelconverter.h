#pragma once

#include "pngheader.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

struct PngChunk;

// Turns rows of PNG samples, of any colour type and bit depth, into 8-bit
// RGBA pixels. It holds what the PLTE and tRNS chunks say: the palette
// (a grey ramp where PLTE gives no entry, alpha 255 where tRNS gives none)
// and the colour key that marks fully transparent grey or RGB pixels.
// 16-bit samples keep their high byte; grey samples below 8 bits are
// stretched to 0..255.
class PngPixelConverter
{
public:
    explicit PngPixelConverter(const PngHeader& header);

    void setPalette(std::span<const uint8_t> entries);
    // Throws PngError when the chunk is too short for the colour type's key.
    void setTransparency(const PngChunk& chunk);
    bool hasTransparency() const { return m_hasTransparency; }

    // Converts count pixels of samples (a row in the file's packing) into
    // count * 4 bytes at rgba. A pixel that matches the colour key gets
    // alpha 0.
    void convertRow(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;

private:
    void convertGrey(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;
    void convertRgb(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;
    void convertPalette(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;
    void convertGreyAlpha(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;
    void convertRgba(const uint8_t* samples, uint32_t count, uint8_t* rgba) const;
    // The sample of the given pixel in a row packed below 8 bits a sample.
    uint8_t packedSample(const uint8_t* samples, uint32_t index) const;

    PngHeader m_header;
    // RGBA of each palette index.
    std::array<std::array<uint8_t, 4>, 256> m_palette;
    bool m_hasTransparency = false;
    uint16_t m_greyKey = 0;
    std::array<uint16_t, 3> m_rgbKey = {};
};
