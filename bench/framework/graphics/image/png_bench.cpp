// Decoding a large PNG against zlib's bare inflate of the same image data,
// the floor any decoder stands on.

#include <framework/graphics/image/apngdecoder.h>
#include <framework/graphics/image/pngencoder.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <zlib.h>

namespace {

// Draws one synthetic 2048 x 2048 RGBA picture, encodes it with savePng and times two readers of
// it: loadApng on the whole file and zlib's inflate on the joined IDAT data. encodedImage()
// prepares both inputs on its first call and keeps them for the process. Both runs report the same
// uncompressed size as bytes processed, so their throughputs can be compared.
constexpr uint32_t kSide = 2048;
constexpr uint32_t kTile = 32;

// Something like a game screen: a sky gradient, tiles of hard-edged sprites
// from a small palette with transparent gaps, and grainy ground.
std::vector<uint8_t> gameLikePixels()
{
    std::vector<uint8_t> pixels(size_t{kSide} * kSide * 4);
    // A fixed seed gives the same picture, and so the same compressed size, on every run.
    uint32_t seed = 12345;
    const auto random = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        // The sum above wraps at 32 bits, and the low bits of such a generator repeat after short
        // periods, so the top byte is taken.
        return seed >> 24;
    };
    const uint8_t palette[6][3] = {{34, 139, 34}, {139, 69, 19}, {200, 200, 210}, {30, 30, 40}, {220, 180, 60}, {90, 120, 200}};
    for (uint32_t y = 0; y < kSide; ++y) {
        for (uint32_t x = 0; x < kSide; ++x) {
            uint8_t* pixel = &pixels[(size_t{y} * kSide + x) * 4];
            const uint32_t tileX = x / kTile;
            const uint32_t tileY = y / kTile;
            if (y < kSide / 4) {
                // The top 512 rows: red goes from 60 to 123 and green from 120 to 171, so neither
                // overflows its byte.
                pixel[0] = static_cast<uint8_t>(60 + y / 8);
                pixel[1] = static_cast<uint8_t>(120 + y / 10);
                pixel[2] = 230;
                pixel[3] = 255;
            } else if ((tileX * 7 + tileY * 3) % 5 != 0) {
                // A sprite: rings and bars from the palette, clear corners.
                const uint32_t u = x % kTile;
                const uint32_t v = y % kTile;
                const uint32_t shape = (tileX * 31 + tileY * 17) % 6;
                const bool clear = (u < 3 && v < 3) || (u > 28 && v > 28);
                // Each tile cycles through three neighbouring palette entries. Tile (2, 16) has
                // shape 334 % 6 = 4; at u = 5, v = 9 the step is (1 + 1) % 3 = 2, so the entry is
                // (4 + 2) % 6 = 0.
                const uint8_t* color = palette[(shape + (u / 4 + v / 8) % 3) % 6];
                pixel[0] = color[0];
                pixel[1] = color[1];
                pixel[2] = color[2];
                // Only alpha is cleared; the colour under a transparent pixel stays and has to be
                // encoded too.
                pixel[3] = clear ? 0 : 255;
            } else {
                const uint32_t grain = random() % 24;
                pixel[0] = static_cast<uint8_t>(100 + grain);
                pixel[1] = static_cast<uint8_t>(80 + grain);
                pixel[2] = static_cast<uint8_t>(50 + grain / 2);
                pixel[3] = 255;
            }
        }
    }
    return pixels;
}

struct EncodedImage
{
    std::string file;
    std::string imageData;
};

// The static is filled once, on the first call, so the picture is encoded a single time and the
// references that callers hold stay valid.
const EncodedImage& encodedImage()
{
    static const EncodedImage image = [] {
        const std::vector<uint8_t> pixels = gameLikePixels();
        std::ostringstream out;
        savePng(out, kSide, kSide, 4, pixels.data());
        EncodedImage encoded{out.str(), {}};
        const std::string& file = encoded.file;
        // Chunks start after the 8-byte signature. Each has 4 bytes of length, 4 of type, the data
        // and a 4-byte CRC, hence the 12 bytes besides the data.
        for (size_t offset = 8; offset + 12 <= file.size();) {
            // Through uint8_t first, since a plain char may be signed and a byte of 0x80 or more
            // would spread its sign over the upper bits.
            const auto byte = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(file[at])); };
            const uint32_t length = byte(offset) << 24 | byte(offset + 1) << 16 | byte(offset + 2) << 8 | byte(offset + 3);
            // A PNG may split its image data over several IDAT chunks; only their contents joined
            // in order form the one zlib stream.
            if (file.compare(offset + 4, 4, "IDAT") == 0)
                encoded.imageData.append(file, offset + 8, length);
            // With the 13 data bytes of an IHDR, the offset goes from 8 to 33.
            offset += 12 + length;
        }
        return encoded;
    }();
    return image;
}

// PNG puts a filter byte before each row, so the inflated data is 2048 * 8193 = 16,779,264 bytes,
// 2048 more than the pixels.
constexpr size_t kRawBytes = size_t{kSide} * (kSide * 4 + 1);

void BM_PngDecode(benchmark::State& state)
{
    const std::string& file = encodedImage().file;
    const std::span bytes(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    for (auto _ : state) {
        // Made afresh each pass, so no pass starts with the frames of the one before.
        ApngData decoded;
        if (loadApng(bytes, decoded) != ApngStatus::Decoded)
            state.SkipWithError("decode failed");
        benchmark::DoNotOptimize(decoded.frames.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
    state.counters["compressed"] = static_cast<double>(encodedImage().imageData.size());
}
BENCHMARK(BM_PngDecode)->Unit(benchmark::kMillisecond);

// The baseline: zlib alone, one call over all of the IDAT bytes into a
// buffer made beforehand.
void BM_PngInflateOnly(benchmark::State& state)
{
    const std::string& data = encodedImage().imageData;
    std::vector<uint8_t> out(kRawBytes);
    for (auto _ : state) {
        z_stream stream{};
        // The zeroed stream holds null allocator pointers, which make zlib use its own.
        inflateInit(&stream);
        // The cast is for zlib's non-const next_in; inflate only reads the input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
        stream.avail_in = static_cast<uInt>(data.size());
        stream.next_out = out.data();
        stream.avail_out = static_cast<uInt>(out.size());
        // All input is present and the buffer fits the whole output, so a single call has to reach
        // the end of the stream; any other result means bad data or a wrong kRawBytes.
        if (inflate(&stream, Z_FINISH) != Z_STREAM_END)
            state.SkipWithError("inflate failed");
        // Frees what inflateInit allocated; without it every pass would leak a decoder state.
        inflateEnd(&stream);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kRawBytes));
}
BENCHMARK(BM_PngInflateOnly)->Unit(benchmark::kMillisecond);

}
