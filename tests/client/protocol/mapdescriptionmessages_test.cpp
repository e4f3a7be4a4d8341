// The map described around the player: the tiles of the window, floor by
// floor, and what the scripts hear of it.

#include "freshzonereports.h"
#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/map/maptexts.h>
#include <client/map/tile.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <client/things/statictext.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;

// The default aware range, (8, 6, 9, 7): 18 x 14 tiles a floor.
constexpr int kWindowTiles = 18 * 14;
// The centre's tile is column 8, row 6 of its floor.
constexpr int kCentreIndex = 8 * 14 + 6;

class MapDescriptionMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        g_map.init();
    }

    void TearDown() override
    {
        g_map.clean();
        ServerMessageTest::TearDown();
    }

    // 0x64 at (100, 100, 7): eight floors, a ground at the centre, every
    // other tile empty.
    static std::string surfaceDescription(const char* profile)
    {
        ServerMessageWriter writer = ServerMessageTest::writer(profile);
        writer.u8(0x64).position(100, 100, 7).emptyTiles(kCentreIndex);
        writer.item({.id = SyntheticGameWorld::kGround}).item({.id = SyntheticGameWorld::kPlainItem}).tileEnd();
        writer.emptyTiles(8 * kWindowTiles - kCentreIndex - 1);
        return writer.take();
    }
};

TEST_F(MapDescriptionMessagesTest, aFullDescriptionFillsTheWindowAndTellsTheScriptsInOrder)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        const std::string message = surfaceDescription(std::string(profile.name).c_str());
        DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_TRUE(outcome.log.empty()) << (outcome.log.empty() ? "" : outcome.log[0]);
        ASSERT_EQ(outcome.events.size(), 1U);
        EXPECT_EQ(outcome.events[0].rfind("onTeleport(<LocalPlayer>, {x=100, y=100, z=7}, ", 0), 0U) << outcome.events[0];
        g_dispatcher.poll();
        EXPECT_EQ(harness.dispatch("").events, (Events{"onMapKnown()", "onMapDescription()"}));
        const TilePtr& centre = g_map.getTile({100, 100, 7});
        ASSERT_TRUE(centre);
        ASSERT_EQ(centre->getThingCount(), 2);
        EXPECT_EQ(centre->getThing(0)->getId(), SyntheticGameWorld::kGround);
        EXPECT_EQ(harness.protocol()->getLocalPlayer()->getPosition(), Position(100, 100, 7));
        EXPECT_EQ(g_map.getCentralPosition(), Position(100, 100, 7));

        // The second description moves the centre, not the player, and the
        // map is known already.
        ServerMessageWriter second(profile);
        second.u8(0x64).position(101, 100, 7).emptyTiles(8 * kWindowTiles);
        outcome = harness.dispatchWithSentinel(second.take());
        EXPECT_EQ(outcome.events, (Events{"onTeleport(<LocalPlayer>, {x=101, y=100, z=7}, {x=100, y=100, z=7})"}));
        EXPECT_EQ(g_map.getCentralPosition(), Position(101, 100, 7));
        EXPECT_EQ(harness.protocol()->getLocalPlayer()->getPosition(), Position(100, 100, 7));
        g_dispatcher.poll();
        EXPECT_EQ(harness.dispatch("").events, Events{"onMapDescription()"});
    }
}

// A cleaned tile drops its labels (the texts of no message mode): for all
// the tiles of a description at once, in one event of the foreground-map
// dispatcher where the texts live, not one a tile.
TEST_F(MapDescriptionMessagesTest, aDescriptionDropsTheLabelsOfItsTilesInOneEvent)
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_foregroundMapDispatcher.init(); });
    DispatchHarness& harness = speakInGame(GameProfiles::named("1098"));
    // The centre the description keeps: the labels outside stay unpruned.
    g_map.setCentralPosition({100, 100, 7});
    const std::vector<Position> labelled = {{100, 100, 7}, {92, 94, 7}, {101, 101, 6}, {120, 100, 7}};
    for (const Position& position : labelled) {
        auto label = std::make_shared<StaticText>();
        label->setText("a sign");
        g_map.addStaticText(label, position);
    }
    g_foregroundMapDispatcher.poll();

    const FreshZoneReports reports({StatsCategory::DispatcherEvents});
    harness.dispatchWithSentinel(surfaceDescription("1098"));
    g_foregroundMapDispatcher.poll();
    const std::vector<StaticTextPtr>& left = g_map.getTexts().getStaticTexts();
    ASSERT_EQ(left.size(), 1U);
    EXPECT_EQ(left[0]->getPosition(), Position(120, 100, 7)) << "outside the window";
    const std::string events = FreshZoneReports::totals(StatsCategory::DispatcherEvents);
    EXPECT_NE(events.find("\nEvent|1|"), std::string::npos) << events;
}

TEST_F(MapDescriptionMessagesTest, theMapNoticesArePostedOnceKnownAndAfterTheTeleport)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("1098"));
    harness.dispatchWithSentinel(surfaceDescription("1098"));
    harness.dispatchWithSentinel(surfaceDescription("1098"));
    // What the posted events raise shows in the next outcome.
    g_dispatcher.poll();
    const DispatchOutcome after = harness.dispatch("");
    EXPECT_EQ(after.events, (Events{"onMapKnown()", "onMapDescription()", "onMapDescription()"}));
}

TEST_F(MapDescriptionMessagesTest, aSkipCountRunsOnIntoTheNextFloor)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("old"));
    // Floor 7 is all empty but its last tile, whose marker empties 3 more:
    // the first three tiles of floor 6, whose fourth holds a ground.
    ServerMessageWriter writer = ServerMessageTest::writer("old");
    writer.u8(0x64).position(100, 100, 7).emptyTiles(kWindowTiles - 1).tileEnd(3);
    writer.item({.id = SyntheticGameWorld::kGround}).tileEnd().emptyTiles(6 * kWindowTiles + kWindowTiles - 4);
    const std::string message = writer.take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    // Floor 6 is read with offset 1: its first column is x 93, row 4 is y 98.
    const TilePtr& tile = g_map.getTile({93, 98, 6});
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->getThingCount(), 1);
}

// At z 10 (sea floor 7, range 2, max-z 15) floors 8 to 12 with offsets 2
// to -2: the first tile of each floor slides along the diagonal.
TEST_F(MapDescriptionMessagesTest, anUndergroundDescriptionReadsTheFloorsAroundTheCentre)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("old"));
    ServerMessageWriter writer = ServerMessageTest::writer("old");
    writer.u8(0x64).position(100, 100, 10);
    for (int floor = 8; floor <= 12; ++floor)
        writer.item({.id = SyntheticGameWorld::kGround}).tileEnd().emptyTiles(kWindowTiles - 1);
    const std::string message = writer.take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    for (int floor = 8; floor <= 12; ++floor) {
        const int offset = 10 - floor;
        EXPECT_TRUE(g_map.getTile({92 + offset, 94 + offset, static_cast<uint8_t>(floor)})) << floor;
    }
}

TEST_F(MapDescriptionMessagesTest, aFloorDescriptionOfAnotherFloorRaisesNothing)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("old"));
    ServerMessageWriter writer = ServerMessageTest::writer("old");
    // The skip count past the floor's last tile is dropped.
    writer.u8(0x4B).position(100, 100, 7).u8(6).emptyTiles(kWindowTiles - 1).tileEnd(200);
    const std::string message = writer.take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    g_dispatcher.poll();
    EXPECT_EQ(harness.dispatch("").events, Events{});
    EXPECT_EQ(outcome.events, Events{});
}

TEST_F(MapDescriptionMessagesTest, floorChangesMoveTheCentreAlongTheDiagonal)
{
    struct Case
    {
        const char* name;
        uint8_t opcode;
        uint8_t z;
        // The floors the message carries, as empty windows.
        int floors;
        const char* teleport;
    };
    const Case rows[] = {
        {"up from the surface reads nothing", 0xBE, 7, 0, "onTeleport(<LocalPlayer>, {x=101, y=101, z=6}, {x=100, y=100, z=7})"},
        {"up to the surface reads floors 5 to 0", 0xBE, 8, 6, "onTeleport(<LocalPlayer>, {x=101, y=101, z=7}, {x=100, y=100, z=8})"},
        {"down below the surface reads floors 8 to 10", 0xBF, 7, 3, "onTeleport(<LocalPlayer>, {x=99, y=99, z=8}, {x=100, y=100, z=7})"},
        {"down underground reads one floor", 0xBF, 10, 1, "onTeleport(<LocalPlayer>, {x=99, y=99, z=11}, {x=100, y=100, z=10})"},
    };
    const GameProfile profile = GameProfiles::named("old").with(Zmb::GameMapMovePosition);
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(profile);
        ServerMessageWriter writer(profile);
        writer.u8(row.opcode).position(100, 100, row.z).emptyTiles(row.floors * kWindowTiles);
        const std::string message = writer.take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, Events{row.teleport});
    }
}

TEST_F(MapDescriptionMessagesTest, aSliceDescribesTheRowItMovesIntoAndRaisesNothing)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("old"));
    g_map.setCentralPosition({100, 100, 7});
    ServerMessageWriter writer = ServerMessageTest::writer("old");
    // North: an 18 x 1 row on each of the eight floors; its first tile on
    // floor 7 is (92, 93).
    writer.u8(0x65).item({.id = SyntheticGameWorld::kGround}).tileEnd().emptyTiles(8 * 18 - 1);
    const std::string message = writer.take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(g_map.getCentralPosition(), Position(100, 99, 7));
    EXPECT_TRUE(g_map.getTile({92, 93, 7}));
}

// A tile's first word with feature 13, and a tile past the configured
// "max-things" (12), which is only logged.
TEST_F(MapDescriptionMessagesTest, theEnvironmentWordAndOverfullTilesAreReadOn)
{
    const GameProfile profile = GameProfiles::named("old").with(Zmb::GameEnvironmentEffect);
    DispatchHarness& harness = speakInGame(profile);
    ServerMessageWriter writer(profile);
    writer.u8(0x64).position(100, 100, 7).emptyTiles(kCentreIndex).u16(7).item({.id = SyntheticGameWorld::kGround}).tileEnd();
    writer.u16(7);
    for (int item = 0; item < 13; ++item)
        writer.item({.id = SyntheticGameWorld::kPlainItem});
    writer.tileEnd().emptyTiles(8 * kWindowTiles - kCentreIndex - 2);
    const std::string message = writer.take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("ProtocolGame::setTileDescription: too many things, pos=100,101,7, stackpos=13"), std::string::npos)
        << outcome.log[0];
    ASSERT_TRUE(g_map.getTile({100, 100, 7}));
    EXPECT_EQ(g_map.getTile({100, 100, 7})->getThingCount(), 1);
}

TEST_F(MapDescriptionMessagesTest, aThingIdOfZeroEndsTheMessageButKeepsTheTilesBefore)
{
    DispatchHarness& harness = speakInGame(GameProfiles::named("old"));
    ServerMessageWriter writer = ServerMessageTest::writer("old");
    writer.u8(0x64).position(100, 100, 7).emptyTiles(kCentreIndex).item({.id = SyntheticGameWorld::kGround}).tileEnd().u16(0);
    const DispatchOutcome outcome = harness.dispatchWithSentinel(writer.take());
    EXPECT_EQ(outcome.consumed, -1);
    EXPECT_EQ(outcome.events, Events{});
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("ProtocolGame::getThing: invalid thing id"), std::string::npos);
    EXPECT_TRUE(g_map.getTile({100, 100, 7}));
}

} // namespace
