/*
 * Turns RGBA pixels into a complete PNG on a stream. savePng checks the size, then compressImage
 * feeds the rows to two deflate streams side by side, one raw and one filtered, and keeps the
 * shorter result. trimWindowHeader adjusts that result before it is cut into IDAT chunks, since
 * their CRCs cover the bytes as written. Compression ends in memory before the first byte goes
 * out, so a failure there leaves the output untouched.
 */
#include "pngencoder.h"

#include "pngfilters.h"
#include "pngformat.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <array>
#include <exception>
#include <limits>
#include <ostream>
#include <span>
#include <vector>

#include <zlib.h>

namespace {

constexpr int kChannels = 4;
constexpr size_t kMaxIdatLength = 32768;
// What fits the 32-bit lengths of zlib and of a chunk with room to spare.
constexpr uint64_t kMaxImageDataBytes = 0x7FFF0000;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr size_t kOutputPiece = 64 * 1024;

// One deflate stream at level 9 collecting its output in memory.
class Deflater
{
public:
    explicit Deflater(int strategy)
    {
        if (deflateInit2(&m_stream, Z_BEST_COMPRESSION, Z_DEFLATED, kWindowBits, kMemoryLevel, strategy) != Z_OK)
            throw stdext::exception("unable to start deflate");
    }
    ~Deflater() { deflateEnd(&m_stream); }

    // A copy would share zlib's internal state, and both destructors would free it.
    Deflater(const Deflater&) = delete;
    Deflater& operator=(const Deflater&) = delete;

    void write(const uint8_t* data, size_t size) { run(data, size, Z_NO_FLUSH); }
    void finish() { run(nullptr, 0, Z_FINISH); }
    size_t size() const { return m_used; }
    std::vector<uint8_t> takeOutput()
    {
        m_output.resize(m_used);
        return std::move(m_output);
    }

private:
    // Gives deflate room until it has nothing left to do. The buffer grows from 64 KiB by
    // doubling, and growth may move it, so next_out is set afresh in each round.
    void run(const uint8_t* data, size_t size, int flush)
    {
        m_stream.next_in = const_cast<Bytef*>(data);
        m_stream.avail_in = static_cast<uInt>(size);
        for (;;) {
            if (m_used == m_output.size())
                m_output.resize(std::max(m_output.size() * 2, kOutputPiece));
            const auto room = static_cast<uInt>(m_output.size() - m_used);
            m_stream.next_out = m_output.data() + m_used;
            m_stream.avail_out = room;
            const int status = deflate(&m_stream, flush);
            m_used += room - m_stream.avail_out;
            if (status == Z_STREAM_ERROR)
                throw stdext::exception("deflate failed");
            // A full output buffer may mean that deflate still holds bytes back, so a plain write
            // ends only with room left over. The extra round may make no progress and return
            // Z_BUF_ERROR, which is not treated as a failure. Finishing goes on until
            // Z_STREAM_END.
            const bool done = flush == Z_FINISH ? status == Z_STREAM_END : m_stream.avail_in == 0 && m_stream.avail_out != 0;
            if (done)
                return;
        }
    }

    z_stream m_stream{};
    std::vector<uint8_t> m_output;
    size_t m_used = 0;
};

// The cost of a filtered row: its bytes read as signed differences, summed
// by size. Stops counting once past limit.
uint64_t filterCost(const uint8_t* bytes, size_t length, uint64_t limit)
{
    uint64_t cost = 0;
    // Bytes 1, 255 and 128 cost 1 + 1 + 128 = 130. A sum cut short is already above limit, so the
    // caller's comparison still rejects it.
    for (size_t i = 0; i < length && cost <= limit; ++i)
        cost += bytes[i] < 128 ? bytes[i] : 256 - bytes[i];
    return cost;
}

// Filters the row with each filter worth trying and answers the cheapest.
// rows holds one buffer per filter, each starting with its type byte.
const std::vector<uint8_t>& chooseFilteredRow(
    std::array<std::vector<uint8_t>, kPngFilterCount>& rows, const uint8_t* row, const uint8_t* prior, size_t length)
{
    const PngFilter candidates[] = {PngFilter::None, PngFilter::Sub, PngFilter::Up, PngFilter::Average, PngFilter::Paeth};
    // Up, average and Paeth have nothing above the first row to work with.
    const size_t tried = prior ? std::size(candidates) : 2;
    const std::vector<uint8_t>* best = nullptr;
    uint64_t bestCost = std::numeric_limits<uint64_t>::max();
    for (size_t i = 0; i < tried; ++i) {
        std::vector<uint8_t>& filtered = rows[static_cast<size_t>(candidates[i])];
        Png::filterRow(candidates[i], row, prior, length, kChannels, filtered.data() + 1);
        const uint64_t cost = filterCost(filtered.data() + 1, length, bestCost);
        // On a tie the earlier candidate stays. The buffers are reused for each row, so the answer
        // holds only until the next call.
        if (cost < bestCost) {
            bestCost = cost;
            best = &filtered;
        }
    }
    return *best;
}

// The zlib header asks for a 32 KiB window by default; a small image needs
// less, and a decoder may then allocate less. Shrinks the window to the
// smallest power of two (at least 256 bytes) that covers the data.
void trimWindowHeader(std::vector<uint8_t>& stream, uint64_t dataBytes)
{
    if (stream.size() < 2 || (stream[0] & 0x0F) != 8 || (stream[0] & 0x80) != 0)
        return;
    int windowCode = stream[0] >> 4;
    const int original = windowCode;
    // Code c stands for a window of 2^(c + 8) bytes, so the loop asks whether half the window
    // would still do. For 1000 bytes, code 7 falls to 2: 1024 bytes suffice and 512 do not.
    while ((uint64_t{1} << (windowCode + 7)) >= dataBytes && (uint64_t{1} << (windowCode + 7)) >= 256)
        --windowCode;
    if (windowCode == original)
        return;
    stream[0] = static_cast<uint8_t>(windowCode << 4 | 8);
    const int top = stream[1] & 0xE0;
    // The two header bytes, read as a big-endian number, must be a multiple of 31; the low five
    // bits are set for that and the top three kept. With bytes 40 and 192, 10432 leaves 16, so the
    // second becomes 192 + 31 - 16 = 207, and 10447 = 31 * 337.
    stream[1] = static_cast<uint8_t>(top + 31 - ((stream[0] * 256 + top) % 31));
}

void writeChunk(std::ostream& out, uint32_t type, std::span<const uint8_t> data)
{
    uint8_t header[Png::kChunkHeaderSize];
    Png::storeU32(static_cast<uint32_t>(data.size()), header);
    Png::storeU32(type, header + 4);
    uint8_t crc[Png::kChunkCrcSize];
    Png::storeU32(Png::chunkCrc(type, data), crc);
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    out.write(reinterpret_cast<const char*>(crc), sizeof crc);
}

void writeHeader(std::ostream& out, uint32_t width, uint32_t height)
{
    uint8_t data[13] = {};
    Png::storeU32(width, data);
    Png::storeU32(height, data + 4);
    // Eight bits per sample, colour type 6 (RGBA); the zeros after them mean deflate, the standard
    // filter set and no interlacing.
    data[8] = 8;
    data[9] = 6;
    out.write(reinterpret_cast<const char*>(Png::kSignature.data()), Png::kSignature.size());
    writeChunk(out, Png::kIHDR, data);
}

// Compresses the rows both ways and answers the smaller stream.
std::vector<uint8_t> compressImage(uint32_t width, uint32_t height, const uint8_t* pixels)
{
    const size_t length = static_cast<size_t>(width) * kChannels;
    std::array<std::vector<uint8_t>, kPngFilterCount> rows;
    for (size_t filter = 0; filter < rows.size(); ++filter) {
        // One byte longer than a row: the filter's number goes first and stays there, as filterRow
        // writes behind it.
        rows[filter].resize(length + 1);
        rows[filter][0] = static_cast<uint8_t>(filter);
    }

    Deflater plain(Z_DEFAULT_STRATEGY);
    Deflater filtered(Z_FILTERED);
    const uint8_t noFilter = 0;
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = pixels + y * length;
        const uint8_t* prior = y > 0 ? row - length : nullptr;
        plain.write(&noFilter, 1);
        plain.write(row, length);
        const std::vector<uint8_t>& chosen = chooseFilteredRow(rows, row, prior, length);
        filtered.write(chosen.data(), chosen.size());
    }
    plain.finish();
    filtered.finish();
    return filtered.size() < plain.size() ? filtered.takeOutput() : plain.takeOutput();
}

}

bool savePng(std::ostream& out, uint32_t width, uint32_t height, int channels, const uint8_t* pixels)
{
    // Each row counts its filter byte too: 2 x 2 pixels make 2 * (2 * 4 + 1) = 18 bytes.
    const uint64_t dataBytes = uint64_t{height} * (uint64_t{width} * kChannels + 1);
    if (channels != kChannels || width == 0 || height == 0 || dataBytes > kMaxImageDataBytes || !pixels) {
        g_logger.error("Unable to write a PNG of {}x{} pixels with {} channels", width, height, channels);
        return false;
    }

    std::vector<uint8_t> stream;
    try {
        stream = compressImage(width, height, pixels);
    } catch (const std::exception& error) {
        g_logger.error("Unable to write a PNG of {}x{} pixels: {}", width, height, error.what());
        return false;
    }
    trimWindowHeader(stream, dataBytes);

    writeHeader(out, width, height);
    // A stream of 70000 bytes becomes chunks of 32768, 32768 and 4464.
    for (size_t done = 0; done < stream.size(); done += kMaxIdatLength)
        writeChunk(out, Png::kIDAT, std::span(stream).subspan(done, std::min(kMaxIdatLength, stream.size() - done)));
    writeChunk(out, Png::kIEND, {});
    return true;
}
