// Collecting a map view's visible tiles from a map full of tiles on floors
// 5 to 7: the collection beside the bare diagonal walk that only looks the
// tiles up, and a large view in parallel slices beside the same serially.
// NOTE: until the map store holds tiles, the walk reads a store of its own
// with the same lookups.

#include <client/map/visibletiles.h>

#include <framework/core/threadpool.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

struct BenchViewTile;
using BenchViewTilePtr = std::shared_ptr<BenchViewTile>;

struct BenchViewTile
{
    bool drawable = true;
    bool opaque = false;
    bool drawsOwnTop = true;

    bool isDrawable() const { return drawable; }
    bool isCompletelyCovered(uint8_t, bool) const { return false; }
    bool isCovered(uint8_t) const { return false; }
    bool isFullyOpaque() const { return opaque; }
    bool hasLargeGround() const { return false; }
    void setDrawsOwnTop(bool draws) { drawsOwnTop = draws; }
    // Undoes a false left by setDrawsOwnTop, since the same tiles serve every round.
    void onCollectedByMapView(std::vector<BenchViewTilePtr>&) { drawsOwnTop = true; }
};

class BenchViewMap
{
public:
    BenchViewMap(const Position& camera, const Size& drawDimension)
    {
        for (int z = 5; z <= 7; ++z) {
            // Each floor up moves the area one square along both axes: with the camera on 7, floor
            // 5 is shifted by 2.
            const int shift = camera.z - z;
            // One row more than the height, as the diagonals reach it: in an area of 18 x 14,
            // diagonal 14 starts at row index 14.
            for (int y = 0; y < drawDimension.height + 1; ++y) {
                for (int x = 0; x < drawDimension.width; ++x) {
                    auto tile = std::make_shared<BenchViewTile>();
                    tile->opaque = z == 6 && (x + y) % 2 == 0;
                    m_tiles[Position(camera.x + x - drawDimension.width / 2 + 1 + shift, camera.y + y - drawDimension.height / 2 + 1 + shift,
                        static_cast<uint8_t>(z))] = tile;
                }
            }
        }
    }

    const BenchViewTilePtr& getTile(const Position& position) const
    {
        // Static because the function returns a reference, which must outlive the call for a
        // missing tile too.
        static const BenchViewTilePtr kNone;
        const auto found = m_tiles.find(position);
        return found == m_tiles.end() ? kNone : found->second;
    }

private:
    std::unordered_map<Position, BenchViewTilePtr> m_tiles;
};

struct BenchViewFrame
{
    BenchViewFrame(int width, int height)
        : camera(1000, 1000, 7), drawDimension(width + 3, height + 3), map(camera, drawDimension)
    {
        walk.camera = camera;
        walk.drawDimension = drawDimension;
        // A 15 x 11 view gives an area of 18 x 14 and a centre of (8, 6), so cell (0, 0) lies at
        // (992, 994) on floor 7, the corner the map is filled from.
        walk.virtualCenter = Point(drawDimension.width / 2 - 1, drawDimension.height / 2 - 1);
        walk.lastVisibleFloor = 7;
        walk.scanFloor = 5;
        walk.collectShading = true;
        result.floors.resize(16);
    }

    // Members are initialised in the order declared and the map is built from these two, so they
    // have to stay before it.
    Position camera;
    Size drawDimension;
    BenchViewMap map;
    VisibleTiles::Walk walk;
    VisibleTiles::Slice<BenchViewTilePtr> result;
};

void BM_UpdateVisibleTiles(benchmark::State& state, int width, int height)
{
    BenchViewFrame frame(width, height);
    // Decided by the longer side: 15 x 11 is collected serially, 201 x 201 in parallel.
    if (std::max(width, height) <= 115) {
        for (auto _ : state) {
            VisibleTiles::collectSerial(frame.map, frame.walk, frame.result);
            benchmark::DoNotOptimize(frame.result.floors[7].visibleTiles.data());
        }
        return;
    }
    // One slice per pool thread, copied from the result so that each starts with its 16 floors.
    std::vector<VisibleTiles::Slice<BenchViewTilePtr>> slices(g_threadPool.getThreadCount(), frame.result);
    for (auto _ : state) {
        VisibleTiles::collectParallel(g_threadPool, frame.map, frame.walk, slices, frame.result);
        benchmark::DoNotOptimize(frame.result.floors[7].visibleTiles.data());
    }
    state.counters["workers"] = static_cast<double>(g_threadPool.getThreadCount());
}

void BM_UpdateVisibleTilesSerial(benchmark::State& state, int width, int height)
{
    BenchViewFrame frame(width, height);
    for (auto _ : state) {
        VisibleTiles::collectSerial(frame.map, frame.walk, frame.result);
        benchmark::DoNotOptimize(frame.result.floors[7].visibleTiles.data());
    }
}

// The same diagonals, each tile only looked up and tested for something to draw.
void BM_CollectBaseline(benchmark::State& state, int width, int height)
{
    BenchViewFrame frame(width, height);
    const VisibleTiles::Walk& walk = frame.walk;
    for (auto _ : state) {
        size_t found = 0;
        for (int z = walk.lastVisibleFloor; z >= walk.scanFloor; --z) {
            for (int diagonal = 0; diagonal < walk.diagonalCount(); ++diagonal) {
                // Past the last row the start moves right instead: with a height of 14, diagonal
                // 16 begins at ix = 2, iy = 14.
                int ix = diagonal < walk.drawDimension.height ? 0 : diagonal - walk.drawDimension.height;
                for (int iy = diagonal - ix; iy >= 0 && ix < walk.drawDimension.width; ++ix, --iy) {
                    const int shift = walk.camera.z - z;
                    const Position position(walk.camera.x + ix - walk.virtualCenter.x + shift, walk.camera.y + iy - walk.virtualCenter.y + shift,
                        static_cast<uint8_t>(z));
                    const BenchViewTilePtr& tile = frame.map.getTile(position);
                    if (tile && tile->isDrawable())
                        ++found;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

// The bool exists only so that its initialiser runs and registers the benchmarks at start-up.
[[maybe_unused]] const bool kMapViewBenchmarksRegistered = [] {
    benchmark::RegisterBenchmark("BM_UpdateVisibleTiles/15x11", BM_UpdateVisibleTiles, 15, 11);
    benchmark::RegisterBenchmark("BM_CollectBaseline/15x11", BM_CollectBaseline, 15, 11);
    // Wall time: the parallel slices' work is done on the pool's threads.
    benchmark::RegisterBenchmark("BM_UpdateVisibleTiles/201x201", BM_UpdateVisibleTiles, 201, 201)->UseRealTime();
    // Wall time here too, so that it can be set against the parallel run.
    benchmark::RegisterBenchmark("BM_UpdateVisibleTilesSerial/201x201", BM_UpdateVisibleTilesSerial, 201, 201)->UseRealTime();
    return true;
}();

}
