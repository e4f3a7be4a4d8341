// A map view collecting its visible tiles from g_map, full of tiles on
// floors 5 to 7: a 15 x 11 view beside the bare diagonal walk that only
// looks each tile up and asks whether it has anything to draw, and a 201 x
// 201 view, collected in parallel slices, beside the same walk on one thread.

#include <client/assets/thingattr.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/map/view/mapview.h>
#include <client/map/view/visibletiles.h>
#include <client/things/item.h>
#include <framework/core/threadpool.h>
#include <framework/resources/gameconfig.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/softwarecontext.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

namespace mapviewbench {
namespace {

constexpr Position kCamera{1000, 1000, 7};
constexpr uint16_t kGround = 100;

struct MapTileSource
{
    Tile* getTile(const Position& position) const { return g_map.getTile(position).get(); }
};

// g_map with a ground on every square a view of the size draws on floors 5
// to 7, and the view over it, seeing every floor.
class ViewBenchWorld
{
public:
    explicit ViewBenchWorld(const Size& visible)
    {
        startMainThreadDispatcher();
        g_game.setClientVersion(1100);
        g_things.init();
        g_things.readDat(*memoryStream(DatWriter(DatLayout{.clientVersion = 1100}).item(DatRecord().attr(ThingAttrGround).u16(150).group({})).bytes()));
        g_map.init();
        g_map.setCentralPosition(kCamera);
        const Size draw(visible.width + 3, visible.height + 3);
        for (int z = 5; z <= 7; ++z) {
            const int shift = kCamera.z - z;
            for (int y = 0; y <= draw.height; ++y) {
                for (int x = 0; x < draw.width; ++x) {
                    const Position position(kCamera.x + x - draw.width / 2 + 1 + shift, kCamera.y + y - draw.height / 2 + 1 + shift,
                        static_cast<uint8_t>(z));
                    g_map.addThing(Item::create(kGround), position, -1);
                }
            }
        }
        view = std::make_unique<MapView>();
        view->setLimitVisibleDimension(false);
        view->setVisibleDimension(visible);
        view->setFloorViewMode(FloorViewMode::AllFloors);
        view->setCameraPosition(kCamera);
        view->updateVisibleTiles();
    }

    ~ViewBenchWorld()
    {
        view.reset();
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        g_things.terminate();
    }

    // The walk of the view's last collection.
    VisibleTiles::Walk walk() const { return view->collectionWalk(kCamera); }

    std::unique_ptr<MapView> view;
};

void BM_UpdateVisibleTiles(benchmark::State& state, int width, int height)
{
    ViewBenchWorld world(Size(width, height));
    MapView& view = *world.view;
    for (auto _ : state) {
        view.requestVisibleTilesRefresh();
        view.updateVisibleTiles();
        benchmark::DoNotOptimize(view.getFloorTiles(7).visibleTiles.data());
    }
    state.counters["tiles"] = static_cast<double>(view.getFloorTiles(5).visibleTiles.size() + view.getFloorTiles(6).visibleTiles.size() +
        view.getFloorTiles(7).visibleTiles.size());
    state.counters["workers"] = view.getGeometry().multithreaded ? static_cast<double>(g_threadPool.getThreadCount()) : 1.0;
}

void BM_UpdateVisibleTilesSerial(benchmark::State& state, int width, int height)
{
    ViewBenchWorld world(Size(width, height));
    const VisibleTiles::Walk walk = world.walk();
    VisibleTiles::Slice<Tile*, TilePtr> result;
    result.floors.resize(static_cast<size_t>(walk.maxZ) + 1);
    for (auto _ : state) {
        VisibleTiles::collectSerial(MapTileSource(), walk, result);
        benchmark::DoNotOptimize(result.floors[7].visibleTiles.data());
    }
}

// The same diagonals, each tile only looked up and tested for something to draw.
void BM_CollectBaseline(benchmark::State& state, int width, int height)
{
    ViewBenchWorld world(Size(width, height));
    const VisibleTiles::Walk walk = world.walk();
    for (auto _ : state) {
        size_t found = 0;
        for (int z = walk.lastVisibleFloor; z >= walk.scanFloor; --z) {
            const int shift = walk.camera.z - z;
            for (int diagonal = 0; diagonal < walk.diagonalCount(); ++diagonal) {
                int ix = diagonal < walk.drawDimension.height ? 0 : diagonal - walk.drawDimension.height;
                for (int iy = diagonal - ix; iy >= 0 && ix < walk.drawDimension.width; ++ix, --iy) {
                    const Position position(walk.camera.x + ix - walk.virtualCenter.x + shift, walk.camera.y + iy - walk.virtualCenter.y + shift,
                        static_cast<uint8_t>(z));
                    const TilePtr& tile = g_map.getTile(position);
                    if (tile && tile->isDrawable())
                        ++found;
                }
            }
        }
        benchmark::DoNotOptimize(found);
    }
}

[[maybe_unused]] const bool kMapViewBenchmarksRegistered = [] {
    benchmark::RegisterBenchmark("BM_UpdateVisibleTiles/15x11", BM_UpdateVisibleTiles, 15, 11);
    benchmark::RegisterBenchmark("BM_CollectBaseline/15x11", BM_CollectBaseline, 15, 11);
    // Wall time: the parallel slices' work is done on the pool's threads.
    benchmark::RegisterBenchmark("BM_UpdateVisibleTiles/201x201", BM_UpdateVisibleTiles, 201, 201)->UseRealTime();
    benchmark::RegisterBenchmark("BM_UpdateVisibleTilesSerial/201x201", BM_UpdateVisibleTilesSerial, 201, 201)->UseRealTime();
    return true;
}();

}
}
