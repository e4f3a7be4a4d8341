// Decoding and preparing one sprite sheet, beside liblzma's raw decoder alone
// over the same bytes.

#include <client/assets/spritesheetdecoder.h>

#include <support/sheetwriter.h>

#include <benchmark/benchmark.h>

#include <lzma.h>

#include <memory>
#include <random>
#include <string>

namespace {

// A sheet of 32 x 32 sprites with detail in them, about as compressible as
// drawn sprites: each cell's colour with noise in its low bits, and a clear
// quarter of every cell.
const std::string& benchSheet()
{
    static const std::string bytes = [] {
        SheetPixels canvas = sheetCanvas(0);
        std::minstd_rand noise(7);
        for (size_t i = 0; i < canvas.size(); i += 4) {
            const size_t x = i / 4 % kSheetSide;
            const size_t y = i / 4 / kSheetSide;
            if (x % 32 < 8 && y % 32 < 16) {
                canvas[i] = canvas[i + 1] = canvas[i + 2] = canvas[i + 3] = 0;
                continue;
            }
            for (size_t c = 0; c < 3; ++c)
                canvas[i + c] = static_cast<uint8_t>(canvas[i + c] ^ (noise() & 0x0F));
        }
        return sheetFile(canvas);
    }();
    return bytes;
}

void BM_SpriteSheetLoad(benchmark::State& state)
{
    const std::string& bytes = benchSheet();
    for (auto _ : state) {
        auto pixels = decodeSpriteSheet(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        benchmark::DoNotOptimize(pixels.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SpriteSheetLoad)->Unit(benchmark::kMicrosecond);

void BM_SpriteSheetLzmaBaseline(benchmark::State& state)
{
    const std::string& bytes = benchSheet();
    // The writer's prefix is 9 bytes; the alone header follows.
    const auto* header = reinterpret_cast<const uint8_t*>(bytes.data()) + 9;
    lzma_options_lzma options{};
    options.lc = header[0] % 9;
    options.lp = (header[0] / 9) % 5;
    options.pb = header[0] / 45;
    options.dict_size = 1 << 20;
    const lzma_filter filters[] = {{LZMA_FILTER_LZMA1, &options}, {LZMA_VLI_UNKNOWN, nullptr}};
    const size_t outputSize = 589946;
    auto output = std::make_unique<uint8_t[]>(outputSize);
    for (auto _ : state) {
        lzma_stream stream = LZMA_STREAM_INIT;
        if (lzma_raw_decoder(&stream, filters) != LZMA_OK) {
            state.SkipWithError("no lzma decoder");
            return;
        }
        stream.next_in = header + 13;
        stream.avail_in = bytes.size() - 9 - 13;
        stream.next_out = output.get();
        stream.avail_out = outputSize;
        benchmark::DoNotOptimize(lzma_code(&stream, LZMA_RUN));
        lzma_end(&stream);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes.size()));
}
BENCHMARK(BM_SpriteSheetLzmaBaseline)->Unit(benchmark::kMicrosecond);

} // namespace
