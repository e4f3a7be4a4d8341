// The path searches over the map store: its tiles as the searches read
// them, g_map.findPath and g_map.findEveryPath for scripts, and the local
// player's auto-walk over the map's own search.

#include "tiletest.h"

#include <client/map/creatureobjectcalls.h>
#include <client/map/map.h>
#include <client/map/mappathworld.h>
#include <client/map/mapthingsworld.h>
#include <client/map/minimap/minimap.h>
#include <client/things/localplayer.h>
#include <client/things/thingssession.h>

#include <support/vfsfixture.h>

#include <chrono>
#include <thread>

namespace {

using tiletest::TestCreature;

class MapPathTest : public tiletest::TileTest
{
protected:
    void SetUp() override
    {
        TileTest::SetUp();
        g_map.init();
        g_map.setCentralPosition({100, 100, 7});
        // An open floor of ground around the centre.
        for (int y = 95; y <= 105; ++y) {
            // 95 to 105 in both directions gives 11 x 11 = 121 tiles, the number the floor walk is
            // checked against. Squares further out have no tile.
            for (int x = 95; x <= 105; ++x)
                g_map.addThing(item(tiletest::Ground), {x, y, 7}, -1);
        }
        // The start position used by the script lines of the tests below.
        run("p = {x = 100, y = 100, z = 7}");
    }

    void TearDown() override
    {
        g_map.clean();
        g_map.setCentralPosition({65535, 65535, 255});
        g_minimap.clean();
        g_dispatcher.poll();
        TileTest::TearDown();
    }
};

TEST_F(MapPathTest, TheSearchesReadTheTilesAsTheyAre)
{
    const Position east{101, 100, 7};
    const auto blocker = creature();
    g_map.addThing(blocker, east, -1);
    // Holds on to the map instead of copying it: things added or changed after this line show up
    // in the facts it gives.
    const MapPathWorld world(g_map);
    PathTileFacts facts = world.tileFacts(east);
    // The ground alone could be walked on, so the creature is the one obstacle. The two walkable
    // facts are kept apart to let a search choose whether creatures count.
    EXPECT_TRUE(facts.exists && facts.hasCreature && facts.blockedByCreature && facts.walkableIgnoringCreatures);
    EXPECT_FALSE(facts.walkable);
    EXPECT_EQ(facts.groundSpeed, 150);
    EXPECT_EQ(facts.minimapColor, 10);

    blocker->passable = true;
    EXPECT_FALSE(world.tileFacts(east).blockedByCreature);
    const auto player = creature(TestCreature::Kind::LocalPlayer);
    g_map.addThing(player, {102, 100, 7}, -1);
    EXPECT_FALSE(world.tileFacts({102, 100, 7}).blockedByCreature) << "the local player blocks nobody";
    g_map.addThing(item(tiletest::Wall), {103, 100, 7}, -1);
    EXPECT_TRUE(world.tileFacts({103, 100, 7}).notPathable);
    EXPECT_FALSE(world.tileFacts({90, 100, 7}).exists);
    // The range reaches 9 tiles to the right of the centre: 108 is 8 away and inside, 110 is 10
    // away and outside.
    EXPECT_TRUE(world.isAware({108, 100, 7}));
    EXPECT_FALSE(world.isAware({110, 100, 7}));

    size_t tiles = 0;
    // Adds one per visit whose facts say a tile exists, so visits to squares without a tile would
    // not raise the count.
    world.forEachTile(7, [&](const Position&, const PathTileFacts& each) { tiles += each.exists; });
    EXPECT_EQ(tiles, 121u);
}

TEST_F(MapPathTest, ScriptsFindPathsAndEveryReachablePosition)
{
    // Start and goal are the same, which gives no steps and its own result 1, apart from the 0 of
    // a path that was found.
    run("steps, result = g_map.findPath(p, p, 1000, 0)");
    EXPECT_EQ(text("#steps .. ' ' .. result"), "0 1");
    run("steps, result = g_map.findPath(p, {x = 102, y = 100, z = 7}, 1000, 0)");
    EXPECT_EQ(text("table.concat(steps, ',') .. ' ' .. result"), "1,1 0");

    // Within one step of the start lie 3 x 3 = 9 positions, the start among them. The keys are
    // strings of the form x,y,z.
    run("every = g_map.findEveryPath(p, 1, {}) count = 0 for _ in pairs(every) do count = count + 1 end");
    EXPECT_EQ(text("count"), "9");
    EXPECT_EQ(text("table.concat({every['100,100,7'][1], every['100,100,7'][2], every['100,100,7'][3], '[' .. every['100,100,7'][4] .. ']'}, ' ')"),
        "0 0 -1 []");
    // Options are required, if only as an empty table, and a destination that does not parse as a
    // position raises an error in the script.
    EXPECT_NE(errorOf("g_map.findEveryPath(p, 1, nil)"), "");
    EXPECT_NE(errorOf("g_map.findEveryPath(p, 1, {destination = '101,x,7'})"), "");
}

TEST_F(MapPathTest, BooleanOptionsReadAsOneOrZero)
{
    // Takes one of the nine squares around the start out of reach, so 8 remain unless the options
    // let the search ignore the wall.
    g_map.addThing(item(tiletest::Wall), {101, 100, 7}, -1);
    const auto countOf = [](const std::string& options) {
        run("every = g_map.findEveryPath(p, 1, " + options + ") count = 0 for _ in pairs(every) do count = count + 1 end");
        return text("count");
    };
    EXPECT_EQ(countOf("{}"), "8");
    EXPECT_EQ(countOf("{ignoreNonWalkable = true, ignoreNonPathable = true}"), "9");
    EXPECT_EQ(countOf("{ignoreNonWalkable = '1', ignoreNonPathable = '1'}"), "9");
    // An option that is present but false has to act like a missing one; counting its mere
    // presence would give 9 here.
    EXPECT_EQ(countOf("{ignoreNonWalkable = false, ignoreNonPathable = false}"), "8");
}

// Writes down the paths the local player hands over.
class AutoWalkSession : public ThingsSession
{
public:
    // Both lists grow together, so the same index gives a path and the position it starts from.
    void autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start) override
    {
        walks.push_back(directions);
        starts.push_back(start);
    }
    void onLocalPlayerMoved(const Position&, const Position&) override {}

    std::vector<std::vector<Zmb::Direction>> walks;
    std::vector<Position> starts;
};

// Creatures read their icons from the file system when they are made, and
// the tiles ask the creature objects themselves.
class MapAutoWalkTest : public MapPathTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        // Mounted first, because the player made further down reads its icons from these
        // directories.
        mountWorkAndWriteDirs();
        MapPathTest::SetUp();
        setCreatureCalls(&creatureObjects);
        // NOTE: installed here, as other tests leave the stand-in.
        setThingsWorld(&mapWorld);
        // The session has to be in place before the player walks, as this is where its finished
        // paths are written down.
        setThingsSession(&session);
        player = std::make_shared<LocalPlayer>();
        g_map.addThing(player, {100, 100, 7}, -1);
        g_lua.pushObject(player);
        g_lua.setGlobal("player");
        // Collects the status of each failed walk in a global table, which the tests read back
        // through Lua.
        run("failures = {} function player:onAutoWalkFail(status) failures[#failures + 1] = status end");
    }
    void TearDown() override
    {
        // The walk is stopped while the session and the world are still installed. The script
        // globals are cleared as well, since they hold the player too.
        player->stopAutoWalk();
        g_map.removeThing(player);
        run("player = nil failures = nil");
        player.reset();
        // Both pointers lead to members of this fixture, so they are taken back before the fixture
        // is destroyed.
        setThingsSession(nullptr);
        setThingsWorld(nullptr);
        MapPathTest::TearDown();
    }

    // Runs the logic thread's events until the test holds, for ten seconds at most.
    static bool pollUntil(const std::function<bool()>& done)
    {
        // The path search answers through dispatcher events some time later, so a single poll may
        // come too early. A steady clock keeps the limit independent of changes to the system
        // time.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < deadline) {
            g_dispatcher.poll();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Asked once more, so that a condition met by the last poll before the deadline still
        // counts.
        return done();
    }

    CreatureObjectCalls creatureObjects;
    MapThingsWorld mapWorld;
    AutoWalkSession session;
    std::shared_ptr<LocalPlayer> player;
};

TEST_F(MapAutoWalkTest, TheMapsSearchHandsTheSessionThePath)
{
    // True means that the search was started; the path itself arrives through the dispatcher, so
    // the session is checked after polling.
    ASSERT_TRUE(player->autoWalk({105, 100, 7}));
    ASSERT_TRUE(pollUntil([&] { return !session.walks.empty(); }));
    // From x = 100 to 105 on open ground makes five steps east, handed over as one path.
    EXPECT_EQ(session.walks[0], std::vector<Zmb::Direction>(5, Zmb::East));
    EXPECT_EQ(session.starts[0], Position(100, 100, 7));
    EXPECT_EQ(player->getLastAutoWalkPosition(), Position(105, 100, 7));
    EXPECT_EQ(text("#failures"), "0");
}

TEST_F(MapAutoWalkTest, AWalkThatCannotBeFails)
{
    // Another floor, and a square walled in.
    for (const Position& wall : {Position(102, 102, 7), Position(103, 102, 7), Position(104, 102, 7), Position(102, 103, 7),
             Position(104, 103, 7), Position(102, 104, 7), Position(103, 104, 7), Position(104, 104, 7)})
        g_map.addThing(item(tiletest::Wall), wall, -1);
    for (const Position& goal : {Position(100, 100, 6), Position(103, 103, 7)}) {
        SCOPED_TRACE(goal.toString());
        // Emptied for each goal, so that waiting for one entry means the failure of this goal and
        // not of the one before.
        run("failures = {}");
        // Even a goal that cannot be reached is accepted at first; the failure follows through the
        // script's handler with status 4.
        ASSERT_TRUE(player->autoWalk(goal));
        ASSERT_TRUE(pollUntil([&] { return text("#failures") == "1"; }));
        EXPECT_EQ(text("failures[1]"), "4");
        EXPECT_FALSE(player->isAutoWalking());
    }
    // Neither goal produced a path, so the session must not have been handed one.
    EXPECT_TRUE(session.walks.empty());
}

} // namespace
