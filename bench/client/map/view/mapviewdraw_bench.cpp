// A map view recording the map pool of a standard view: visible 15 x 11,
// floor 7 full of tiles with a ground, a border and two items, a creature on
// every tenth tile and an effect on every twentieth, floor 6 roofed over
// half of it. Beside it, the same things' draws at the same points and
// draw orders, from a list prepared before the loop, into the same pool.

#include <client/assets/spritemanager.h>
#include <client/assets/thingattr.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/map/creatureobjectcalls.h>
#include <client/map/map.h>
#include <client/map/mapthingsworld.h>
#include <client/map/tile.h>
#include <client/map/view/mapview.h>
#include <client/things/effect.h>
#include <client/things/item.h>
#include <client/things/monster.h>
#include <client/things/thingsworld.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/resourcemanager.h>

#include <support/datwriter.h>
#include <support/memorystream.h>
#include <support/softwarecontext.h>
#include <support/sprwriter.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace mapviewdrawbench {
namespace {

// Times MapView::drawFloor recording into the map draw pool, and beside it a replay of the same
// draws from a ready list. DrawBenchWorld sets up the global managers, a generated sprite and
// thing file, the map and the view in its constructor and takes them down again in its destructor,
// so each benchmark run has a world of its own. prepare() walks the view's visible tiles once,
// before timing starts, and the baseline then only sets draw orders and draws. The gap between the
// two is what the view spends on finding and ordering its things.
constexpr Position kCamera{1000, 1000, 7};
// Item ids follow the order of the item() calls in DrawBenchWorld's constructor, starting at 100;
// reordering those calls changes what each id looks like.
constexpr uint16_t kGround = 100;
constexpr uint16_t kBorder = 101;
constexpr uint16_t kFirstItem = 102;
constexpr uint16_t kSecondItem = 103;
constexpr uint16_t kLookType = 1;
constexpr uint32_t kEffect = 1;

DatGroup spritedGroup(uint32_t firstSprite, uint8_t phases = 1)
{
    DatGroup group{.phases = phases};
    // Repeats after eight sprites: a first sprite of 3 gives 3 to 10, then 3 again.
    for (size_t n = 0; n < group.spriteCount(); ++n)
        group.sprites.push_back(firstSprite + static_cast<uint32_t>(n % 8));
    return group;
}

// The things of one draw, as the map pass makes it.
struct PreparedDraw
{
    // Shares ownership, so the thing stays alive as long as the list does.
    ThingPtr thing;
    Point point;
    DrawOrder order;
};

class DrawBenchWorld
{
public:
    DrawBenchWorld()
    {
        // mkdtemp replaces the X's in place, so it needs a string it can write to.
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        SprWriter sprites(false, false);
        for (int id = 0; id < 16; ++id)
            sprites.sprite(solidSprite(32, static_cast<uint8_t>(id * 16), 120, 60));
        // The temporary stream closes at the end of this statement, so the file is complete before
        // loadSpr reads it.
        std::ofstream(m_dir / "things.spr", std::ios::binary) << sprites.bytes();
        startMainThreadDispatcher();
        g_resources.init(nullptr);
        // Has to come before loadSpr, which finds "/things" through the search path.
        g_resources.addSearchPath(m_dir.string());
        g_game.setClientVersion(1100);
        g_sprites.loadSpr("/things");

        // The layout is written for the same client version as set on g_game above.
        DatWriter dat(DatLayout{.clientVersion = 1100});
        dat.item(DatRecord().attr(ThingAttrGround).u16(150).group(spritedGroup(1)))
            .item(DatRecord().attr(ThingAttrGroundBorder).group(spritedGroup(3)))
            .item(DatRecord().group(spritedGroup(5)))
            .item(DatRecord().group(spritedGroup(7)))
            .creature(DatRecord().group(spritedGroup(9)))
            .effect(DatRecord().group(spritedGroup(11, 3)));
        g_things.init();
        g_things.readDat(*memoryStream(dat.bytes()));
        g_drawPool.init();
        // Both calls hand out pointers to members of this object, which the destructor takes back
        // before the members are gone.
        setCreatureCalls(&m_creatureCalls);
        setThingsWorld(&m_thingsWorld);
        // Effects keep playing while the clock stands.
        g_clock.setCurrentMicros(10'000'000);

        g_map.init();
        g_map.setCentralPosition(kCamera);
        fillFloors();
        // The view comes after the map is filled, and its tiles are collected last, once camera
        // and rectangle are set. 480 x 352 is 15 x 11 tiles of 32 pixels.
        view = std::make_unique<MapView>();
        view->setCameraPosition(kCamera);
        view->setMapRect(Rect(0, 0, 480, 352));
        view->updateVisibleTiles();
    }

    ~DrawBenchWorld()
    {
        // The view goes first because its floor lists hold plain Tile pointers into g_map. As the
        // first member declared it would otherwise be destroyed last, after the two objects
        // registered with the setters. The directory is removed only once g_resources has let go
        // of it.
        view.reset();
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        setThingsWorld(nullptr);
        setCreatureCalls(nullptr);
        g_drawPool.terminate();
        g_things.terminate();
        g_sprites.unload();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
    }

    // What the map pass draws, floor by floor from the lowest up, each tile
    // it keeps in list order: its ground and border, its items from the
    // bottom up, its creatures and its live effects.
    std::vector<std::vector<PreparedDraw>> prepare() const
    {
        std::vector<std::vector<PreparedDraw>> floors;
        const AwareRange& range = view->getViewRange();
        // One byte per side, left lowest: left 8, top 6, right 9 and bottom 7 would pack to
        // 0x07090608.
        const uint32_t margins = static_cast<uint32_t>(range.left) | static_cast<uint32_t>(range.top) << 8 |
            static_cast<uint32_t>(range.right) << 16 | static_cast<uint32_t>(range.bottom) << 24;
        for (int z = view->getFloorMax(); z >= view->getFloorMin(); --z) {
            std::vector<PreparedDraw>& draws = floors.emplace_back();
            for (Tile* tile : view->getFloorTiles(static_cast<uint8_t>(z)).visibleTiles) {
                uint32_t flags = Tile::DrawThings;
                if (!tile->isDrawableAt(flags, kCamera, margins))
                    continue;
                const Position position = tile->getPosition();
                const int shift = position.z - kCamera.z;
                // The camera's tile is the ninth across and the seventh down, at (256, 192). Each
                // floor above the camera moves a tile one square left and up: (1001, 999, 6) has
                // shift -1 and lands at (256, 128).
                const Point point((8 + position.x - kCamera.x + shift) * 32, (6 + position.y - kCamera.y + shift) * 32);
                const ThingList& things = tile->getThings();
                // Three passes over one list, since the drawing order differs from the list's:
                // ground and borders forwards, common items backwards, then creatures. Ground gets
                // First and borders Second, everything else Third.
                for (const ThingPtr& thing : things) {
                    if (thing->isGround() || thing->isGroundBorder())
                        draws.push_back({thing, point, thing->isGround() ? DrawOrder::First : DrawOrder::Second});
                }
                for (auto it = things.rbegin(); it != things.rend(); ++it) {
                    if ((*it)->isCommon())
                        draws.push_back({*it, point, DrawOrder::Third});
                }
                for (const ThingPtr& thing : things) {
                    if (thing->isCreature())
                        draws.push_back({thing, point, DrawOrder::Third});
                }
                for (const EffectPtr& effect : tile->getEffects())
                    draws.push_back({effect, point, DrawOrder::Third});
            }
        }
        return floors;
    }

    std::unique_ptr<MapView> view;

private:
    void fillFloors()
    {
        int index = 0;
        // 16 rows of 20 squares, 320 in all, wider than the visible 15 x 11 on every side. As a
        // row is 20 long, the creatures (every tenth index) stand in the columns x = -9 and x = 1
        // and the effects (every twentieth) in x = -9.
        for (int y = -7; y <= 8; ++y) {
            for (int x = -9; x <= 10; ++x, ++index) {
                const Position position(kCamera.x + x, kCamera.y + y, 7);
                g_map.addThing(Item::create(kGround), position, -1);
                g_map.addThing(Item::create(kBorder), position, -1);
                g_map.addThing(Item::create(kFirstItem), position, -1);
                g_map.addThing(Item::create(kSecondItem), position, -1);
                if (index % 10 == 0) {
                    const MonsterPtr monster = Monster::create();
                    // One more than the index, so ids are unique and none is 0.
                    monster->setId(static_cast<uint32_t>(index + 1));
                    Outfit outfit;
                    outfit.setCategory(ThingCategoryCreature);
                    outfit.setLookType(kLookType);
                    monster->setOutfit(outfit, false);
                    g_map.addThing(monster, position, -1);
                }
                if (index % 20 == 0) {
                    auto effect = std::make_shared<Effect>();
                    effect->setId(kEffect);
                    g_map.addThing(effect, position, -1);
                }
                // Half the floor roofed, away from the camera's squares.
                if (x > 1)
                    g_map.addThing(Item::create(kGround), Position(position.x - 1, position.y - 1, 6), -1);
            }
        }
    }

    std::filesystem::path m_dir;
    CreatureObjectCalls m_creatureCalls;
    MapThingsWorld m_thingsWorld;
};

void BM_MapViewDraw(benchmark::State& state)
{
    const DrawBenchWorld world;
    MapView& view = *world.view;
    // The whole recording is timed, from preDraw through the callback that has the view record its
    // floors.
    for (auto _ : state)
        g_drawPool.preDraw(DrawPoolType::Map, [&] { view.drawFloor(); });
    state.counters["tiles"] = static_cast<double>(view.getFloorTiles(7).visibleTiles.size() + view.getFloorTiles(6).visibleTiles.size());
}
BENCHMARK(BM_MapViewDraw)->Unit(benchmark::kMicrosecond);

void BM_MapViewDrawBaseline(benchmark::State& state)
{
    const DrawBenchWorld world;
    // Done once outside the loop, so choosing and sorting the things costs the baseline nothing.
    const std::vector<std::vector<PreparedDraw>> floors = world.prepare();
    for (auto _ : state) {
        g_drawPool.preDraw(DrawPoolType::Map, [&] {
            DrawPool& pool = *g_drawPool.getCurrentPool();
            for (const std::vector<PreparedDraw>& draws : floors) {
                for (const PreparedDraw& draw : draws) {
                    pool.setDrawOrder(draw.order);
                    draw.thing->draw(draw.point, true, nullptr);
                }
                // Each floor ends with the order back at First and a flush, so the next floor does
                // not start from the order its predecessor's last draw left set.
                pool.setDrawOrder(DrawOrder::First);
                pool.flush();
            }
        });
    }
}
BENCHMARK(BM_MapViewDrawBaseline)->Unit(benchmark::kMicrosecond);

}
}
