// A map widget's whole frame over a view of 15 x 11 tiles: floor 7 full of
// tiles of five things each (a ground, a border and three items), with its
// lights on; the frame's preload, then the map, creature-information, light
// and foreground-map pools. Beside it, the same view's passes recorded
// straight into the same pools.

#include <client/assets/thingattr.h>
#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <client/things/item.h>
#include <client/ui/uimap.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>

#include <support/datwriter.h>
#include <support/softwarecontext.h>
#include <support/sprwriter.h>
#include <support/thingassets.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <mutex>

namespace uimapbench {
namespace {

// Builds a small world of tiles and times two ways of getting the same view into the draw pools.
// MapFrameWorld fills the global map and owns a UIMap; one benchmark goes through the widget's own
// calls, the other takes the MapView out of that widget and hands its passes to the pools as
// callbacks. Each builds its world before the loop, so set-up and teardown stay out of the timing.
// The map, clock and dispatcher are globals, so the world's destructor empties the map before
// another world is built.
constexpr Position kCamera{1000, 1000, 7};
// Items are created as this id plus 0 to 4, matching the order of the records in frameTypes: 100
// is the ground, 104 the last plain item.
constexpr uint16_t kFirstType = 100;
constexpr int kThingsPerTile = 5;

DatGroup spritedGroup(uint32_t sprite)
{
    DatGroup group;
    group.sprites.push_back(sprite);
    return group;
}

SprWriter frameSprites()
{
    SprWriter sprites(false, false);
    // The first colour value runs 0, 40, 80, 120, 160; an eighth sprite would reach 280 and wrap
    // in the cast.
    for (int id = 0; id < kThingsPerTile; ++id)
        sprites.sprite(solidSprite(32, static_cast<uint8_t>(40 * id), 120, 60));
    return sprites;
}

// A ground, a border and three plain items, one sprite each.
DatWriter frameTypes()
{
    DatWriter dat(DatLayout{.clientVersion = 1100});
    dat.item(DatRecord().attr(ThingAttrGround).u16(150).group(spritedGroup(1)))
        .item(DatRecord().attr(ThingAttrGroundBorder).group(spritedGroup(2)));
    for (uint32_t sprite = 3; sprite <= kThingsPerTile; ++sprite)
        dat.item(DatRecord().group(spritedGroup(sprite)));
    return dat;
}

// The dispatchers run before the assets load.
struct StartedDispatchers
{
    StartedDispatchers()
    {
        static std::once_flag ready;
        // A world is built on every run of a benchmark function, but the dispatcher is initialised
        // once per process.
        std::call_once(ready, [] { g_dispatcher.init(); });
        startMainThreadDispatcher();
    }
};

// The private base is constructed before any member, so the dispatchers are up when m_assets
// loads.
class MapFrameWorld : private StartedDispatchers
{
public:
    MapFrameWorld() : m_assets(frameSprites(), frameTypes())
    {
        g_clock.setCurrentMicros(10'000'000);
        g_map.init();
        g_map.setCentralPosition(kCamera);
        // The view needs x from -7 to 7 and y from -5 to 5; these 20 x 16 tiles leave two spare on
        // the left and top and three on the right and bottom.
        for (int y = -7; y <= 8; ++y) {
            for (int x = -9; x <= 10; ++x) {
                for (int thing = 0; thing < kThingsPerTile; ++thing)
                    g_map.addThing(Item::create(static_cast<uint16_t>(kFirstType + thing)), Position(kCamera.x + x, kCamera.y + y, 7), -1);
            }
        }
        map = std::make_shared<UIMap>();
        // 15 tiles of 32 pixels are 480 and 11 are 352; the rectangle is two pixels larger each
        // way.
        map->setRect(Rect(0, 0, 482, 354));
        g_dispatcher.poll();
        map->setCameraPosition(kCamera);
        map->setDrawLights(true);
        map->updateVisibleTiles();
    }

    ~MapFrameWorld()
    {
        // The widget goes first, and events still queued run while the map is filled; m_assets
        // outlives this whole body.
        map->destroy();
        map.reset();
        g_dispatcher.poll();
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
    }

    UIMapPtr map;

private:
    BenchThingAssets m_assets;
};

void BM_UIMapFrame(benchmark::State& state)
{
    const MapFrameWorld world;
    UIMap& map = *world.map;
    for (auto _ : state) {
        map.updateVisibleTiles();
        g_drawPool.runWithCurrentPool(DrawPoolType::Map, [&map] { map.placeAttachedWidgets(); });
        for (const DrawPoolType type :
            {DrawPoolType::Map, DrawPoolType::CreatureInformation, DrawPoolType::Light, DrawPoolType::ForegroundMap})
            map.draw(type);
    }
}
BENCHMARK(BM_UIMapFrame)->Unit(benchmark::kMicrosecond);

void BM_MapViewPassesDirect(benchmark::State& state)
{
    const MapFrameWorld world;
    MapView& view = world.map->getMapView();
    for (auto _ : state) {
        view.updateVisibleTiles();
        // The map pass alone has a second callback, rectangles and a clear colour; the other three
        // pools take a single callback.
        g_drawPool.preDraw(
            DrawPoolType::Map, [&view] { view.drawFloor(); }, [&view] { view.registerEvents(); }, view.getDestinationRect(),
            view.getSourceRect(), Color::black);
        g_drawPool.preDraw(DrawPoolType::CreatureInformation, [&view] { view.drawCreatureInformation(); });
        g_drawPool.preDraw(DrawPoolType::Light, [&view] { view.drawLights(); });
        g_drawPool.preDraw(DrawPoolType::ForegroundMap, [&view] { view.drawForeground(g_map.getTexts()); });
    }
}
BENCHMARK(BM_MapViewPassesDirect)->Unit(benchmark::kMicrosecond);

}
}
