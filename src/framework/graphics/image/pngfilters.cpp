#include "pngfilters.h"

#include <algorithm>
#include <cstring>

namespace {

// Each byte is the filtered one plus a prediction from bytes already
// unfiltered into out: out may be row itself, since row[i] is read before
// out[i] is written and never after.

void unfilterSub(const uint8_t* row, uint8_t* out, size_t length, size_t unit)
{
    const size_t head = std::min(unit, length);
    for (size_t i = 0; i < head; ++i)
        out[i] = row[i];
    for (size_t i = unit; i < length; ++i)
        out[i] = static_cast<uint8_t>(row[i] + out[i - unit]);
}

void unfilterUp(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        out[i] = static_cast<uint8_t>(row[i] + prior[i]);
}

void unfilterAverage(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length, size_t unit)
{
    const size_t head = std::min(unit, length);
    for (size_t i = 0; i < head; ++i)
        out[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
    for (size_t i = unit; i < length; ++i)
        out[i] = static_cast<uint8_t>(row[i] + ((out[i - unit] + prior[i]) >> 1));
}

// The unit is a template argument for the common pixel sizes, so that the
// compiler keeps the left and upper-left pixels in registers.
template<size_t Unit>
void unfilterPaethFixed(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length)
{
    uint8_t left[Unit] = {};
    uint8_t upperLeft[Unit] = {};
    for (size_t i = 0; i + Unit <= length; i += Unit) {
        for (size_t k = 0; k < Unit; ++k) {
            const uint8_t up = prior[i + k];
            const uint8_t value = static_cast<uint8_t>(row[i + k] + Png::paethPredictor(left[k], up, upperLeft[k]));
            out[i + k] = value;
            left[k] = value;
            upperLeft[k] = up;
        }
    }
}

void unfilterPaeth(const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length, size_t unit)
{
    // Rows are whole pixels when the unit is the pixel size; below 8 bits a
    // pixel is part of a byte and the unit is 1.
    switch (unit) {
    case 1: return unfilterPaethFixed<1>(row, prior, out, length);
    case 3: return unfilterPaethFixed<3>(row, prior, out, length);
    case 4: return unfilterPaethFixed<4>(row, prior, out, length);
    default: break;
    }
    const size_t head = std::min(unit, length);
    for (size_t i = 0; i < head; ++i)
        out[i] = static_cast<uint8_t>(row[i] + prior[i]);
    for (size_t i = unit; i < length; ++i)
        out[i] = static_cast<uint8_t>(row[i] + Png::paethPredictor(out[i - unit], prior[i], prior[i - unit]));
}

}

namespace Png {

void unfilterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, uint8_t* out, size_t length, size_t unit)
{
    switch (filter) {
    case PngFilter::None:
        if (out != row)
            std::memcpy(out, row, length);
        return;
    case PngFilter::Sub: return unfilterSub(row, out, length, unit);
    case PngFilter::Up: return unfilterUp(row, prior, out, length);
    case PngFilter::Average: return unfilterAverage(row, prior, out, length, unit);
    case PngFilter::Paeth: return unfilterPaeth(row, prior, out, length, unit);
    }
}

void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, size_t length, size_t unit, uint8_t* out)
{
    const auto left = [&](size_t i) -> int { return i >= unit ? row[i - unit] : 0; };
    const auto up = [&](size_t i) -> int { return prior ? prior[i] : 0; };
    const auto upperLeft = [&](size_t i) -> int { return prior && i >= unit ? prior[i - unit] : 0; };
    switch (filter) {
    case PngFilter::None: std::memcpy(out, row, length); return;
    case PngFilter::Sub:
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - left(i));
        return;
    case PngFilter::Up:
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - up(i));
        return;
    case PngFilter::Average:
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - ((left(i) + up(i)) >> 1));
        return;
    case PngFilter::Paeth:
        for (size_t i = 0; i < length; ++i)
            out[i] = static_cast<uint8_t>(row[i] - paethPredictor(left(i), up(i), upperLeft(i)));
        return;
    }
}

}
