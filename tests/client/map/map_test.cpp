// The map store: addressing and the blocks, things, missiles and creatures on
// the map, cleaning, the minimap's memory of tiles, and the aware area.

#include "tiletest.h"

#include <client/map/map.h>
#include <client/map/maplistener.h>
#include <client/map/minimap/minimap.h>
#include <client/things/animatedtext.h>
#include <client/things/creature.h>
#include <client/things/missile.h>
#include <client/things/sessionstate.h>
#include <client/things/statictext.h>
#include <client/things/thingsworld.h>
#include <framework/sound/soundmanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/logcapture.h>
#include <support/vfsfixture.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using tiletest::TestCreature;

// A view that writes down what the map tells it.
class RecordingMapListener : public MapListener
{
public:
    void onTileUpdate(const Position& position, bool, MapTileUpdate operation) override
    {
        // The operation's numeric value picks the name, so the order of this list has to match the
        // order of the MapTileUpdate values. The position follows the name, and the tests build
        // their expected lines the same way.
        static constexpr const char* kNames[] = {"add", "remove", "clean"};
        log.push_back(std::string(kNames[static_cast<int>(operation)]) + " " + position.toString());
    }
    void onTilesReleased() override { log.emplace_back("released"); }
    void onCentralPositionChange() override { log.emplace_back("central"); }
    void onViewsRepaint() override { log.emplace_back("repaint"); }
    void onCreaturesCleared() override { log.emplace_back("creatures"); }
    void onShiftChange(bool held) override { log.push_back(held ? "shift on" : "shift off"); }
    void onWorldLightChange() override { log.emplace_back("light"); }
    // Keeps just the number of registered widgets at each call. The override is const, so the
    // vector it writes to has to be mutable.
    void placeAttachedWidgets(const AttachedWidgetRegistry& widgets) const override { placed.push_back(widgets.entries().size()); }

    // One entry per notification in order of arrival, so comparing the whole vector checks the
    // order of the calls as well as their number.
    std::vector<std::string> log;
    mutable std::vector<size_t> placed;
};

// The tests share the global map, minimap, sound manager and dispatchers, so set-up and tear-down
// have to bring these back to a known state around each test.
class MapStoreTest : public tiletest::TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        static std::once_flag ready;
        // SetUp runs for every test, but the dispatcher is initialised once per process; the
        // static flag is shared by all tests built on this fixture.
        std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
        g_map.init();
        g_map.setCentralPosition({100, 100, 7});
        // The move to the centre just above is a jump and asks for an ambience rescan. Stopping
        // the ambience drops that request, so a test sees the requests it causes itself.
        g_sounds.stopAmbience();
    }

    void TearDown() override
    {
        // The player goes first, as setCentralPosition posts an update that moves the local
        // player; when the poll below runs it, no player of the finished test is left to move.
        g_sessionState.setLocalPlayer(nullptr);
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        g_minimap.clean();
        // Drained after the clean and the last central position, since both leave posted work
        // behind that would otherwise run inside the next test.
        g_dispatcher.poll();
        g_foregroundMapDispatcher.poll();
        TileTest::TearDown();
    }

    static size_t blockCount()
    {
        size_t blocks = 0;
        // Runs over all floors up to and including getMaxZ, so a block made on an unexpected floor
        // is counted too. The counter is an int and is narrowed for each call.
        for (int z = 0; z <= g_map.getMaxZ(); ++z)
            blocks += g_map.getBlockCount(static_cast<uint8_t>(z));
        return blocks;
    }

    // The id is what addCreature, getCreatureById and removeCreatureById go by, so a test picks it
    // here to find the creature again.
    static std::shared_ptr<TestCreature> creatureWithId(uint32_t id)
    {
        auto made = creature();
        made->id = id;
        return made;
    }

    static MissilePtr missile()
    {
        auto made = std::make_shared<Missile>();
        made->setId(1);
        return made;
    }
};

// Coordinates of 65535 or below 0 and floors above 15 are refused by lookup, creation, adding and
// cleaning alike. The largest valid position is (65534, 65534, 15), the smallest (0, 0, 0).
TEST_F(MapStoreTest, PositionsOutsideTheMapMakeNothing)
{
    const Position outside[] = {{65535, 10, 7}, {10, 65535, 7}, {-1, 10, 7}, {10, -1, 7}, {10, 10, 16}, {10, 10, 255}};
    for (const Position& position : outside) {
        SCOPED_TRACE(position.x);
        EXPECT_FALSE(g_map.getTile(position));
        EXPECT_FALSE(g_map.getOrCreateTile(position));
        EXPECT_FALSE(g_map.createTile(position));
        g_map.addThing(item(tiletest::Ground), position, -1);
        g_map.cleanTile(position);
        // Asked inside the loop, so a block wrongly made for one position shows up at that
        // position and not at the end.
        EXPECT_EQ(blockCount(), 0u);
        EXPECT_FALSE(g_minimap.hasBlock(position));
    }
    for (const Position& edge : {Position{65534, 65534, 15}, Position{0, 0, 0}}) {
        EXPECT_TRUE(g_map.getOrCreateTile(edge));
        EXPECT_EQ(g_map.getTile(edge)->getPosition(), edge);
    }
    // The two edge tiles lie on floors 15 and 0, hence one block each.
    EXPECT_EQ(blockCount(), 2u);
}

TEST_F(MapStoreTest, BlocksHoldTheirTilesAndCreateTileAlwaysMakesAFreshOne)
{
    const Position position{100, 100, 7};
    const TilePtr first = g_map.getOrCreateTile(position);
    EXPECT_EQ(g_map.getOrCreateTile(position), first);
    first->addThing(item(tiletest::Ground), -1);
    // Unlike getOrCreateTile, this replaces the stored tile: the ground put on the first one is
    // not carried over, and the map answers with the new tile from here on.
    const TilePtr fresh = g_map.createTile(position);
    EXPECT_NE(fresh, first);
    EXPECT_TRUE(fresh->isEmpty());
    EXPECT_EQ(g_map.getTile(position), fresh);

    // Neighbours across a block edge live in two blocks.
    g_map.getOrCreateTile({95, 100, 7});
    g_map.getOrCreateTile({96, 100, 7});
    // x = 96 falls into the block already made for x = 100, while 95 opens another, so three
    // squares give two blocks.
    EXPECT_EQ(g_map.getBlockCount(7), 2u);
}

// -1 asks for all floors together and gives 2 + 1 = 3 tiles here; a floor past the last one gives
// an empty list, not an error.
TEST_F(MapStoreTest, TilesOfOneFloorOrOfEveryFloor)
{
    g_map.getOrCreateTile({100, 100, 7});
    g_map.getOrCreateTile({101, 100, 7});
    g_map.getOrCreateTile({101, 101, 6});
    EXPECT_EQ(g_map.getTiles(7).size(), 2u);
    EXPECT_EQ(g_map.getTiles(-1).size(), 3u);
    EXPECT_TRUE(g_map.getTiles(16).empty());
}

TEST_F(MapStoreTest, ThingsOnTilesAreRememberedByTheMinimap)
{
    const Position position{100, 100, 7};
    // An id of 0 is turned away before a tile is made, so the square stays without one.
    g_map.addThing(item(0), position, -1);
    EXPECT_FALSE(g_map.getTile(position)) << "an item without id is ignored";

    const ItemPtr ground = item(tiletest::Ground);
    g_map.addThing(ground, position, -1);
    EXPECT_EQ(g_map.getThing(position, 0), ground);
    // The fields are flags, colour and speed. The ground's speed of 150 is stored in tenths, as
    // 15.
    EXPECT_EQ(g_minimap.getTile(position), (MinimapTile{MinimapTileWasSeen, 10, 15}));
    g_map.addThing(item(tiletest::Wall), position, -1);
    // The wall adds its two flags but leaves the ground's colour and speed as they were.
    EXPECT_EQ(g_minimap.getTile(position), (MinimapTile{MinimapTileWasSeen | MinimapTileNotPathable | MinimapTileNotWalkable, 10, 15}));
    EXPECT_EQ(g_sounds.getPendingAmbienceTileCount(), 0u) << "tracking is off";

    // The ground is at stack position 0 and the wall at 1. Once the wall is gone nothing is at 1,
    // so the same call fails the second time, and the minimap entry returns to that of the bare
    // ground.
    EXPECT_TRUE(g_map.removeThingByPos(position, 1));
    EXPECT_FALSE(g_map.removeThingByPos(position, 1));
    EXPECT_EQ(g_minimap.getTile(position), (MinimapTile{MinimapTileWasSeen, 10, 15}));
    EXPECT_FALSE(g_map.removeThingByPos({1, 1, 7}, 0));
    // Here the thing itself is named, not its place; after the first removal it is on no tile, so
    // the second call reports false.
    EXPECT_TRUE(g_map.removeThing(ground));
    EXPECT_FALSE(g_map.removeThing(ground));
    EXPECT_FALSE(g_map.getThing(position, 0));
}

TEST_F(MapStoreTest, WithoutFloatingEffectsAnEffectNeedsAGround)
{
    g_map.setFloatingEffect(false);
    const Position bare{100, 100, 7};
    // The tile is made before the effect is turned away, which is why the square has a tile
    // afterwards but no effect on it.
    g_map.addThing(effect(1), bare, -1);
    ASSERT_TRUE(g_map.getTile(bare)) << "the tile made for it stays";
    EXPECT_TRUE(g_map.getTile(bare)->getEffects().empty());
    g_map.addThing(item(tiletest::Ground), bare, -1);
    g_map.addThing(effect(1), bare, -1);
    EXPECT_EQ(g_map.getTile(bare)->getEffects().size(), 1u);
    // With the setting on, an effect stays even on a square without ground. It is also left on for
    // the tests that follow; ScriptsReachTheStore expects it so.
    g_map.setFloatingEffect(true);
    g_map.addThing(effect(2), {101, 100, 7}, -1);
    EXPECT_EQ(g_map.getTile({101, 100, 7})->getEffects().size(), 1u);
}

TEST_F(MapStoreTest, MissilesFlyOnTheirFloorAndNeverPastTheFloorList)
{
    const Position position{100, 100, 7};
    const MissilePtr flying = missile();
    // A missile is kept in the list of its floor and not on a tile, so adding one sets its
    // position but makes no tile at the square.
    g_map.addThing(flying, position, -1);
    EXPECT_EQ(g_map.getFloorMissiles(7), std::vector<MissilePtr>{flying});
    EXPECT_EQ(flying->getPosition(), position);
    EXPECT_FALSE(g_map.getTile(position));
    EXPECT_TRUE(g_map.removeThing(flying));
    EXPECT_FALSE(g_map.removeThing(flying));

    // Created before the add, so that the message about the dropped missile falls within its
    // lifetime.
    const LogCapture log;
    const MissilePtr lost = missile();
    // Floor 16 has no list: the missile is logged and let go, asking for that floor's list gives
    // an empty one, and removing the missile finds nothing.
    g_map.addThing(lost, {100, 100, 16}, -1);
    EXPECT_TRUE(log.saw("missile on floor 16 dropped"));
    EXPECT_TRUE(g_map.getFloorMissiles(16).empty());
    EXPECT_FALSE(g_map.removeThing(lost));
}

TEST_F(MapStoreTest, CleanTileLetsTheTileGoOnlyWhenNothingStays)
{
    const Position plain{100, 100, 7};
    const Position walkedOver{101, 100, 7};
    g_map.addThing(item(tiletest::Ground), plain, -1);
    g_map.addThing(item(tiletest::Ground), walkedOver, -1);
    // A walking creature is registered beside the tile's stack of things. It keeps the tile object
    // in the map although isEmpty is true after the clean.
    g_map.getTile(walkedOver)->addWalkingCreature(creature());

    g_map.cleanTile(plain);
    EXPECT_FALSE(g_map.getTile(plain));
    g_map.cleanTile(walkedOver);
    ASSERT_TRUE(g_map.getTile(walkedOver));
    EXPECT_TRUE(g_map.getTile(walkedOver)->isEmpty());

    // An empty slot of an existing block: the minimap forgets the square.
    const Position neverSeen{102, 100, 7};
    g_minimap.updateTile(neverSeen, MinimapTile{MinimapTileWasSeen, 20, 10});
    g_map.cleanTile(neverSeen);
    // The seen flag is gone and the colour 20 has given way to 255. The block itself still exists,
    // because the walked-over tile next to it was kept.
    EXPECT_EQ(g_minimap.getTile(neverSeen), (MinimapTile{MinimapTileNotPathable | MinimapTileNotWalkable, 255, 10}));
}

TEST_F(MapStoreTest, FindItemsByIdEndsAtTheMaximumWithOneEntryPerTile)
{
    const Position a{100, 100, 7};
    const Position b{101, 100, 7};
    const Position c{102, 100, 6};
    for (const Position& position : {a, b, c})
        g_map.addThing(item(tiletest::Common), position, -1);
    // Three tiles match. A maximum of 2 ends the search early, 10 lets it run through all of them,
    // and even 0 yields one, as the limit is not below 1.
    EXPECT_EQ(g_map.findItemsById(tiletest::Common, 2).size(), 2u);
    EXPECT_EQ(g_map.findItemsById(tiletest::Common, 10).size(), 3u);
    EXPECT_EQ(g_map.findItemsById(tiletest::Common, 0).size(), 1u) << "0 acts as 1";
    EXPECT_TRUE(g_map.findItemsById(tiletest::Top, 10).empty());

    // Two matches on one tile count twice but give one entry, the first.
    g_map.clean();
    const ItemPtr lower = item(tiletest::Common);
    const ItemPtr upper = item(tiletest::Common);
    g_map.addThing(lower, a, -1);
    g_map.addThing(upper, a, -1);
    g_map.addThing(item(tiletest::Common), b, -1);
    // The two matches on the first tile use up the maximum of 2, so the search ends before the
    // neighbour is reached and the result has one entry. It holds the item added last, which the
    // search meets first.
    const auto found = g_map.findItemsById(tiletest::Common, 2);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found.begin()->second, upper);
}

TEST_F(MapStoreTest, CreaturesByIdAndTheirColouring)
{
    const auto known = creatureWithId(7);
    // The map's list of known creatures is separate from its tiles: this makes the creature
    // findable by id without placing it anywhere.
    g_map.addCreature(known);
    g_map.addCreature(creatureWithId(0));
    EXPECT_EQ(g_map.getCreatureById(7), known);
    g_map.removeCreatureById(0);
    EXPECT_TRUE(g_map.getCreatureById(0)) << "id 0 is never removed";
    g_map.removeCreatureById(7);
    EXPECT_FALSE(g_map.getCreatureById(7));

    // A creature's colour goes to the top item of its tile.
    const Position position{100, 100, 7};
    const ItemPtr bag = item(tiletest::Common);
    g_map.addThing(item(tiletest::Ground), position, -1);
    g_map.addThing(bag, position, -1);
    g_map.addThing(known, position, -1);
    const Color red(255, 0, 0, 255);
    // The creature's own colour stays white and the bag above the ground takes the red. Removing
    // the colour has to go through the same creature to reach the same bag.
    g_map.colorizeThing(known, red);
    EXPECT_EQ(bag->getColor(), red);
    EXPECT_EQ(known->color, Color::white);
    g_map.removeThingColor(known);
    EXPECT_EQ(bag->getColor(), Color::white);
    // An item is coloured directly, with no detour over the tile.
    g_map.colorizeThing(bag, red);
    EXPECT_EQ(bag->getColor(), red);
}

// The answer is sought in order: 255 when nothing is known, then the minimap's 50, and as soon as
// a tile with a coloured ground stands there its 10, though the minimap was told 50.
TEST_F(MapStoreTest, MinimapColourOfTheTileElseOfTheMinimap)
{
    const Position position{100, 100, 7};
    EXPECT_EQ(g_map.getMinimapColor(position), 255);
    g_minimap.updateTile(position, MinimapTile{MinimapTileWasSeen, 50, 10});
    EXPECT_EQ(g_map.getMinimapColor(position), 50);
    g_map.getOrCreateTile(position)->addThing(item(tiletest::Ground), -1);
    EXPECT_EQ(g_map.getMinimapColor(position), 10);
}

TEST_F(MapStoreTest, MinimapTilesOfMapTiles)
{
    struct Case
    {
        const char* name;
        uint16_t speed;
        uint8_t expected;
    };
    // The speed is divided by ten, rounded up and held at the largest byte: 150 gives 15, 151
    // gives 15.1 and so 16, 2555 gives 256 and so 255.
    const Case cases[] = {{"150", 150, 15}, {"151 rounds up", 151, 16}, {"2555 saturates", 2555, 255}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Each row loads a data file with a single ground item, so that item 100 is the one with
        // the row's speed. The item has no minimap colour, hence the 255 in the expectation.
        DatWriter writer(DatLayout{.clientVersion = 860});
        writer.item(DatRecord().attr(ThingAttrGround).u16(row.speed).group({}));
        g_game.setClientVersion(860);
        g_things.init();
        g_things.readDat(*memoryStream(writer.bytes()));
        const TilePtr square = tile();
        square->addThing(item(100), -1);
        g_minimap.updateTile(square->getPosition(), square->getMinimapTile());
        EXPECT_EQ(g_minimap.getTile(square->getPosition()), (MinimapTile{MinimapTileWasSeen, 255, row.expected}));
    }
    // A slot of a stored block that holds no tile.
    g_map.getOrCreateTile({101, 100, 7});
    // The neighbour made above is what brings the block into being; without it this would be a
    // clean on a square with no block at all.
    g_map.cleanTile({100, 100, 7});
    // 6 is the not-pathable and not-walkable flags together, the same entry
    // CleanTileLetsTheTileGoOnlyWhenNothingStays spells out by name.
    EXPECT_EQ(g_minimap.getTile({100, 100, 7}), (MinimapTile{6, 255, 10}));
}

TEST_F(MapStoreTest, ItsListenersHearOfEveryChangeUntilTheyLeave)
{
    RecordingMapListener listener;
    // Registering the same listener again must not double its notifications, so the log below
    // would show each line twice if the map kept both entries.
    g_map.addMapView(listener);
    g_map.addMapView(listener);
    const Position position{100, 100, 7};
    const ItemPtr ground = item(tiletest::Ground);
    g_map.addThing(ground, position, -1);
    g_map.removeThing(ground);
    g_map.cleanTile(position);
    g_map.requestViewsRepaint();
    g_map.setShiftHeld(true);
    g_map.notifyWorldLightChange();
    g_map.setCentralPosition({200, 200, 7});
    // Neither making a tile nor attaching a widget notifies the views, which is why no line for
    // them stands in the expected log.
    g_map.addAttachedWidget(std::make_shared<UIWidget>(), g_map.getOrCreateTile({200, 200, 7}));
    // Hands the registry to this one listener, which ends up in its placed list and not in the
    // log.
    g_map.updateAttachedWidgets(listener);
    // Gives two lines, first the creatures and then the released tiles; the expectation depends on
    // that order.
    g_map.cleanDynamicThings();

    const std::vector<std::string> expected = {"add " + position.toString(), "remove " + position.toString(),
        "clean " + position.toString(), "repaint", "shift on", "light", "central", "creatures", "released"};
    EXPECT_EQ(listener.log, expected) << "once each, though it registered twice";
    EXPECT_EQ(listener.placed, std::vector<size_t>{1});

    // One removal is enough despite the double registration. It must also come before the test
    // returns: the listener is a local object, and the map's clean in TearDown would otherwise
    // still call it.
    g_map.removeMapView(listener);
    g_map.addThing(item(tiletest::Ground), position, -1);
    g_map.requestViewsRepaint();
    EXPECT_EQ(listener.log.size(), expected.size());
}

TEST_F(MapStoreTest, CleanDynamicThingsTakesCreaturesOffAndLetsAttachedWidgetsGo)
{
    const Position position{100, 100, 7};
    const auto known = creatureWithId(5);
    g_map.addCreature(known);
    g_map.addThing(item(tiletest::Ground), position, -1);
    g_map.addThing(known, position, -1);
    g_map.addThing(missile(), position, -1);
    const auto widget = std::make_shared<UIWidget>();
    // This pointer keeps the tile alive after the map has dropped it, so that its stack can still
    // be asked whether the creature left.
    const TilePtr owner = g_map.getTile(position);
    g_map.addAttachedWidget(widget, owner);
    EXPECT_TRUE(g_map.isWidgetAttached(widget));

    g_map.cleanDynamicThings();
    EXPECT_EQ(owner->getThingStackPos(known), -1);
    EXPECT_FALSE(g_map.getCreatureById(5));
    EXPECT_TRUE(widget->isDestroyed());
    EXPECT_FALSE(g_map.isWidgetAttached(widget)) << "the registry lets its owners go";
    EXPECT_TRUE(g_map.getFloorMissiles(7).empty());
    EXPECT_FALSE(g_map.getTile(position));
    EXPECT_EQ(blockCount(), 0u);
    // The clean has already taken the widget out of the registry, so there is nothing to remove
    // and the call reports false.
    EXPECT_FALSE(g_map.removeAttachedWidget(widget));
}

TEST_F(MapStoreTest, LeavingTheAwareAreaDropsTilesAndTakesCreaturesOffTheirTiles)
{
    struct Case
    {
        const char* name;
        Zmb::GameFeature feature;
        bool tileKept;
        bool farTileKept;
    };
    // With the default range 8, 6, 9, 7 around (100, 100, 7): (130, 100) is
    // 30 tiles east, inside four times the range (36); (240, 100) outside.
    // Each lies in a block of its own.
    const Case cases[] = {
        {"default", Zmb::LastGameFeature, false, false},
        {"feature 72 keeps tiles", Zmb::GameKeepUnawareTiles, true, true},
        {"feature 125: four times the range", Zmb::GameWideTileAwareRange, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        if (row.feature != Zmb::LastGameFeature)
            g_game.enableFeature(row.feature);
        // 30 tiles east is outside the plain range of 9 and inside 4 x 9 = 36; the far square at
        // 140 is outside both.
        const Position near{130, 100, 7};
        const Position far{240, 100, 7};
        const auto walker = creatureWithId(9);
        g_map.addCreature(walker);
        g_map.addThing(item(tiletest::Ground), near, -1);
        g_map.addThing(walker, near, -1);
        g_map.addThing(item(tiletest::Ground), far, -1);
        g_map.addThing(item(tiletest::Ground), {100, 100, 7}, -1);

        g_map.removeUnawareThings();
        // Holds in all three rows, also where the tile itself is kept: a creature out of sight
        // leaves its tile whatever the features say, and can still be found by its id.
        EXPECT_EQ(walker->getStackPos(), -1) << "off its tile";
        EXPECT_EQ(g_map.getCreatureById(9), walker) << "but still known";
        EXPECT_EQ(static_cast<bool>(g_map.getTile(near)), row.tileKept);
        EXPECT_EQ(static_cast<bool>(g_map.getTile(far)), row.farTileKept);
        EXPECT_TRUE(g_map.getTile({100, 100, 7}));
        // The centre's block is there in each row and the two flags count as 0 or 1, which gives
        // 1, 3 and 2 blocks.
        EXPECT_EQ(g_map.getBlockCount(7), 1u + row.tileKept + row.farTileKept) << "blocks without a kept tile are erased";
        // A rescan is asked for when tiles were dropped. In these rows that is the case exactly
        // when the far tile went.
        EXPECT_EQ(g_sounds.isAmbienceRescanRequested(), !row.farTileKept);
        if (row.feature != Zmb::LastGameFeature)
            g_game.disableFeature(row.feature);
        // The feature, the tiles and the rescan request would all carry over, and the second row
        // expects no request right after a row that made one.
        g_map.clean();
        g_sounds.stopAmbience();
    }
}

TEST_F(MapStoreTest, FourTimesAWideRangeSaturatesInsteadOfWrapping)
{
    g_game.enableFeature(Zmb::GameWideTileAwareRange);
    // 100 x 4 would wrap to 144 in a byte; held at 255, a tile 200 tiles
    // east stays.
    g_map.setAwareRange({100, 100, 100, 100});
    const Position east{300, 100, 7};
    g_map.addThing(item(tiletest::Ground), east, -1);
    g_map.removeUnawareThings();
    EXPECT_TRUE(g_map.getTile(east));
    // Feature and range belong to global objects, so both are put back; the other aware-area tests
    // count on the default range.
    g_game.disableFeature(Zmb::GameWideTileAwareRange);
    g_map.resetAwareRange();
    EXPECT_EQ(g_map.getAwareRange(), (AwareRange{8, 6, 9, 7}));
}

TEST_F(MapStoreTest, SettingTheCentralPositionTellsTheAmbienceOfJumpsAndMovesThePlayer)
{
    struct Case
    {
        const char* name;
        Position to;
        bool jump;
    };
    // A move counts as a jump when the floor changes or when x or y differs by more than one; the
    // diagonal step changes both by one and is none.
    const Case cases[] = {
        {"the same position", {100, 100, 7}, false},
        {"one diagonal step", {101, 101, 7}, false},
        {"two tiles", {102, 100, 7}, true},
        {"another floor", {100, 100, 6}, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Going back to the start can be a jump itself, so the ambience is stopped after it and
        // the check sees the move of this row alone.
        g_map.setCentralPosition({100, 100, 7});
        g_sounds.stopAmbience();
        g_map.setCentralPosition(row.to);
        EXPECT_EQ(g_map.getCentralPosition(), row.to);
        EXPECT_EQ(g_sounds.isAmbienceRescanRequested(), row.jump);
    }

    // The player is put where the view is centred once the posted update runs.
    const auto player = creature(TestCreature::Kind::LocalPlayer);
    player->setPosition({50, 50, 7});
    g_sessionState.setLocalPlayer(player);
    g_map.setCentralPosition({110, 100, 7});
    // Still the old place: setCentralPosition posts the player's move to the dispatcher, and the
    // poll below carries it out.
    EXPECT_EQ(player->getPosition(), (Position{50, 50, 7}));
    g_dispatcher.poll();
    EXPECT_EQ(player->getPosition(), (Position{110, 100, 7}));

    // A player standing on its tile stays where it is.
    g_map.addThing(item(tiletest::Ground), {111, 100, 7}, -1);
    // Being added to a tile gives the player the tile's position, and the update posted by the
    // next call leaves it there, one square from the centre.
    g_map.addThing(player, {111, 100, 7}, -1);
    g_map.setCentralPosition({112, 100, 7});
    g_dispatcher.poll();
    EXPECT_EQ(player->getPosition(), (Position{111, 100, 7}));
}

TEST_F(MapStoreTest, TheGameObjectsSeeTheMapsTilesAndHooks)
{
    const Position position{100, 100, 7};
    g_map.addThing(item(tiletest::HookBottom), position, -1);
    // Things reach the map through this interface, so it has to hand out the very tile the map
    // stores and not a copy.
    EXPECT_EQ(thingsWorld().getTile(position), g_map.getTile(position));
    const ThingsWorld::TileHooks hooks = thingsWorld().getTileHooks(position);
    // This one item sets both hooks. For a square without a tile the struct comes back with
    // hasTile false.
    EXPECT_TRUE(hooks.hasTile && hooks.hookSouth && hooks.hookEast);
    EXPECT_FALSE(thingsWorld().getTileHooks({1, 1, 7}).hasTile);
    EXPECT_EQ(thingsWorld().getCentralPosition(), g_map.getCentralPosition());
    // The local player's sight reaches as far as the aware range's left and top.
    g_map.setAwareRange({.left = 8, .top = 6, .right = 9, .bottom = 7});
    const ThingsWorld::AwareExtents extents = thingsWorld().getAwareExtents();
    EXPECT_EQ(extents.left, 8);
    EXPECT_EQ(extents.top, 6);
}

// Creatures read their icons from the file system when they are made.
class MapWalkTest : public MapStoreTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        // Comes before the base set-up so that the directories are there before any creature is
        // made.
        mountWorkAndWriteDirs();
        MapStoreTest::SetUp();
    }
};

// What a creature asks of the map during its steps.
TEST_F(MapWalkTest, CreaturesWalkOverTheMapsTiles)
{
    ThingsWorld& world = thingsWorld();
    const Position ground{100, 100, 7};
    g_map.addThing(item(tiletest::Ground), ground, -1);
    g_map.addThing(item(tiletest::Elevated), ground, -1);
    g_map.createTile({101, 100, 7});
    // Three cases: the ground's own speed, 100 for a tile without ground, and 0 where there is no
    // tile.
    EXPECT_EQ(world.getGroundSpeed(ground), 150);
    EXPECT_EQ(world.getGroundSpeed({101, 100, 7}), 100);
    EXPECT_EQ(world.getGroundSpeed({102, 100, 7}), 0);
    EXPECT_EQ(world.getTileElevation(ground), g_map.getTile(ground)->getDrawElevation());
    EXPECT_GT(world.getTileElevation(ground), 0);
    // -1 means no tile, which keeps it apart from the elevation of a real one; a null tile gives
    // the same answer.
    EXPECT_EQ(world.getTileElevation({102, 100, 7}), -1);
    EXPECT_EQ(world.getElevationOfTile(g_map.getTile(ground)), world.getTileElevation(ground));
    EXPECT_EQ(world.getElevationOfTile(nullptr), -1);

    // Comes back as the base type but is the map's own object, and outside the map the answer is
    // null.
    const AttachableObjectPtr made = world.getOrCreateTile({103, 100, 7});
    ASSERT_TRUE(made);
    EXPECT_EQ(made, g_map.getTile({103, 100, 7}));
    EXPECT_FALSE(world.getOrCreateTile({65535, 100, 7}));

    const auto walker = std::make_shared<Creature>();
    // Goes into the tile's list of walking creatures. Each registration needs its removal, as made
    // here, or the tile goes on listing the walker.
    world.addWalkingCreature(made, walker);
    ASSERT_EQ(g_map.getTile({103, 100, 7})->getWalkingCreatures().size(), 1u);
    world.removeWalkingCreature(made, walker);
    EXPECT_TRUE(g_map.getTile({103, 100, 7})->getWalkingCreatures().empty());
}

// The texts' lists live on the foreground-map dispatcher, drained here by
// hand: the map's prunes and cleans are posted there, and the texts' own
// expiry reaches the map's lists through the things' world.
TEST_F(MapStoreTest, TheMapsTextsArePrunedCleanedAndLetGo)
{
    const Position square{100, 100, 7};
    const Position far{240, 100, 7};
    // A text set with setText is a label belonging to its square, while one filled through
    // addMessage is a creature's speech bubble; the cleans below treat the two differently.
    const auto label = [](const Position& position) {
        auto text = std::make_shared<StaticText>();
        text->setText("a sign");
        g_map.addStaticText(text, position);
        return text;
    };
    auto bubble = std::make_shared<StaticText>();
    bubble->addMessage("Anna", 1, "hello");
    g_map.addStaticText(bubble, square);
    const StaticTextPtr nearLabel = label(square);
    const StaticTextPtr farLabel = label(far);
    const StaticTextPtr otherLabel = label({101, 100, 7});
    g_foregroundMapDispatcher.poll();
    const MapTexts& texts = g_map.getTexts();
    // Adding is posted too, so the list is filled by the poll above and holds the texts in the
    // order they were added.
    EXPECT_EQ(texts.getStaticTexts(), (std::vector<StaticTextPtr>{bubble, nearLabel, farLabel, otherLabel}));

    // A cleaned tile and the aware area drop the labels, not the bubble.
    g_map.cleanTile(square);
    g_map.removeUnawareThings();
    EXPECT_EQ(texts.getStaticTexts().size(), 4u) << "posted";
    g_foregroundMapDispatcher.poll();
    EXPECT_EQ(texts.getStaticTexts(), (std::vector<StaticTextPtr>{bubble, otherLabel}));

    // Their time over, texts leave the map's lists.
    thingsWorld().removeStaticText(bubble);
    EXPECT_EQ(texts.getStaticTexts(), (std::vector<StaticTextPtr>{otherLabel}));
    g_map.addAnimatedText(std::make_shared<AnimatedText>("10", 180), square);
    g_foregroundMapDispatcher.poll();
    ASSERT_EQ(texts.getAnimatedTexts().size(), 1u);
    // Moves the test's clock on by a full lifetime, so that the next poll finds the text's expiry
    // due.
    setNow(10'000 + AnimatedText::lifetime());
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(texts.getAnimatedTexts().empty());

    // The end of a session empties the lists where they live.
    g_map.addAnimatedText(std::make_shared<AnimatedText>("10", 180), square);
    g_foregroundMapDispatcher.poll();
    // One label and a new animated text are still listed at this point, so the poll below has
    // something to empty in both lists.
    g_map.cleanDynamicThings();
    EXPECT_EQ(texts.getAnimatedTexts().size(), 1u) << "posted";
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(texts.getStaticTexts().empty());
    EXPECT_TRUE(texts.getAnimatedTexts().empty());
}

TEST_F(MapStoreTest, ScriptsReachTheStore)
{
    run("pos = {x = 100, y = 100, z = 7}\n"
        "made = g_map.createTile(pos)");
    EXPECT_EQ(text("made == g_map.getTile(pos)"), "true");
    EXPECT_EQ(text("g_map.getTile({x = 65535, y = 1, z = 7})"), "nil");
    run("g_map.createTile({x = 100, y = 100, z = 6})");
    EXPECT_EQ(text("#g_map.getTiles(-1)"), "2");
    run("g_map.addThing(Item.create(104), pos, -1) g_map.addThing(Item.create(104), {x = 101, y = 100, z = 7}, -1)");
    // Positions arrive as table keys, which Lua compares by identity, so an entry cannot be looked
    // up with an equal table. The loop walks all pairs and counts those with the right floor and
    // id.
    run("found = g_map.findItemsById(104, 10) keys = 0 for position, it in pairs(found) do"
        " keys = keys + (type(position) == 'table' and position.z == 7 and it:getId() == 104 and 1 or 0) end");
    EXPECT_EQ(text("keys"), "2");
    run("g_map.setWidth(300) g_map.setHeight(200)");
    EXPECT_EQ(text("g_map.getSize().width .. 'x' .. g_map.getSize().height"), "300x200");
    EXPECT_EQ(text("g_map.getThing(pos, 0):getId()"), "104");
    EXPECT_EQ(text("g_map.removeThingByPos(pos, 0)"), "true");
    EXPECT_EQ(text("g_map.getCentralPosition().x"), "100");
    EXPECT_EQ(text("g_map.isDrawingFloatingEffects()"), "true");
    // The item has just been removed, so neither the tile nor the minimap has a colour to give and
    // the answer is 255.
    EXPECT_EQ(text("g_map.getMinimapColor(pos)"), "255");

    // A nil text is ignored without an error, which leaves one entry after the poll.
    run("g_map.addStaticText(StaticText.create(), pos) g_map.addStaticText(nil, pos)");
    g_foregroundMapDispatcher.poll();
    EXPECT_EQ(g_map.getTexts().getStaticTexts().size(), 1u);
    // Posted like the map's other text calls, so the list is empty after the poll and not before.
    run("g_map.cleanTexts()");
    g_foregroundMapDispatcher.poll();
    EXPECT_TRUE(g_map.getTexts().getStaticTexts().empty());
}

} // namespace
