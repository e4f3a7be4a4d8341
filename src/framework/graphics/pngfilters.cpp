/*
 * Applies and undoes the five PNG row filters, which store each byte as its difference from a
 * prediction made from neighbouring bytes. Undoing works in place and from left to right, because
 * predictions need bytes already restored; filtering reads the raw row and writes to a separate
 * buffer. The unit is the distance in bytes to the matching byte of the pixel on the left. Sums
 * and differences wrap modulo 256 in both directions, which makes them exact inverses.
 */
#include "pngfilters.h"

#include <algorithm>
#include <cstring>

namespace {

void unfilterSub(uint8_t* row, size_t length, size_t unit)
{
    // The first unit has no left neighbour and stays as it is. With a unit of 1, the bytes 10, 5,
    // 250 become 10, 15 and 9, the last being 265 - 256.
    for (size_t i = unit; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + row[i - unit]);
}

// The prior row is read without a null test, here and in the Average and Paeth cases, so an
// image's first row needs a row of zeros.
void unfilterUp(uint8_t* row, const uint8_t* prior, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + prior[i]);
}

void unfilterAverage(uint8_t* row, const uint8_t* prior, size_t length, size_t unit)
{
    // Bytes without a left neighbour count it as 0, leaving half of the byte above. The minimum
    // keeps a row shorter than one unit in bounds.
    const size_t head = std::min(unit, length);
    for (size_t i = 0; i < head; ++i)
        row[i] = static_cast<uint8_t>(row[i] + (prior[i] >> 1));
    // The sum is an int and keeps its carry: 255 and 255 average to 255.
    for (size_t i = unit; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + ((row[i - unit] + prior[i]) >> 1));
}

// The unit is a template argument for the common pixel sizes, so that the
// compiler keeps the left and upper-left pixels in registers.
template<size_t Unit>
void unfilterPaethFixed(uint8_t* row, const uint8_t* prior, size_t length)
{
    // Zeros stand for the missing pixels to the left of the first one.
    uint8_t left[Unit] = {};
    uint8_t upperLeft[Unit] = {};
    for (size_t i = 0; i + Unit <= length; i += Unit) {
        for (size_t k = 0; k < Unit; ++k) {
            const uint8_t up = prior[i + k];
            const uint8_t value = static_cast<uint8_t>(row[i + k] + Png::paethPredictor(left[k], up, upperLeft[k]));
            row[i + k] = value;
            left[k] = value;
            // The byte above becomes the upper-left one of the next pixel, so prior is read once
            // per byte.
            upperLeft[k] = up;
        }
    }
}

void unfilterPaeth(uint8_t* row, const uint8_t* prior, size_t length, size_t unit)
{
    // Rows are whole pixels when the unit is the pixel size; below 8 bits a
    // pixel is part of a byte and the unit is 1.
    switch (unit) {
        case 1:
            return unfilterPaethFixed<1>(row, prior, length);
        case 3:
            return unfilterPaethFixed<3>(row, prior, length);
        case 4:
            return unfilterPaethFixed<4>(row, prior, length);
        default:
            break;
    }
    // With left and upper-left both 0, the Paeth predictor picks the byte above, so adding prior
    // is enough.
    const size_t head = std::min(unit, length);
    for (size_t i = 0; i < head; ++i)
        row[i] = static_cast<uint8_t>(row[i] + prior[i]);
    for (size_t i = unit; i < length; ++i)
        row[i] = static_cast<uint8_t>(row[i] + Png::paethPredictor(row[i - unit], prior[i], prior[i - unit]));
}

}

namespace Png {

void unfilterRow(PngFilter filter, uint8_t* row, const uint8_t* prior, size_t length, size_t unit)
{
    switch (filter) {
        case PngFilter::None:
            return;
        case PngFilter::Sub:
            return unfilterSub(row, length, unit);
        case PngFilter::Up:
            return unfilterUp(row, prior, length);
        case PngFilter::Average:
            return unfilterAverage(row, prior, length, unit);
        case PngFilter::Paeth:
            return unfilterPaeth(row, prior, length, unit);
    }
}

void filterRow(PngFilter filter, const uint8_t* row, const uint8_t* prior, size_t length, size_t unit, uint8_t* out)
{
    // Neighbours come from the unfiltered row, so out must not overlap it. Missing neighbours
    // count as 0, and here a null prior stands for the row above the first. Undoing the earlier
    // example, 9 - 15 is -6, stored as 250.
    const auto left = [&](size_t i) -> int { return i >= unit ? row[i - unit] : 0; };
    const auto up = [&](size_t i) -> int { return prior ? prior[i] : 0; };
    const auto upperLeft = [&](size_t i) -> int { return prior && i >= unit ? prior[i - unit] : 0; };
    switch (filter) {
        case PngFilter::None:
            std::memcpy(out, row, length);
            return;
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
