// Receiving framed messages of 1 KiB and 16 KiB (XTEA-enciphered, and
// either compressed as whole raw-deflate streams or Adler-32 checked),
// through the framing over an input message, against the same steps done
// bare over the same bytes in the same run: zlib's inflate and adler32 and
// our XTEA, with nothing around them.

#include <framework/net/clientversion.h>
#include <framework/net/inputmessage.h>
#include <framework/net/messageframing.h>
#include <framework/net/xtea.h>

#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Builds one enciphered frame in memory and receives it over and over, once through MessageFraming
// and once with direct calls to zlib and Xtea. compressedFrame and checksummedFrame lay out the
// two wire formats, and receiveFramed runs the framed side of both pairs. The bare rows start from
// the same frame and skip its plain header by means of Frame::blocksAt. Throughput is counted in
// payload bytes, not bytes on the wire, so the rows of a pair compare directly.
constexpr Xtea::Key kKey = {0x01234567, 0x89ABCDEF, 0xFEDCBA98, 0x76543210};
constexpr uint16_t kOldVersion = 1098;
constexpr uint16_t kNewVersion = 1405;

// Text that compresses about as well as game messages do: words from a
// small vocabulary in a pseudo-random order, with numbers among them.
std::string gameLikePayload(size_t size)
{
    static const char* const kWords[] = {"creature ", "tile ", "item ", "moves ", "north ", "1234 ", "health ", "spell ", "42 ", "the "};
    std::string payload;
    // The fixed seed gives the same text for the same size on every call, so both rows of a pair
    // handle identical bytes.
    uint32_t state = 12345;
    while (payload.size() < size) {
        state = state * 1103515245 + 12345;
        // The low bits of such a generator repeat with a short period, so the word is picked from
        // the upper half of the state.
        payload += kWords[(state >> 16) % std::size(kWords)];
    }
    // The last word usually runs past the size; cutting it makes the payload exact, which the
    // check in receiveFramed relies on.
    payload.resize(size);
    return payload;
}

std::string deflateWhole(const std::string& payload)
{
    z_stream stream{};
    // Negative window bits make a raw deflate stream, without zlib's header and trailer; the
    // inflating side has to use -15 as well.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // the stream. The unused tail is cut off afterwards.
    std::string output(deflateBound(&stream, payload.size()), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(payload.data()));
    stream.avail_in = static_cast<uInt>(payload.size());
    stream.next_out = reinterpret_cast<Bytef*>(output.data());
    stream.avail_out = static_cast<uInt>(output.size());
    deflate(&stream, Z_FINISH);
    output.resize(output.size() - stream.avail_out);
    deflateEnd(&stream);
    return output;
}

// Appends the low `width` bytes of the value, least significant first: 1036 (0x040C) with width 2
// becomes 0x0C, 0x04.
void put(std::vector<uint8_t>& bytes, uint32_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// A frame as a server sends it, and where its blocks start.
struct Frame
{
    std::vector<uint8_t> bytes;
    size_t blocksAt = 0;
};

// New framing, sequenced, XTEA, compressed.
Frame compressedFrame(const std::string& payload)
{
    const std::string deflated = deflateWhole(payload);
    // One byte for the padding count, the stream and the padding must together fill whole 8-byte
    // blocks. For 500 deflated bytes, 500 % 8 is 4, so the padding is 3 and the total 1 + 500 + 3
    // = 504, or 63 blocks.
    const auto padding = static_cast<uint8_t>(7 - deflated.size() % 8);
    std::vector<uint8_t> blocks{padding};
    blocks.insert(blocks.end(), deflated.begin(), deflated.end());
    blocks.resize(blocks.size() + padding);
    Xtea::encipher(blocks, kKey);
    Frame frame;
    // This size field counts 8-byte blocks and leaves out the four bytes that follow it; the old
    // framing counts bytes and includes its checksum.
    put(frame.bytes, static_cast<uint32_t>(blocks.size() / 8), 2);
    put(frame.bytes, MessageFraming::kCompressedBit, 4);
    frame.blocksAt = frame.bytes.size();
    frame.bytes.insert(frame.bytes.end(), blocks.begin(), blocks.end());
    return frame;
}

// Old framing, checksum, XTEA.
Frame checksummedFrame(const std::string& payload)
{
    std::vector<uint8_t> blocks;
    put(blocks, static_cast<uint32_t>(payload.size()), 2);
    blocks.insert(blocks.end(), payload.begin(), payload.end());
    // Rounds up to whole blocks. A payload of 1024 with its two length bytes is 1026, which
    // becomes 1032; the inner length tells the payload from the fill.
    blocks.resize((blocks.size() + 7) / 8 * 8);
    Xtea::encipher(blocks, kKey);
    Frame frame;
    put(frame.bytes, static_cast<uint32_t>(blocks.size() + 4), 2);
    // Taken after the enciphering, so the checksum covers the enciphered bytes and is checked
    // before deciphering. With 1032 bytes of blocks the size field above holds 1036.
    put(frame.bytes, static_cast<uint32_t>(adler32(1, blocks.data(), static_cast<uInt>(blocks.size()))), 4);
    frame.blocksAt = frame.bytes.size();
    frame.bytes.insert(frame.bytes.end(), blocks.begin(), blocks.end());
    return frame;
}

void receiveFramed(benchmark::State& state, uint16_t version, const Frame& frame, MessageFraming& framing, size_t payloadSize)
{
    setClientVersionSource([version] { return version; });
    framing.setXteaKey(kKey);
    framing.enableXtea();
    InputMessage message;
    // What follows the two size bytes: the sequence or checksum field and the blocks.
    const auto bodySize = static_cast<uint16_t>(frame.bytes.size() - 2);
    for (auto _ : state) {
        framing.prepareReceive(message);
        if (!framing.readFrameSize(message, frame.bytes.data(), 2) || !framing.readFrameBody(message, frame.bytes.data() + 2, bodySize)) {
            state.SkipWithError("the frame was refused");
            break;
        }
        benchmark::DoNotOptimize(message.getReadBuffer());
    }
    // The message still holds the last frame received, so its unread size shows whether unwrapping
    // left exactly the payload.
    if (static_cast<size_t>(message.getUnreadSize()) != payloadSize)
        state.SkipWithError("the payload came out wrong");
    // The version source is global; clearing it keeps this run's version from reaching the next
    // benchmark.
    setClientVersionSource({});
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(payloadSize));
}

void BM_FramedCompressed(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    MessageFraming framing;
    framing.enableSequenced();
    receiveFramed(state, kNewVersion, compressedFrame(gameLikePayload(size)), framing, size);
}

void BM_BareInflateAndXtea(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const Frame frame = compressedFrame(gameLikePayload(size));
    std::vector<uint8_t> work(frame.bytes.size());
    std::vector<uint8_t> output(65536);
    z_stream stream{};
    // Set up once and only reset between passes, so the loop does not time zlib's allocations.
    inflateInit2(&stream, -15);
    for (auto _ : state) {
        // Deciphering works in place, so each pass needs a fresh copy of the enciphered frame.
        std::memcpy(work.data(), frame.bytes.data(), frame.bytes.size());
        const std::span blocks(work.data() + frame.blocksAt, work.size() - frame.blocksAt);
        Xtea::decipher(blocks, kKey);
        stream.next_in = blocks.data() + 1;
        // The first deciphered byte is the padding count. With 504 bytes and a count of 3, the
        // stream is the 500 bytes after it.
        stream.avail_in = static_cast<uInt>(blocks.size() - 1 - blocks[0]);
        stream.next_out = output.data();
        stream.avail_out = static_cast<uInt>(output.size());
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END) {
            state.SkipWithError("inflate failed");
            break;
        }
        inflateReset(&stream);
        benchmark::DoNotOptimize(output.data());
    }
    inflateEnd(&stream);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

void BM_FramedChecksummed(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    MessageFraming framing;
    framing.enableChecksum();
    receiveFramed(state, kOldVersion, checksummedFrame(gameLikePayload(size)), framing, size);
}

void BM_BareAdlerAndXtea(benchmark::State& state)
{
    const auto size = static_cast<size_t>(state.range(0));
    const Frame frame = checksummedFrame(gameLikePayload(size));
    std::vector<uint8_t> work(frame.bytes.size());
    for (auto _ : state) {
        std::memcpy(work.data(), frame.bytes.data(), frame.bytes.size());
        const std::span blocks(work.data() + frame.blocksAt, work.size() - frame.blocksAt);
        // The checksum must be taken before the blocks are deciphered in place, since it was made
        // over the enciphered bytes.
        benchmark::DoNotOptimize(adler32(1, blocks.data(), static_cast<uInt>(blocks.size())));
        Xtea::decipher(blocks, kKey);
        benchmark::DoNotOptimize(work.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(size));
}

}

BENCHMARK(BM_FramedCompressed)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BareInflateAndXtea)->Arg(1024)->Arg(16384);
BENCHMARK(BM_FramedChecksummed)->Arg(1024)->Arg(16384);
BENCHMARK(BM_BareAdlerAndXtea)->Arg(1024)->Arg(16384);
