#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writes sprite-sheet files for the sheet tests, benchmarks and fuzz seeds:
// a 384 x 384 canvas as a bottom-up BGRA BMP, LZMA-compressed in the alone
// format with an end marker (liblzma's encoder), behind the prefix the
// reader skips (00 00 70, 4 bytes, the varint 81 01).

constexpr int kSheetSide = 384;

// RGBA pixels, top row first.
using SheetPixels = std::vector<uint8_t>;

// Cell k of the sprite type in the colour (k, 7k, 90 + k / 256) (low bytes),
// opaque; the top row black but for its first pixel (1, 2, 3), to show the
// flip; one magenta pixel of alpha 0x80 at (5, 6).
SheetPixels sheetCanvas(int spriteType);
// What the reader makes of a canvas: magenta pixels cleared.
SheetPixels withMagentaCleared(SheetPixels pixels);
// The colour the canvas gives cell k.
std::vector<uint8_t> cellColor(int cell);

struct SheetFileOptions
{
    // Where the BMP's pixels start; 122 is the header's own size.
    uint32_t pixelOffset = 122;
    // Written in the header in place of the pixels' true offset.
    std::optional<uint32_t> offsetField;
    // Drops this many bytes from the end of the LZMA stream.
    size_t cutStreamBy = 0;
    // Compresses only this many bytes of the BMP (a stream that ends early,
    // with its end marker).
    std::optional<size_t> bmpBytes;
};

std::string sheetFile(const SheetPixels& canvas, const SheetFileOptions& options = {});
