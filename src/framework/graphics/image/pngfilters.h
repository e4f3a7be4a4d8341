#pragma once

#include <cstddef>
#include <cstdint>

// The five row filters of PNG. Each row of image data starts with the type
// of the filter that turned its bytes into differences from their
// neighbours: the byte one filter unit to the left (a), the byte above (b)
// and the byte above-left (c), all taken as zero outside the image.
enum class PngFilter : uint8_t {
    None = 0,
    Sub = 1,
    Up = 2,
    Average = 3,
    Paeth = 4,
};

constexpr int kPngFilterCount = 5;

namespace Png {

// Of a, b and c the one closest to a + b - c, preferring a, then b.
constexpr uint8_t paethPredictor(int a, int b, int c)
{
    const int estimate = a + b - c;
    const int da = estimate > a ? estimate - a : a - estimate;
    const int db = estimate > b ? estimate - b : b - estimate;
    const int dc = estimate > c ? estimate - c : c - estimate;
    if (da <= db && da <= dc)
        return static_cast<uint8_t>(a);
    return static_cast<uint8_t>(db <= dc ? b : c);
}

// Undoes the filter on the length bytes of row into out, which may be row
// itself. prior is the row above, already unfiltered (all zeros for the
// first row of a pass).
void unfilterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length, size_t unit);

// Filters the length bytes of row into out; prior is the row above (null for
// the first row, which reads as zeros).
void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, size_t length, size_t unit, uint8_t* out);

}
