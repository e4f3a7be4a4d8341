// Items outside the map: the inventory's counts, item descriptions, loot,
// the price list and the supply stash.

#include "servermessagetest.h"

#include <client/things/item.h>
#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using InventoryCounts = std::map<LocalPlayer::ItemKind, uint32_t>;
using Entry = ServerMessageWriter::InventoryEntry;

// Some expected texts below write these ids as numbers: 102 for this one, 101 for the classified
// item and 103 for the stackable one. If the synthetic world changes its ids, those texts have to
// follow.
constexpr uint16_t kPlain = SyntheticGameWorld::kPlainItem;
// Of the three types, this is the one whose tiers are counted separately; a plain item's tier is
// dropped to 0.
constexpr uint16_t kClassified = SyntheticGameWorld::kClassifiedItem;
// This type carries a count in the loot message, and it also serves as the old cache entry that a
// new list must remove or a refused one must keep.
constexpr uint16_t kStackable = SyntheticGameWorld::kStackableItem;

// The recorders replace functions of g_game in Lua and pass a text to __dispatchRecord, which puts
// it among the outcome's events. The tests call them after speakInGame, once for each session they
// open.
class ItemMessagesTest : public ServerMessageTest
{
protected:
    // What the scripts hear of the inventory, which is no "on..." field.
    void recordInventoryUpdates() { run("function g_game.updateInventoryItems() __dispatchRecord('updateInventoryItems()') end"); }

    // The items of onItemInfo and onLootStats as "id count-or-subtype".
    void recordItems()
    {
        // Items reach Lua as objects, so they are turned into text that can be compared: 30 coins
        // of id 103 become "103 30 coins". An empty list gives "onItemInfo()", without the braces
        // of an empty table.
        run("local function shown(item) return item:getId() .. ' ' .. item:getCountOrSubType() end "
            "function g_game.onItemInfo(items) local parts = {} "
            "for _, entry in ipairs(items) do parts[#parts + 1] = shown(entry[1]) .. ' ' .. entry[2] end "
            "__dispatchRecord('onItemInfo(' .. table.concat(parts, ', ') .. ')') end "
            "function g_game.onLootStats(item, name) __dispatchRecord('onLootStats(' .. shown(item) .. ' ' .. name .. ')') end");
    }
};

// The entries are identical copies, which is enough for the size limit and the sums. The count
// must not be negative, as the cast would make it huge.
std::vector<Entry> manyEntries(int count, Entry entry)
{
    return std::vector<Entry>(static_cast<size_t>(count), entry);
}

TEST_F(ItemMessagesTest, theInventoryCountsReplaceTheCacheAfterTheWholeList)
{
    struct Case
    {
        const char* name;
        std::vector<Entry> entries;
        InventoryCounts counts;
    };
    // 256 counts of 16777215 and one of 260 pass 4294967295 by 5: wrapped,
    // they would be 4.
    std::vector<Entry> pastTheTop = manyEntries(256, {.id = kPlain, .count = 16777215});
    // The 256 entries sum to 4294967040, which leaves room for 255 more, so it is this last entry
    // that goes past the top.
    pastTheTop.push_back({.id = kPlain, .count = 260});
    // The first row is the longest list that is accepted. In the second, the classified item's
    // tier 2 adds up to 4 + 1 = 5 beside its tier 0 with 3, while the plain item's two tiers fall
    // together as 5 + 6 = 11.
    const Case rows[] = {
        {"10000 entries", manyEntries(10000, {.id = kPlain, .count = 1}), {{{kPlain, 0}, 10000}}},
        {"the tiers of a classified type stay apart, the others merge",
            {{.id = kClassified, .tier = 0, .count = 3}, {.id = kClassified, .tier = 2, .count = 4}, {.id = kPlain, .tier = 0, .count = 5},
                {.id = kPlain, .tier = 2, .count = 6}, {.id = kClassified, .tier = 2, .count = 1}},
            {{{kClassified, 0}, 3}, {{kClassified, 2}, 5}, {{kPlain, 0}, 11}}},
        {"an id past the types keeps tier 0", {{.id = 999, .tier = 3, .count = 2}}, {{{999, 0}, 2}}},
        {"an empty list", {}, {}},
    };
    for (const GameProfile& profile : GameProfiles::all()) {
        // The rows are copied for each profile because one more is added for some of them.
        std::vector<Case> cases(std::begin(rows), std::end(rows));
        // Only variable-length counts go past 65535 in one entry.
        if (profile.protocolVersion >= 1500)
            cases.push_back({"the sums saturate", pastTheTop, {{{kPlain, 0}, 4294967295U}}});
        for (const Case& row : cases) {
            SCOPED_TRACE(std::string(profile.name) + ": " + row.name);
            DispatchHarness& harness = speakInGame(profile);
            recordInventoryUpdates();
            const LocalPlayerPtr player = g_game.getLocalPlayer();
            ASSERT_TRUE(player);
            // None of the expected maps holds this entry, so it shows that the list replaces the
            // cache instead of being added to it. With the empty list the cache must end up empty.
            player->setInventoryCountCacheEntry(kStackable, 0, 77);
            const std::string message = ServerMessageWriter(profile).playerInventory(row.entries).take();
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            // One call for the whole list, even with 10000 entries.
            EXPECT_EQ(outcome.events, Events{"updateInventoryItems()"});
            EXPECT_EQ(player->getInventoryCountCache(), row.counts);
        }
    }
}

// More than 10000 entries, a list cut short and a session without a player
// leave the cache as it was and tell no script.
TEST_F(ItemMessagesTest, aRefusedOrCutInventoryListLeavesTheCache)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        recordInventoryUpdates();
        const LocalPlayerPtr player = g_game.getLocalPlayer();
        ASSERT_TRUE(player);
        player->setInventoryCountCacheEntry(kStackable, 0, 77);
        // A copy, so that later changes to the player's cache cannot change what it is compared
        // with.
        const InventoryCounts before = player->getInventoryCountCache();

        DispatchOutcome outcome =
            harness.dispatchWithSentinel(ServerMessageWriter(profile).playerInventory(manyEntries(10001, {.id = kPlain})).take());
        // The refusal stops the parser, so the harness has no number of consumed bytes to give.
        EXPECT_EQ(outcome.consumed, -1);
        EXPECT_EQ(outcome.events, Events{});
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("[game_actionBar][parsePlayerInventory]: inventory size 10001 exceeds maximum allowed 10000"),
            std::string::npos)
            << outcome.log[0];

        // The first entry is complete and just the second is cut. An update made entry by entry
        // would already have changed the cache when the read fails.
        std::string cut = ServerMessageWriter(profile).playerInventory({{.id = kPlain, .count = 1}, {.id = kPlain, .count = 1}}).take();
        cut.pop_back();
        outcome = harness.dispatch(cut);
        EXPECT_EQ(outcome.events, Events{});
        EXPECT_EQ(outcome.log.size(), 1U);
        EXPECT_EQ(player->getInventoryCountCache(), before);

        // The local pointer keeps the player alive after the game lets go of it, so its cache can
        // still be compared below.
        g_game.setLocalPlayer(nullptr);
        const std::string whole = ServerMessageWriter(profile).playerInventory({{.id = kPlain, .count = 1}}).take();
        outcome = harness.dispatchWithSentinel(whole);
        // Without a player the list is read to its end all the same, so the message after it
        // starts at the right byte.
        EXPECT_EQ(outcome.consumed, static_cast<int>(whole.size()));
        EXPECT_EQ(outcome.events, Events{});
        EXPECT_EQ(player->getInventoryCountCache(), before);
    }
}

// The counts' forms by feature 140 and protocol version 1500, as bytes.
TEST_F(ItemMessagesTest, inventoryCountsTakeOneTwoOrFourBytesWhereTheyAreVariable)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        // The raw bytes of the count, put into the message as they stand.
        std::string count;
        uint32_t value;
        // The writer's form too.
        bool shortest;
    };
    const GameProfile old = GameProfiles::named("old").with(Zmb::GameVariableInventoryCounts);
    const GameProfile latest = GameProfiles::named("latest");
    const GameProfile plain1499{"1499", 1499, 1499, {}};
    // The top two bits of the first byte give the length: 00 for one byte, 01 for two and 10 for
    // four. The remaining bits are the value, high byte first: 40 05 is 5, 7F FF is 16383, and 80
    // 01 02 03 is 0x010203 = 66051. The fixed 16-bit form is little-endian instead, so 3F 40 is
    // 0x403F.
    const Case rows[] = {
        {"3F", old, "\x3F", 63, true},
        {"40 05", old, std::string("\x40\x05", 2), 5, false},
        {"7F FF", old, "\x7F\xFF", 16383, true},
        {"80 01 02 03", old, "\x80\x01\x02\x03", 66051, true},
        {"from protocol 1500 without 140: 80 01 02 03", latest, "\x80\x01\x02\x03", 66051, true},
        {"protocol 1499 without 140: 16-bit", plain1499, "\x3F\x40", 0x403F, true},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        ServerMessageWriter writer(row.profile);
        // Built by hand so that longer forms can be tried too: the opcode, one entry, its id, tier
        // 0 and then the count.
        const std::string message = writer.u8(0xF5).u16(1).u16(kPlain).u8(0).raw(row.count).take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(g_game.getLocalPlayer()->getInventoryCountCache(), (InventoryCounts{{{kPlain, 0}, row.value}}));
        // The reader accepts 5 in two bytes, but the writer would use one, so its output is
        // compared just where the row has the shortest form.
        if (row.shortest) {
            EXPECT_EQ(ServerMessageWriter(row.profile).playerInventory({{.id = kPlain, .count = row.value}}).take(), message);
        }
    }
}

// Each entry a fresh item of the id (0 past the item types) with its count
// or sub-type; none is an empty table.
TEST_F(ItemMessagesTest, itemInfoHandsTheScriptsItemsAndTexts)
{
    for (const GameProfile& base : GameProfiles::all()) {
        for (const bool wide : {false, true}) {
            const GameProfile profile = base.with(Zmb::GameWideCounts, wide);
            SCOPED_TRACE(std::string(base.name) + (wide ? " with 104" : " without 104"));
            DispatchHarness& harness = speakInGame(profile);
            // Removes the recorder that the previous pass installed, so the empty list is recorded
            // as the table it is.
            run("g_game.onItemInfo = nil");
            std::string message = ServerMessageWriter(profile).itemInfo({}).take();
            DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.events, Events{"onItemInfo({})"});

            recordItems();
            // 300 does not fit in one byte, so with feature 104 a one-byte read would show.
            const uint16_t count = wide ? 300 : 30;
            // The second id lies one past the last item type: its item gets id 0 but keeps the
            // count 1. The third is id 0 from the start, with the default count 0.
            message = ServerMessageWriter(profile)
                          .itemInfo({{.id = kStackable, .countOrSubType = count, .text = "coins"},
                              {.id = SyntheticGameWorld::kLastItem + 1, .countOrSubType = 1, .text = "past"}, {.id = 0, .text = "none"}})
                          .take();
            outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.events, Events{fmt::format("onItemInfo({} {} coins, 0 1 past, 0 0 none)", kStackable, count)});
        }
    }
}

// A count only for the types that carry one.
TEST_F(ItemMessagesTest, lootStatsReadACountOnlyForTypesThatCarryOne)
{
    for (const GameProfile& base : GameProfiles::all()) {
        for (const bool wide : {false, true}) {
            const GameProfile profile = base.with(Zmb::GameWideCounts, wide);
            SCOPED_TRACE(std::string(base.name) + (wide ? " with 104" : " without 104"));
            DispatchHarness& harness = speakInGame(profile);
            recordItems();
            std::string message = ServerMessageWriter(profile).lootStats(kPlain, std::nullopt, "a plain thing").take();
            // The opcode, the id, the text's length and its 13 characters, with no room for a
            // count. A client that read one here would take the first byte of the length for it.
            EXPECT_EQ(message.size(), 1U + 2U + 2U + 13U);
            DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            // An item that came without a count is shown with 0.
            EXPECT_EQ(outcome.events, Events{fmt::format("onLootStats({} 0 a plain thing)", kPlain)});

            const uint16_t count = wide ? 1000 : 100;
            message = ServerMessageWriter(profile).lootStats(kStackable, count, "coins").take();
            outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.events, Events{fmt::format("onLootStats({} {} coins)", kStackable, count)});
        }
    }
}

TEST_F(ItemMessagesTest, thePriceListReachesTheScriptsInMessageOrder)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        const std::string message = ServerMessageWriter(profile)
                                        .itemsPriceList({{.id = kPlain, .name = "sword", .value = 300, .flag = 1},
                                            {.id = kStackable, .name = "coin", .value = 1, .flag = 0}})
                                        .take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        // An entry reaches Lua as id, name, value and flag, in that order and without named keys.
        EXPECT_EQ(outcome.events, Events{R"(onItemsPriceList({{102, "sword", 300, 1}, {103, "coin", 1, 0}}))"});
    }
}

// Below protocol version 1410 a word follows the list.
TEST_F(ItemMessagesTest, theSupplyStashReachesTheScriptsWithoutItsTrailingWord)
{
    // The named profiles are joined by the versions on both sides of the change, 1409 with the
    // trailing word and 1410 without it.
    std::vector<GameProfile> profiles(GameProfiles::all().begin(), GameProfiles::all().end());
    profiles.push_back({"1409", 1409, 1409, {}});
    profiles.push_back({"1410", 1410, 1410, {}});
    for (const GameProfile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        DispatchHarness& harness = speakInGame(profile);
        const std::string message =
            ServerMessageWriter(profile)
                .supplyStash({{.id = kStackable, .count = 70000, .tier = 0}, {.id = kClassified, .count = 1, .tier = 2}})
                .take();
        // An entry takes seven bytes: two for the id, four for the count and one for the tier. Two
        // entries with the opcode and the list's length make 17 bytes, or 19 with the word. The
        // count 70000 would not fit in 16 bits.
        EXPECT_EQ(message.size(), 1U + 2U + 2U * 7U + (profile.protocolVersion < 1410 ? 2U : 0U));
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        // The entries stay in message order, 103 before 101. The trailing word does not appear
        // here, though the consumed bytes show that it was read.
        EXPECT_EQ(outcome.events, Events{"onSupplyStashEnter({{103, 70000, 0}, {101, 1, 2}})"});
    }
}

} // namespace
