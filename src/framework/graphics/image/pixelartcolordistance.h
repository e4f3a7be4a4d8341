#pragma once

#include <cstdint>

// How different two pixels look to the pixel-art upscaler: the luma and
// chroma difference of their colours after the ITU-R BT.2020 weights, scaled
// by the fainter alpha, plus the difference of the alphas. Pixels are words
// with alpha in bits 24-31, red 16-23, green 8-15 and blue 0-7.
//
// NOTE: the colour part is one lookup in a table of 2^24 floats (64 MiB) for
// all halved channel differences, built once, on the first construction in
// the process, and kept until exit. Several threads may construct at once:
// one builds the table, the others wait for it. When it cannot be allocated
// the error leaves the constructor and the next construction tries again.
class PixelArtColorDistance
{
public:
    PixelArtColorDistance();

    double operator()(uint32_t p, uint32_t q) const
    {
        const int dr = channel(p, 16) - channel(q, 16);
        const int dg = channel(p, 8) - channel(q, 8);
        const int db = channel(p, 0) - channel(q, 0);
        // Halved, the differences -255..255 fit a byte each: two pixels of the
        // same colour look up -1 in every channel, at a distance of 1.
        const double rgb = m_table[halved(dr) << 16 | halved(dg) << 8 | halved(db)];
        const int alphaP = channel(p, 24), alphaQ = channel(q, 24);
        if (alphaP >= alphaQ)
            return rgb * alphaQ / 255.0 + (alphaP - alphaQ);
        return rgb * alphaP / 255.0 + (alphaQ - alphaP);
    }

private:
    static int channel(uint32_t pixel, int shift) { return static_cast<int>((pixel >> shift) & 0xff); }
    static uint32_t halved(int difference) { return static_cast<uint32_t>(difference + 255) >> 1; }

    const float* m_table;
};
