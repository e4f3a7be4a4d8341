// Computing a map view's light map: each source over the tiles within its
// reach, beside the plain loop over every tile and every source that gives
// the same bytes.

#include <client/map/view/lightmap.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace {

// Times LightMap::compute against plainLightMap on frames of random light sources. benchLightFrame
// makes the sources, the start indexes and the output buffer, and input() wraps them for either
// function, which then writes four bytes per tile into the frame's pixels. The seed is fixed, so
// both benchmarks of a size work on the same sources. Sizes are registered at start-up by the
// lambda at the end.
constexpr uint16_t kBenchLightTile = 32;

struct BenchLightFrame
{
    int width;
    int height;
    std::vector<LightSource> sources;
    std::vector<uint64_t> starts;
    std::vector<uint8_t> pixels;

    // The input points at this frame's vectors, so the frame has to outlive it and stay where it
    // is.
    LightMapInput input() const { return {width, height, kBenchLightTile, Color::from8bit(215, 40.0f / 255.0f), &sources, &starts}; }
};

// Torches, lamps and glowing creatures spread over the view, of the
// intensities items give (2 to 7), in colours of the whole cube.
BenchLightFrame benchLightFrame(int width, int height, int sourceCount)
{
    BenchLightFrame frame{width, height, {}, {}, {}};
    std::mt19937 random(42);
    std::uniform_int_distribution<int> x(0, frame.width * kBenchLightTile - 1);
    std::uniform_int_distribution<int> y(0, frame.height * kBenchLightTile - 1);
    std::uniform_int_distribution<int> intensity(2, 7);
    std::uniform_int_distribution<int> color(1, 215);
    // Braces evaluate from left to right, so the draws come in a fixed order: intensity, colour,
    // x, y. The positions are pixels, 0 to 575 across a view 18 tiles wide.
    for (int s = 0; s < sourceCount; ++s)
        frame.sources.push_back({static_cast<uint8_t>(intensity(random)), static_cast<uint8_t>(color(random)), x(random), y(random)});
    const auto tiles = static_cast<size_t>(frame.width * frame.height);
    // A start index of 0 lets every source count for every tile, the most work a frame of this
    // size can ask for.
    frame.starts.assign(tiles, 0);
    frame.pixels.assign(tiles * 4, 0);
    return frame;
}

// Every tile against every source from its start index on.
void plainLightMap(const LightMapInput& input, std::vector<uint8_t>& pixels)
{
    const int tile = input.tileSize;
    const int half = tile / 2;
    const std::vector<LightSource>& sources = *input.sources;
    for (int i = 0; i < input.height; ++i) {
        for (int j = 0; j < input.width; ++j) {
            const size_t index = static_cast<size_t>(i * input.width + j);
            // Starting from the ambient light means a source can only brighten a tile.
            auto r = static_cast<int>(input.ambient.rF() * 255.0f);
            auto g = static_cast<int>(input.ambient.gF() * 255.0f);
            auto b = static_cast<int>(input.ambient.bF() * 255.0f);
            for (size_t s = (*input.startIndexes)[index]; s < sources.size(); ++s) {
                // Measured from the tile's centre: column 2 lies at 16 + 2 * 32 = 80.
                const int64_t dx = half + j * tile - sources[s].x;
                const int64_t dy = half + i * tile - sources[s].y;
                const int64_t d2 = dx * dx + dy * dy;
                const int64_t reach = static_cast<int64_t>(tile) * sources[s].intensity;
                // Compares squares to spare the root for sources out of reach. Intensity 5 reaches
                // 160 pixels, so one 200 pixels away is skipped: 25,600 < 40,000.
                if (reach * reach < d2)
                    continue;
                // A fifth per tile of reach left: intensity 5 at 64 pixels gives 1.0 - 0.4 = 0.6.
                // Intensity 7 at the centre would give 1.4, hence the cap at 1 below.
                float u = 0.2f * static_cast<float>(sources[s].intensity) - std::sqrt(static_cast<float>(d2)) / static_cast<float>(tile) * 0.2f;
                if (u < 0.01f)
                    continue;
                u = std::min(u, 1.0f);
                const Color color = Color::from8bit(sources[s].color);
                // Each channel keeps its strongest light instead of a sum, so the order of the
                // sources doesn't matter and overlapping lights can't overflow a byte.
                r = std::max(r, static_cast<int>(color.rF() * u * 255.0f));
                g = std::max(g, static_cast<int>(color.gF() * u * 255.0f));
                b = std::max(b, static_cast<int>(color.bF() * u * 255.0f));
            }
            pixels[index * 4] = static_cast<uint8_t>(r);
            pixels[index * 4 + 1] = static_cast<uint8_t>(g);
            pixels[index * 4 + 2] = static_cast<uint8_t>(b);
            pixels[index * 4 + 3] = 255;
        }
    }
}

void BM_LightMap(benchmark::State& state, int width, int height, int sourceCount)
{
    BenchLightFrame frame = benchLightFrame(width, height, sourceCount);
    const LightMapInput input = frame.input();
    for (auto _ : state) {
        LightMap::compute(input, frame.pixels);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

void BM_LightMapAllPairs(benchmark::State& state, int width, int height, int sourceCount)
{
    BenchLightFrame frame = benchLightFrame(width, height, sourceCount);
    const LightMapInput input = frame.input();
    for (auto _ : state) {
        plainLightMap(input, frame.pixels);
        benchmark::DoNotOptimize(frame.pixels.data());
    }
}

// Named "<width>x<height>/<sources>".
[[maybe_unused]] const bool kLightMapBenchmarksRegistered = [] {
    struct Size
    {
        int width;
        int height;
        int sources;
    };
    // The plain loop looks at 18 * 14 * 100 = 25,200 pairs of tile and source for the small size
    // and 16,646,400 for the large one.
    for (const Size size : {Size{18, 14, 100}, Size{204, 204, 400}}) {
        const std::string suffix = "/" + std::to_string(size.width) + "x" + std::to_string(size.height) + "/" + std::to_string(size.sources);
        benchmark::RegisterBenchmark(("BM_LightMap" + suffix).c_str(), BM_LightMap, size.width, size.height, size.sources);
        benchmark::RegisterBenchmark(("BM_LightMapAllPairs" + suffix).c_str(), BM_LightMapAllPairs, size.width, size.height, size.sources);
    }
    return true;
}();

}
