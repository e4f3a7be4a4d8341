// Loading a minimap file of 2,000 blocks into g_minimap, beside a walk over
// the same records that only inflates each block with zlib into one buffer,
// and one that inflates each into fresh memory.

#include <client/map/minimap/minimap.h>
#include <client/map/minimap/minimapblock.h>
#include <client/map/minimap/zbmmfile.h>
#include <framework/resources/resourcemanager.h>

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kBenchZbmmBlocks = 2000;

// Blocks of a few colours in patches of 8 x 8 tiles with walls here and
// there, as the minimap of a walked world holds them.
const std::string& benchZbmmFile()
{
    static const std::string bytes = [] {
        ZbmmWriter writer;
        std::vector<MinimapTile> tiles(MinimapBlock::kTileCount);
        for (int block = 0; block < kBenchZbmmBlocks; ++block) {
            for (int y = 0; y < MinimapBlock::kSize; ++y) {
                for (int x = 0; x < MinimapBlock::kSize; ++x) {
                    const int patch = x / 8 + y / 8 + block;
                    const bool wall = (x * 7 + y * 13 + block) % 29 == 0;
                    tiles[static_cast<size_t>(y * MinimapBlock::kSize + x)] = {
                        static_cast<uint8_t>(wall ? 7 : 1), static_cast<uint8_t>(wall ? 86 : 24 + patch % 5 * 6), 15};
                }
            }
            const int column = block % 40;
            const int row = block / 40;
            writer.addBlock(static_cast<uint16_t>(30000 + column * 64), static_cast<uint16_t>(30000 + row * 64),
                static_cast<uint8_t>(block % 3 + 6), reinterpret_cast<const uint8_t*>(tiles.data()));
        }
        return writer.finish();
    }();
    return bytes;
}

class BenchZbmmFile
{
public:
    BenchZbmmFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::ofstream(m_dir / "bench.zbmm", std::ios::binary) << benchZbmmFile();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
    }
    ~BenchZbmmFile()
    {
        g_minimap.clean();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

private:
    std::filesystem::path m_dir;
};

void BM_LoadZbmm(benchmark::State& state)
{
    const BenchZbmmFile file;
    for (auto _ : state) {
        // A load normally starts from an empty minimap.
        state.PauseTiming();
        g_minimap.clean();
        state.ResumeTiming();
        if (!g_minimap.loadZbmm("/bench.zbmm")) {
            state.SkipWithError("the minimap file did not load");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kBenchZbmmBlocks);
}
BENCHMARK(BM_LoadZbmm)->Unit(benchmark::kMillisecond);

uint16_t benchU16(const std::string& bytes, size_t at)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[at]) | static_cast<uint8_t>(bytes[at + 1]) << 8);
}

void BM_UncompressZbmmRecords(benchmark::State& state)
{
    const std::string& bytes = benchZbmmFile();
    std::vector<uint8_t> tiles(MinimapBlock::kByteSize);
    for (auto _ : state) {
        size_t at = benchU16(bytes, 4);
        while (static_cast<uint8_t>(bytes[at + 4]) != 255) {
            const uint16_t length = benchU16(bytes, at + 5);
            uLongf inflated = MinimapBlock::kByteSize;
            uncompress(tiles.data(), &inflated, reinterpret_cast<const Bytef*>(bytes.data() + at + 7), length);
            at += 7 + length;
        }
        benchmark::DoNotOptimize(tiles.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchZbmmBlocks);
}
BENCHMARK(BM_UncompressZbmmRecords)->Unit(benchmark::kMillisecond);

// The same walk inflating each record into a buffer of its own, all of them
// freed before the next run as clean() frees the blocks: the share of a load
// that is the fresh memory itself.
void BM_UncompressZbmmRecordsIntoNewBuffers(benchmark::State& state)
{
    const std::string& bytes = benchZbmmFile();
    std::vector<std::unique_ptr<uint8_t[]>> buffers;
    buffers.reserve(kBenchZbmmBlocks);
    for (auto _ : state) {
        state.PauseTiming();
        buffers.clear();
        state.ResumeTiming();
        size_t at = benchU16(bytes, 4);
        while (static_cast<uint8_t>(bytes[at + 4]) != 255) {
            const uint16_t length = benchU16(bytes, at + 5);
            auto& tiles = buffers.emplace_back(new uint8_t[MinimapBlock::kByteSize]);
            uLongf inflated = MinimapBlock::kByteSize;
            uncompress(tiles.get(), &inflated, reinterpret_cast<const Bytef*>(bytes.data() + at + 7), length);
            at += 7 + length;
        }
        benchmark::DoNotOptimize(buffers.data());
    }
    state.SetItemsProcessed(state.iterations() * kBenchZbmmBlocks);
}
BENCHMARK(BM_UncompressZbmmRecordsIntoNewBuffers)->Unit(benchmark::kMillisecond);

} // namespace
