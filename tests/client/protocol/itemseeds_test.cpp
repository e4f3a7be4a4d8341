// Writes the seeds of the fuzz target fuzz_game_items, and the same
// messages as seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameItemsSeeds.*') after the writer or the targets' input
// changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>
#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

// The items target's feature switches, as it flips them: all off, and all
// eight on (40, 113, 124, 104, 140, 86, 131, 106).
constexpr uint8_t kAllItemSwitches = 0xFF;
// Bit n of a switches byte belongs to entry n here: bit 0 is GameContainerPagination, bit 7
// GameContainerLootValues. The order is therefore part of the seed format, and moving an entry
// changes what a seed already written means.
constexpr std::array kSwitchedItemFeatures = {Zmb::GameContainerPagination, Zmb::GameContainerExtraList, Zmb::GameAddThingStackPos,
    Zmb::GameWideCounts, Zmb::GameVariableInventoryCounts, Zmb::GameThingUpgradeClassification, Zmb::GameTierOfEveryItem,
    Zmb::GameContainerLootValues};

using GameItemsSeeds = LuaFixture;
using Fields = ServerMessageWriter::ItemFields;

// A set bit toggles its feature against what the profile has, so it can turn one off as well as
// on. With switches 0x05, entries 0 and 2 change and the other six stay as the profile has them.
GameProfile switchedItemsProfile(const GameProfile& profile, uint8_t switches)
{
    GameProfile switched = profile;
    for (size_t bit = 0; bit < kSwitchedItemFeatures.size(); ++bit) {
        // The list names no feature twice, so reading the state from the copy being changed gives
        // the same answer as reading it from the profile.
        if ((switches >> bit) & 1)
            switched = switched.with(kSwitchedItemFeatures[bit], !switched.has(kSwitchedItemFeatures[bit]));
    }
    return switched;
}

// Around the target's map centre, (100, 100, 7), inside its range of 1.
std::string tileMessages(ServerMessageWriter& server)
{
    const Position centre = SyntheticGameWorld::kCentre;
    const Fields plain{.id = SyntheticGameWorld::kPlainItem};
    // The order matters: this leaves a ground at stack position 0 and a plain item at 1, and the
    // add, transform and remove that follow all aim at position 1.
    server.updateTile(centre).item({.id = SyntheticGameWorld::kGround}).item(plain).tileEnd();
    server.addThing(centre, 1).item({.id = SyntheticGameWorld::kStackableItem, .count = 3});
    server.transformThing(centre, 1).item(plain).removeThing(centre, 1).removeCreature(0x40000001);
    // The same light is sent twice on purpose of coverage: the second message carries no change.
    server.worldLight(40, 215).worldLight(40, 215).mapAwareRange(3, 3);
    return server.take();
}

// Windows 0 and 1 are open in the target.
std::string containerMessages(ServerMessageWriter& server)
{
    const Fields coins{.id = SyntheticGameWorld::kStackableItem, .count = 20};
    const Fields bag{.id = SyntheticGameWorld::kContainerItem, .container = true, .lootType = 9};
    // The stated size of 2 matches the two items listed, and both stay below the capacity of 3.
    // The items differ in kind: a stack of 20, and a classified item with tier 2.
    server.openContainer({.id = 2,
        .item = bag,
        .name = "box",
        .capacity = 3,
        .hasParent = true,
        .size = 2,
        .items = {coins, {.id = SyntheticGameWorld::kClassifiedItem, .classified = true, .tier = 2}},
        .extraList = {{1, "loot"}}});
    // The first three changes go to windows 0 and 1. The last one names window 9, which neither
    // the target nor these messages have opened.
    server.containerAddItem(0, 0, coins).containerUpdateItem(1, 1, bag).containerRemoveItem(0, 0, coins).containerRemoveItem(9, 0);
    // Again one case that meets something and one that does not: window 1 is open and 7 is not,
    // slot 3 has just been filled and slot 40 has not.
    server.closeContainer(1).closeContainer(7).inventoryItem(3, coins).clearInventorySlot(3).clearInventorySlot(40);
    return server.take();
}

std::string itemListMessages(ServerMessageWriter& server)
{
    // The count 70000 is above 65535, the largest 16-bit number, so together with 5 and 64 the
    // list covers counts on both sides of that limit.
    server.playerInventory({{.id = SyntheticGameWorld::kPlainItem, .count = 5},
        {.id = SyntheticGameWorld::kClassifiedItem, .tier = 1, .count = 70000}, {.id = 999, .count = 64}});
    server.itemInfo({{.id = SyntheticGameWorld::kStackableItem, .countOrSubType = 7, .text = "coins"}, {.id = 999, .text = "?"}});
    // The optional second argument is left out once and given once, so both forms are in the seed.
    server.lootStats(SyntheticGameWorld::kPlainItem, std::nullopt, "sword").lootStats(SyntheticGameWorld::kStackableItem, 9, "coins");
    server.itemsPriceList({{.id = SyntheticGameWorld::kPlainItem, .name = "sword", .value = 300, .flag = 1}});
    server.supplyStash({{.id = SyntheticGameWorld::kStackableItem, .count = 70000, .tier = 0}});
    return server.take();
}

// The DISABLED_ prefix keeps a normal test run from rewriting the seed files.
TEST_F(GameItemsSeeds, DISABLED_writeTheFuzzSeeds)
{
    // The input starts with three bytes: profile index, switches, and a player byte that is 0 with
    // a player and 1 without. Index 2 with all switches and a player gives 02 FF 00, then the
    // messages.
    const auto writeItems = [&](const std::string& name, uint8_t index, uint8_t switches, bool withPlayer, const std::string& bytes) {
        seedFile("game_items", name) << static_cast<char>(index) << static_cast<char>(switches) << static_cast<char>(withPlayer ? 0 : 1)
                                     << bytes;
    };
    // This target's head is two bytes, the profile index and a zero, so the same messages need a
    // different prefix here.
    const auto writeDispatch = [&](const std::string& name, uint8_t index, const std::string& bytes) {
        seedFile("game_dispatch", name) << static_cast<char>(index) << '\0' << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index is written as one byte and counted in one. With 256 profiles or more it would wrap
    // to 0 and the loop would not end.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        for (const uint8_t switches : {uint8_t{0}, kAllItemSwitches}) {
            const GameProfile profile = switchedItemsProfile(profiles[index], switches);
            // The writer must speak the switched profile, because the target flips the same
            // features before it reads. Bytes written for the plain profile would then be laid out
            // differently from what is read.
            ServerMessageWriter server(profile);
            const std::string name = std::string(profiles[index].name) + (switches == 0 ? "" : "-switched");
            // One writer serves all three calls, and each function takes its bytes before the next
            // one begins.
            const std::string tiles = tileMessages(server);
            const std::string containers = containerMessages(server);
            const std::string lists = itemListMessages(server);
            writeItems(name + "-tiles", index, switches, true, tiles);
            writeItems(name + "-containers", index, switches, true, containers);
            writeItems(name + "-item-lists", index, switches, true, lists);
            // The dispatch head has no switches byte and the seed without a player is wanted once,
            // so the switched round stops here. A profile ends up with seven items seeds and three
            // dispatch seeds.
            if (switches != 0)
                continue;
            writeItems(name + "-item-lists-no-player", index, switches, false, lists);
            writeDispatch(name + "-tiles", index, tiles);
            writeDispatch(name + "-containers", index, containers);
            writeDispatch(name + "-item-lists", index, lists);
        }
    }
}

} // namespace
