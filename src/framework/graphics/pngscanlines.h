#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>

struct PngHeader;
struct PngPass;

namespace Png {

// One unfiltered row of samples: `columns` pixels of `pass`, the pass's row
// number `passRow`, in the file's packing.
using RowSink = std::function<void(const uint8_t* samples, uint32_t columns, const PngPass& pass, uint32_t passRow)>;

// Reads the image data of one frame of the given size: inflates the data of
// its chunks (in file order) as one zlib stream, undoes each row's filter
// and hands the rows to the sink, pass by pass when the image is interlaced.
// Throws PngError, with dataOffset as its place, when the stream is corrupt,
// ends before the last row, or a row names an unknown filter.
void readScanlines(const PngHeader& header, uint32_t width, uint32_t height, std::span<const std::span<const uint8_t>> data,
                   size_t dataOffset, const RowSink& sink);

}
