// The map changed between its descriptions: the aware range, single tiles
// and the things on them, and the world light.

#include "servermessagetest.h"

#include <client/map/map.h>
#include <client/map/maplistener.h>
#include <client/map/tile.h>
#include <client/things/creature.h>
#include <client/things/item.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using Fields = ServerMessageWriter::ItemFields;

const Position kMapUpdateCentre = SyntheticGameWorld::kCentre;
constexpr uint32_t kMapUpdateCreatureId = 0x40000001;

// A view that counts how often it took the world light.
class LightCountingView : public MapListener
{
public:
    void onTileUpdate(const Position&, bool, MapTileUpdate) override {}
    void onTilesReleased() override {}
    void onCentralPositionChange() override {}
    void onViewsRepaint() override {}
    void onCreaturesCleared() override {}
    void onShiftChange(bool) override {}
    void onWorldLightChange() override { ++lightUpdates; }
    void placeAttachedWidgets(const AttachedWidgetRegistry&) const override {}

    int lightUpdates = 0;
};

class MapUpdateMessagesTest : public ServerMessageTest
{
protected:
    void TearDown() override
    {
        g_map.clean();
        ServerMessageTest::TearDown();
    }

    // The session speaks the profile over the synthetic world's map: a
    // ground on each square around the centre.
    DispatchHarness& speakOverMap(const GameProfile& profile)
    {
        DispatchHarness& harness = speakInGame(profile);
        SyntheticGameWorld::buildMap();
        return harness;
    }

    static std::vector<uint16_t> idsAt(const Position& position)
    {
        std::vector<uint16_t> ids;
        if (const TilePtr& tile = g_map.getTile(position)) {
            for (const ThingPtr& thing : tile->getThings())
                ids.push_back(static_cast<uint16_t>(thing->getId()));
        }
        return ids;
    }

    // A creature the map knows, standing on the centre's tile on top of its
    // ground.
    static CreaturePtr creatureAtCentre()
    {
        const auto creature = std::make_shared<Creature>();
        creature->setId(kMapUpdateCreatureId);
        g_map.addCreature(creature);
        g_map.addThing(creature, kMapUpdateCentre, -1);
        return creature;
    }
};

// The range from the sizes as bytes give them; the map lets go of what is
// outside it. A side of 0 is no range, and one wider than a map view reads
// at full size is refused.
TEST_F(MapUpdateMessagesTest, theAwareRangeComesFromTheSizesAndPrunesTheMap)
{
    struct Case
    {
        const char* name;
        uint8_t width;
        uint8_t height;
        // Empty: refused.
        std::optional<AwareRange> range;
        // A tile 9 east of the centre, in the default range.
        bool keepsEastTile;
    };
    const Case rows[] = {
        {"18 x 14: the default", 18, 14, AwareRange{8, 6, 9, 7}, true},
        {"15 x 11", 15, 11, AwareRange{7, 5, 7, 5}, false},
        {"0 wide", 0, 14, std::nullopt, true},
        {"0 high", 18, 0, std::nullopt, true},
        {"102 x 102: the widest", 102, 102, AwareRange{50, 50, 51, 51}, true},
        {"103 wide", 103, 14, std::nullopt, true},
        {"255 high", 18, 255, std::nullopt, true},
    };
    const Position east{kMapUpdateCentre.x + 9, kMapUpdateCentre.y, kMapUpdateCentre.z};
    for (const GameProfile& profile : GameProfiles::all()) {
        for (const Case& row : rows) {
            SCOPED_TRACE(std::string(profile.name) + ": " + row.name);
            DispatchHarness& harness = speakOverMap(profile);
            g_map.addThing(Item::create(SyntheticGameWorld::kGround), east, -1);
            const AwareRange before = g_map.getAwareRange();
            const std::string message = ServerMessageWriter(profile).mapAwareRange(row.width, row.height).take();
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(static_cast<bool>(g_map.getTile(east)), row.keepsEastTile);
            if (!row.range) {
                EXPECT_EQ(outcome.consumed, -1);
                EXPECT_EQ(outcome.events, Events{});
                EXPECT_EQ(g_map.getAwareRange(), before);
                ASSERT_EQ(outcome.log.size(), 1U);
                EXPECT_NE(outcome.log[0].find(
                              fmt::format("ProtocolGame::parseMapChangeAwareRange: invalid aware range {}x{}", row.width, row.height)),
                    std::string::npos)
                    << outcome.log[0];
                continue;
            }
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.log, Lines{});
            EXPECT_EQ(g_map.getAwareRange(), *row.range);
            EXPECT_EQ(outcome.events, Events{fmt::format("onMapChangeAwareRange({}, {})", row.width, row.height)});
        }
    }
}

// The tile is described anew, its neighbours untouched; the count of empty
// tiles its end carries means nothing here.
TEST_F(MapUpdateMessagesTest, anUpdatedTileIsDescribedAnewAndItsSkipCountIgnored)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakOverMap(profile);
        ServerMessageWriter writer(profile);
        writer.updateTile(kMapUpdateCentre).item({.id = SyntheticGameWorld::kGround});
        writer.item({.id = SyntheticGameWorld::kStackableItem, .count = 9}).tileEnd(5);
        const std::string message = writer.take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        EXPECT_EQ(idsAt(kMapUpdateCentre), (std::vector<uint16_t>{SyntheticGameWorld::kGround, SyntheticGameWorld::kStackableItem}));
        EXPECT_EQ(
            idsAt({kMapUpdateCentre.x, kMapUpdateCentre.y + 1, kMapUpdateCentre.z}), std::vector<uint16_t>{SyntheticGameWorld::kGround});
    }
}

// Without feature 124 the map places the thing above the ground; with it,
// the message's stack position 0 puts it under.
TEST_F(MapUpdateMessagesTest, anAddedThingTakesTheStackPositionOnlyWithFeature124)
{
    for (const GameProfile& base : GameProfiles::all()) {
        for (const bool stackPositions : {false, true}) {
            const GameProfile profile = base.with(Zmb::GameAddThingStackPos, stackPositions);
            SCOPED_TRACE(std::string(base.name) + (stackPositions ? " with 124" : " without 124"));
            DispatchHarness& harness = speakOverMap(profile);
            const std::string message =
                ServerMessageWriter(profile).addThing(kMapUpdateCentre, 0).item({.id = SyntheticGameWorld::kPlainItem}).take();
            EXPECT_EQ(message.size(), stackPositions ? 9U : 8U);
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.log, Lines{});
            const std::vector<uint16_t> expected = stackPositions
                ? std::vector<uint16_t>{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kGround}
                : std::vector<uint16_t>{SyntheticGameWorld::kGround, SyntheticGameWorld::kPlainItem};
            EXPECT_EQ(idsAt(kMapUpdateCentre), expected);
        }
    }
}

// Both things are read whatever becomes of them, so the next message is
// read where it starts.
TEST_F(MapUpdateMessagesTest, aTransformedThingTakesTheOldOnesPlaceOrIsDroppedWithALine)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakOverMap(profile);
        g_map.addThing(Item::create(SyntheticGameWorld::kStackableItem), kMapUpdateCentre, -1);

        // The ground at stack position 0 becomes a plain item, which the
        // map would otherwise place above the stackable one.
        std::string message =
            ServerMessageWriter(profile).transformThing(kMapUpdateCentre, 0).item({.id = SyntheticGameWorld::kPlainItem}).take();
        DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        EXPECT_EQ(idsAt(kMapUpdateCentre), (std::vector<uint16_t>{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));

        message = ServerMessageWriter(profile).transformCreature(0x40000009).item({.id = SyntheticGameWorld::kGround}).take();
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        ASSERT_EQ(outcome.log.size(), 2U);
        EXPECT_NE(outcome.log[0].find("ProtocolGame::getMappedThing: no creature with id 1073741833"), std::string::npos);
        EXPECT_NE(outcome.log[1].find("ProtocolGame::parseTileTransformThing: no thing"), std::string::npos);
        EXPECT_EQ(idsAt(kMapUpdateCentre), (std::vector<uint16_t>{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));

        // A creature the map knows but no tile holds cannot be taken off
        // (and has no stack position, which its own line says first).
        const CreaturePtr creature = creatureAtCentre();
        g_map.removeThing(creature);
        message = ServerMessageWriter(profile).transformCreature(kMapUpdateCreatureId).item({.id = SyntheticGameWorld::kGround}).take();
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        ASSERT_FALSE(outcome.log.empty());
        EXPECT_NE(outcome.log.back().find("ProtocolGame::parseTileTransformThing: unable to remove thing"), std::string::npos);
        EXPECT_EQ(idsAt(kMapUpdateCentre), (std::vector<uint16_t>{SyntheticGameWorld::kPlainItem, SyntheticGameWorld::kStackableItem}));
    }
}

TEST_F(MapUpdateMessagesTest, aRemovedThingLeavesItsTileAndACreatureStaysKnown)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakOverMap(profile);

        // The top item carried the tile's loot highlight.
        const ItemPtr loot = Item::create(SyntheticGameWorld::kPlainItem);
        loot->setLootHighlight(true);
        g_map.addThing(loot, kMapUpdateCentre, -1);
        ASSERT_TRUE(g_map.getTile(kMapUpdateCentre)->hasLootHighlight());
        std::string message = ServerMessageWriter(profile).removeThing(kMapUpdateCentre, 1).take();
        DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        EXPECT_EQ(idsAt(kMapUpdateCentre), std::vector<uint16_t>{SyntheticGameWorld::kGround});
        EXPECT_FALSE(g_map.getTile(kMapUpdateCentre)->hasLootHighlight());

        const CreaturePtr creature = creatureAtCentre();
        message = ServerMessageWriter(profile).removeCreature(kMapUpdateCreatureId).take();
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        EXPECT_EQ(idsAt(kMapUpdateCentre), std::vector<uint16_t>{SyntheticGameWorld::kGround});
        EXPECT_EQ(g_map.getCreatureById(kMapUpdateCreatureId), creature);

        // Again: the map knows it, no tile holds it.
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("ProtocolGame::parseTileRemoveThing: unable to remove thing"), std::string::npos);

        message = ServerMessageWriter(profile).removeThing(kMapUpdateCentre, 4).take();
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        ASSERT_EQ(outcome.log.size(), 2U);
        EXPECT_NE(outcome.log[0].find("no thing at pos:100,100,7, stackpos:4"), std::string::npos);
        EXPECT_NE(outcome.log[1].find("ProtocolGame::parseTileRemoveThing: no thing"), std::string::npos);
    }
}

// The views take the light at every message; the scripts hear of a change.
TEST_F(MapUpdateMessagesTest, theWorldLightUpdatesTheViewsEveryTimeAndTellsTheScriptsOfAChange)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakOverMap(profile);
        g_map.setLight({.intensity = 0, .color = 215});
        LightCountingView first;
        LightCountingView second;
        g_map.addMapView(first);
        g_map.addMapView(second);
        const std::string message = ServerMessageWriter(profile).worldLight(40, 100).take();
        DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, Events{"onWorldLightChange({color=100, intensity=40}, {color=215, intensity=0})"});
        EXPECT_EQ(g_map.getLight(), (Light{.intensity = 40, .color = 100}));
        outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, Events{});
        EXPECT_EQ(first.lightUpdates, 2);
        EXPECT_EQ(second.lightUpdates, 2);
        g_map.removeMapView(first);
        g_map.removeMapView(second);
    }
}

} // namespace
