#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

struct PngHeader;
struct PngPass;

namespace Png {

// Where the unfiltered rows go. Row passRow of a pass holds `columns`
// pixels of that pass in the file's packing.
class RowSink
{
public:
    virtual ~RowSink() = default;

    // Where the row's samples may be written as they are, because they are
    // already the pixels they stand for; null to have them handed to
    // takeRow. Answers alike for every row of a pass; a row written there
    // is read back as the row above the next one, so it must keep its
    // bytes until then.
    virtual uint8_t* directRow(const PngPass& pass, uint32_t passRow) = 0;
    virtual void takeRow(const uint8_t* samples, uint32_t columns, const PngPass& pass, uint32_t passRow) = 0;
};

// Reads the image data of one frame of the given size: inflates the data of
// its chunks (in file order) as one zlib stream, undoes each row's filter
// and hands the rows to the sink, pass by pass when the image is interlaced.
// Throws PngError, with dataOffset as its place, when the stream is corrupt,
// ends before the last row, or a row names an unknown filter.
void readScanlines(const PngHeader& header, uint32_t width, uint32_t height, std::span<const std::span<const uint8_t>> data,
    size_t dataOffset, RowSink& sink);

}
