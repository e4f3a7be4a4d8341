// Reading 10,000 sprites of a classic sprite file, beside the same runs
// expanded into one buffer with no stream, slot or image.

#include <client/assets/spritemanager.h>
#include <client/game/game.h>
#include <framework/graphics/image/image.h>
#include <framework/resources/resourcemanager.h>

#include <support/sprwriter.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Compares reading sprites through g_sprites with expanding the same run-length records by hand.
// benchSpriteFile builds the file's bytes once and both benchmarks use them: LoadedSpriteFile
// writes them to a temporary directory and loads them, while the baseline walks them straight from
// memory. Ids run from 1 to kSprites in both, so the item rates can be compared.
constexpr uint32_t kSprites = 10000;
constexpr int kSide = 32;

// Sprites of a clear border and a coloured body broken by a few clear
// pixels: about a dozen runs each, like drawn items.
const std::string& benchSpriteFile()
{
    static const std::string bytes = [] {
        SprWriter writer(false, false);
        for (uint32_t id = 0; id < kSprites; ++id) {
            SpritePixels pixels = solidSprite(kSide, static_cast<uint8_t>(id), 80, 160);
            for (int y = 0; y < kSide; ++y) {
                for (int x = 0; x < kSide; ++x) {
                    // A 24 x 24 body stays coloured, and every row of it loses one or two pixels
                    // to the second test. For id 0, row 4 is cleared at x = 19, as 4 + 19 = 23.
                    const bool border = x < 4 || x >= 28 || y < 4 || y >= 28;
                    if (border || (x + y + static_cast<int>(id)) % 23 == 0)
                        pixels[static_cast<size_t>(y * kSide + x) * 4 + 3] = 0;
                }
            }
            writer.sprite(pixels);
        }
        return writer.bytes();
    }();
    return bytes;
}

// The file in a file system of its own, loaded by g_sprites.
class LoadedSpriteFile
{
public:
    LoadedSpriteFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::ofstream(m_dir / "bench.spr", std::ios::binary) << benchSpriteFile();
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
        g_game.setClientVersion(1100);
        m_loaded = g_sprites.loadSpr("/bench");
    }
    ~LoadedSpriteFile()
    {
        g_sprites.unload();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }
    bool isLoaded() const { return m_loaded; }

private:
    std::filesystem::path m_dir;
    bool m_loaded = false;
};

void BM_ClassicSpriteRead(benchmark::State& state)
{
    const LoadedSpriteFile file;
    if (!file.isLoaded()) {
        state.SkipWithError("the sprite file did not load");
        return;
    }
    for (auto _ : state) {
        for (uint32_t id = 1; id <= kSprites; ++id) {
            bool busy = false;
            benchmark::DoNotOptimize(g_sprites.getSpriteImage(id, busy));
        }
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_ClassicSpriteRead)->Unit(benchmark::kMillisecond);

uint32_t loadU32(const uint8_t* bytes)
{
    // The copy lets the four bytes lie at any alignment; they are taken in the host's byte order.
    uint32_t value;
    std::memcpy(&value, bytes, 4);
    return value;
}

void BM_ClassicSpriteRleBaseline(benchmark::State& state)
{
    const std::string& file = benchSpriteFile();
    const auto* bytes = reinterpret_cast<const uint8_t*>(file.data());
    std::vector<uint8_t> pixels(kSide * kSide * 4);
    for (auto _ : state) {
        for (uint32_t id = 1; id <= kSprites; ++id) {
            // The table of offsets starts at byte 6 with four bytes a sprite: id 1 reads its
            // offset at 6, id 2 at 10.
            const uint8_t* record = bytes + loadU32(bytes + 6 + 4 * (id - 1));
            const size_t size = static_cast<size_t>(record[3] | record[4] << 8);
            const uint8_t* runs = record + 5;
            // Clear runs only move the write position, so without this the previous sprite's
            // pixels would show through them.
            std::memset(pixels.data(), 0, pixels.size());
            size_t write = 0;
            // A run is two 16-bit counts, low byte first, then three bytes for each coloured
            // pixel. With 132 clear and 15 coloured, writing starts at byte 528 and fills 60
            // bytes, and read moves on by 4 + 45 = 49. The runs must cover no more than 1,024
            // pixels to stay in the buffer.
            for (size_t read = 0; read + 4 <= size;) {
                const size_t clear = static_cast<size_t>(runs[read] | runs[read + 1] << 8);
                const size_t colored = static_cast<size_t>(runs[read + 2] | runs[read + 3] << 8);
                write += clear * 4;
                for (size_t n = 0; n < colored; ++n, write += 4) {
                    std::memcpy(&pixels[write], runs + read + 4 + n * 3, 3);
                    pixels[write + 3] = 255;
                }
                read += 4 + colored * 3;
            }
            benchmark::DoNotOptimize(pixels.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kSprites);
}
BENCHMARK(BM_ClassicSpriteRleBaseline)->Unit(benchmark::kMillisecond);

} // namespace
