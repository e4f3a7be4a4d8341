#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

struct PngChunk;

enum class PngColorType : uint8_t {
    Grey = 0,
    Rgb = 2,
    Palette = 3,
    GreyAlpha = 4,
    Rgba = 6,
};

// One of the seven Adam7 passes: the pixels it holds start at (x, y) and
// repeat every (xStep, yStep).
struct PngPass
{
    uint32_t x;
    uint32_t y;
    uint32_t xStep;
    uint32_t yStep;

    // How many columns and rows of an image of the given size fall in it.
    uint32_t columns(uint32_t width) const { return width > x ? (width - x + xStep - 1) / xStep : 0; }
    uint32_t rows(uint32_t height) const { return height > y ? (height - y + yStep - 1) / yStep : 0; }
};

constexpr std::array<PngPass, 7> kAdam7Passes = {{
    {0, 0, 8, 8},
    {4, 0, 8, 8},
    {0, 4, 4, 8},
    {2, 0, 4, 4},
    {0, 2, 2, 4},
    {1, 0, 2, 2},
    {0, 1, 1, 2},
}};

// A non-interlaced image is one pass over every pixel.
constexpr PngPass kWholeImagePass = {0, 0, 1, 1};

// The IHDR chunk, checked against what PNG allows: a colour type and bit
// depth that go together, compression and filter method 0, interlace method
// 0 or 1, and a size of at least one pixel.
struct PngHeader
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t bitDepth = 0;
    PngColorType colorType = PngColorType::Grey;
    bool interlaced = false;

    // Throws PngError when the chunk is not a valid IHDR.
    static PngHeader parse(const PngChunk& chunk);

    int channels() const;
    int bitsPerPixel() const { return channels() * bitDepth; }
    // The distance in bytes between a byte and the one the filters pair it with.
    size_t filterUnit() const { return static_cast<size_t>((bitsPerPixel() + 7) / 8); }
    // The bytes of one row of the given width, without its filter type byte.
    size_t rowBytes(uint32_t columns) const { return (static_cast<size_t>(columns) * bitsPerPixel() + 7) / 8; }
    // The inflated bytes of a frame of the given size: every row of every
    // pass with its filter type byte.
    size_t imageDataBytes(uint32_t frameWidth, uint32_t frameHeight) const;
};
