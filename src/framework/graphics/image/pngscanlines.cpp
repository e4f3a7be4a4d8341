#include "pngscanlines.h"

#include "pngerror.h"
#include "pngfilters.h"
#include "pngheader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

#include <zlib.h>

namespace {

// Rows are inflated in batches of about this many bytes: few zlib calls,
// and a batch still fits the cache while its rows are unfiltered and used.
constexpr size_t kBatchBytes = 64 * 1024;

// The zlib stream of one frame, fed from its chunks' data in turn.
class FrameInflater
{
public:
    FrameInflater(std::span<const std::span<const uint8_t>> pieces, size_t offset) : m_pieces(pieces), m_offset(offset)
    {
        if (inflateInit(&m_stream) != Z_OK)
            throw PngError(m_offset, "unable to start inflating image data");
    }
    ~FrameInflater() { inflateEnd(&m_stream); }

    FrameInflater(const FrameInflater&) = delete;
    FrameInflater& operator=(const FrameInflater&) = delete;

    // Fills the buffer with the next bytes of the stream.
    void read(uint8_t* out, size_t size)
    {
        while (size > 0) {
            if (m_ended)
                throw PngError(m_offset, "image data ends before the last row");
            const size_t produced = inflateInto(out, size);
            out += produced;
            size -= produced;
        }
    }

    // Reads on to the end of the stream, so that its checksum is verified;
    // bytes past the last row are let be.
    void finish()
    {
        uint8_t surplus[256];
        while (!m_ended)
            inflateInto(surplus, sizeof surplus);
    }

private:
    size_t inflateInto(uint8_t* out, size_t size)
    {
        if (m_stream.avail_in == 0 && !loadNextPiece())
            throw PngError(m_offset, "image data ends before its compressed stream does");
        const auto room = static_cast<uInt>(std::min<size_t>(size, UINT_MAX));
        m_stream.next_out = out;
        m_stream.avail_out = room;
        const int status = inflate(&m_stream, Z_NO_FLUSH);
        const size_t produced = room - m_stream.avail_out;
        if (status == Z_STREAM_END) {
            m_ended = true;
        } else if (status != Z_OK && status != Z_BUF_ERROR) {
            throw PngError(m_offset, "corrupt image data: {}", m_stream.msg ? m_stream.msg : "inflate failed");
        }
        return produced;
    }

    bool loadNextPiece()
    {
        while (m_nextPiece < m_pieces.size()) {
            const std::span<const uint8_t> piece = m_pieces[m_nextPiece++];
            if (!piece.empty()) {
                // Chunks hold at most 2^31 - 1 bytes, which fits a uInt.
                m_stream.next_in = const_cast<Bytef*>(piece.data());
                m_stream.avail_in = static_cast<uInt>(piece.size());
                return true;
            }
        }
        return false;
    }

    z_stream m_stream{};
    std::span<const std::span<const uint8_t>> m_pieces;
    size_t m_nextPiece = 0;
    size_t m_offset;
    bool m_ended = false;
};

// Rows of one pass, read a batch at a time. Slot 0 of the buffer holds the
// row above the batch (zeros above the pass's first row), so that every row
// finds the one it is filtered against right before it.
class PassReader
{
public:
    PassReader(const PngHeader& header, uint32_t columns, uint32_t rows)
        : m_rowBytes(header.rowBytes(columns)), m_stride(m_rowBytes + 1), m_unit(header.filterUnit()), m_rows(rows),
          m_batchRows(std::clamp<size_t>(kBatchBytes / m_stride, 1, rows)), m_buffer((m_batchRows + 1) * m_stride)
    {}

    void read(FrameInflater& inflater, size_t offset, uint32_t columns, const PngPass& pass, Png::RowSink& sink)
    {
        // Rows written straight to the sink find the row above there.
        const uint8_t* directPrior = m_buffer.data() + 1;
        for (uint32_t first = 0; first < m_rows; first += static_cast<uint32_t>(m_batchRows)) {
            const size_t count = std::min<size_t>(m_batchRows, m_rows - first);
            uint8_t* batch = m_buffer.data() + m_stride;
            inflater.read(batch, count * m_stride);
            for (size_t i = 0; i < count; ++i) {
                uint8_t* row = batch + i * m_stride;
                const uint32_t passRow = static_cast<uint32_t>(first + i);
                const uint8_t filter = row[0];
                if (filter >= kPngFilterCount)
                    throw PngError(offset, "unknown filter type {} in row {}", filter, passRow);
                if (uint8_t* target = sink.directRow(pass, passRow)) {
                    Png::unfilterRow(static_cast<PngFilter>(filter), row + 1, directPrior, target, m_rowBytes, m_unit);
                    directPrior = target;
                } else {
                    Png::unfilterRow(static_cast<PngFilter>(filter), row + 1, row + 1 - m_stride, row + 1, m_rowBytes, m_unit);
                    sink.takeRow(row + 1, columns, pass, passRow);
                }
            }
            std::memcpy(m_buffer.data(), batch + (count - 1) * m_stride, m_stride);
        }
    }

private:
    size_t m_rowBytes;
    size_t m_stride;
    size_t m_unit;
    uint32_t m_rows;
    size_t m_batchRows;
    std::vector<uint8_t> m_buffer;
};

}

namespace Png {

void readScanlines(const PngHeader& header, uint32_t width, uint32_t height, std::span<const std::span<const uint8_t>> data,
    size_t dataOffset, RowSink& sink)
{
    FrameInflater inflater(data, dataOffset);
    if (header.interlaced) {
        for (const PngPass& pass : kAdam7Passes) {
            const uint32_t columns = pass.columns(width);
            const uint32_t rows = pass.rows(height);
            if (columns != 0 && rows != 0)
                PassReader(header, columns, rows).read(inflater, dataOffset, columns, pass, sink);
        }
    } else {
        PassReader(header, width, height).read(inflater, dataOffset, width, kWholeImagePass, sink);
    }
    inflater.finish();
}

}
