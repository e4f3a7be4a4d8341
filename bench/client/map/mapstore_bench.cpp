// Tile lookups of the map store beside a plain array of tile pointers: the
// 18 x 14 x 8 area around 1,000 random centres of a 2048 x 2048 floor set,
// the cells a map view reads. Tiles stand on every eighth square of each
// axis, so one cell in 64 holds one and every block is in use.

#include <client/map/map.h>
#include <client/map/tile.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace mapstorebench {
namespace {

constexpr int kSide = 2048;
constexpr int kFloors = 8;
constexpr int kCentres = 1000;
constexpr int kTileSpacing = 8;

struct FreeDeleter
{
    void operator()(void* memory) const { std::free(memory); }
};

size_t denseIndex(int x, int y, int z)
{
    return (static_cast<size_t>(z) * kSide + static_cast<size_t>(y)) * kSide + static_cast<size_t>(x);
}

// The map and the array hold the same tiles; the array is zero pages until
// written, so only what the benchmark touches costs memory.
struct FloorSet
{
    FloorSet()
    {
        g_map.init();
        const size_t cells = static_cast<size_t>(kSide) * kSide * kFloors;
        dense.reset(static_cast<Tile**>(std::calloc(cells, sizeof(Tile*))));
        for (int z = 0; z < kFloors; ++z) {
            for (int y = 0; y < kSide; y += kTileSpacing) {
                for (int x = 0; x < kSide; x += kTileSpacing)
                    dense.get()[denseIndex(x, y, z)] = g_map.getOrCreateTile({x, y, static_cast<uint8_t>(z)}).get();
            }
        }
        std::mt19937 random(64);
        std::uniform_int_distribution<int> coordinate(8, kSide - 9);
        for (int i = 0; i < kCentres; ++i)
            centres.emplace_back(coordinate(random), coordinate(random), 7);
    }
    ~FloorSet() { g_map.clean(); }

    std::unique_ptr<Tile*, FreeDeleter> dense;
    std::vector<Position> centres;
};

template<typename Lookup>
size_t readAreas(const FloorSet& set, Lookup lookup)
{
    size_t found = 0;
    for (const Position& centre : set.centres) {
        for (int z = 0; z < kFloors; ++z) {
            for (int y = centre.y - 6; y <= centre.y + 7; ++y) {
                for (int x = centre.x - 8; x <= centre.x + 9; ++x)
                    found += lookup(x, y, z) != nullptr;
            }
        }
    }
    return found;
}

void BM_MapGetTile(benchmark::State& state)
{
    const FloorSet set;
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAreas(set, [](int x, int y, int z) { return g_map.getTile({x, y, static_cast<uint8_t>(z)}).get(); }));
    }
    state.SetItemsProcessed(state.iterations() * kCentres * 18 * 14 * kFloors);
}
BENCHMARK(BM_MapGetTile)->Unit(benchmark::kMillisecond);

void BM_DenseGetTile(benchmark::State& state)
{
    const FloorSet set;
    Tile* const* dense = set.dense.get();
    for (auto _ : state) {
        benchmark::DoNotOptimize(readAreas(set, [dense](int x, int y, int z) { return dense[denseIndex(x, y, z)]; }));
    }
    state.SetItemsProcessed(state.iterations() * kCentres * 18 * 14 * kFloors);
}
BENCHMARK(BM_DenseGetTile)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace mapstorebench
