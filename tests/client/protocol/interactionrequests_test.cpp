// The client messages of trade, texts, reports, quests, items, dialogs,
// fields, container pages, the supply stash, quick loot, teleport,
// inspection and the VIP groups, byte for byte.

#include "requesttable.h"

#include <framework/core/position.h>
#include <support/luafixture.h>

#include <gmock/gmock.h>

namespace {

using requesttable::atVersion;
using requesttable::kSquare;
using requesttable::RequestRow;

// Versions are changed on the Lua state, which announces them to scripts.
class InteractionRequestsTest : public LuaFixture
{
protected:
    InteractionRequestsTest() : LuaFixture(LuaApi::Client) {}
};

}

namespace requesttable {

// Item 3031 is D7 0B, 3035 DB 0B.
std::vector<RequestRow> interactionRows()
{
    // The base for layouts without optional features. A row that needs one adds it with with(), so
    // it differs from its neighbour by that feature alone. The wide rows use 300 because it does
    // not fit in one byte: a purchase of 3 is written 03, while with feature 39 a purchase of 300
    // is written 2C 01, low byte first.
    const GameProfile& old = GameProfiles::named("old");
    // Several rows on this profile pass the same arguments and change just the action, to show
    // which arguments are written. For a loot container, actions 0 and 4 write the category, the
    // square, the item id and a last byte; 1, 2, 5 and 6 stop after the category; 3 writes the
    // fallback switch without a category; 7 writes nothing after itself. The unused arguments are
    // still given real values, so one that slips into the message shows.
    const GameProfile& latest = GameProfiles::named("latest");
    // A row holds its name, the profile, the call and the expected bytes in hex, opcode first. An
    // empty text means that nothing may be sent, not even the opcode, as for VIP group actions 0
    // and 4. Numbers are little-endian: dialog 70000 is 0x00011170 and becomes 70 11 01 00. A text
    // has a two-byte length before it, so "ab" is 02 00 61 62. A square is x, y and a one-byte
    // floor: 00 7D 18 79 07 is 32000, 31000, 7.
    return {
        {"a VIP's removal", latest, [](ProtocolGame& p) { p.sendRemoveVip(0x01020304); }, "DD 04 03 02 01"},
        {"a VIP group added by name", old, [](ProtocolGame& p) { p.sendEditVipGroups(1, 5, "ab"); }, "DF 01 02 00 61 62"},
        {"a VIP group renamed: the id before the name", old, [](ProtocolGame& p) { p.sendEditVipGroups(2, 5, "ab"); },
            "DF 02 05 02 00 61 62"},
        {"a VIP group removed by id", old, [](ProtocolGame& p) { p.sendEditVipGroups(3, 5, "ab"); }, "DF 03 05"},
        {"no VIP group action 0", old, [](ProtocolGame& p) { p.sendEditVipGroups(0, 5, "ab"); }, ""},
        {"no VIP group action 4", old, [](ProtocolGame& p) { p.sendEditVipGroups(4, 5, "ab"); }, ""},

        {"an NPC's item inspected, a one-byte count", old, [](ProtocolGame& p) { p.sendInspectNpcTrade(3031, 5); }, "79 D7 0B 05"},
        {"an NPC's item inspected, feature 104", old.with(Zmb::GameWideCounts), [](ProtocolGame& p) { p.sendInspectNpcTrade(3031, 300); },
            "79 D7 0B 2C 01"},
        {"a purchase, a one-byte amount", old, [](ProtocolGame& p) { p.sendBuyItem(3031, 2, 3, true, false); }, "7A D7 0B 02 03 01 00"},
        {"a purchase, feature 39", old.with(Zmb::GameWideTradeAmounts), [](ProtocolGame& p) { p.sendBuyItem(3031, 2, 300, false, true); },
            "7A D7 0B 02 2C 01 00 01"},
        {"a sale, a one-byte amount", old, [](ProtocolGame& p) { p.sendSellItem(3031, 0, 3, true); }, "7B D7 0B 00 03 01"},
        {"a sale, feature 39", old.with(Zmb::GameWideTradeAmounts), [](ProtocolGame& p) { p.sendSellItem(3031, 0, 300, false); },
            "7B D7 0B 00 2C 01 00"},
        {"the NPC trade closed", old, [](ProtocolGame& p) { p.sendCloseNpcTrade(); }, "7C"},
        {"a trade offered", latest, [](ProtocolGame& p) { p.sendRequestTrade(kSquare, 3031, 2, 0x10000007); },
            "7D 00 7D 18 79 07 D7 0B 02 07 00 00 10"},
        {"a trade's item inspected", old, [](ProtocolGame& p) { p.sendInspectTrade(true, 4); }, "7E 01 04"},
        {"the own side's first item inspected", old, [](ProtocolGame& p) { p.sendInspectTrade(false, 0); }, "7E 00 00"},
        {"a trade accepted", old, [](ProtocolGame& p) { p.sendAcceptTrade(); }, "7F"},
        {"a trade rejected", old, [](ProtocolGame& p) { p.sendRejectTrade(); }, "80"},

        {"a text edited", old, [](ProtocolGame& p) { p.sendEditText(0x12345678, "hi"); }, "89 78 56 34 12 02 00 68 69"},
        {"a list edited: the tag before the id", old, [](ProtocolGame& p) { p.sendEditList(0x12345678, 3, "hi"); },
            "8A 03 78 56 34 12 02 00 68 69"},
        {"a rule violation opened", old, [](ProtocolGame& p) { p.sendOpenRuleViolation("Eve"); }, "9B 03 00 45 76 65"},
        {"a rule violation closed", old, [](ProtocolGame& p) { p.sendCloseRuleViolation("Eve"); }, "9C 03 00 45 76 65"},
        {"a rule violation cancelled", old, [](ProtocolGame& p) { p.sendCancelRuleViolation(); }, "9D"},
        {"a bug report", latest, [](ProtocolGame& p) { p.sendBugReport("hi"); }, "E6 03 02 00 68 69"},
        {"a debug report: four texts in order", old, [](ProtocolGame& p) { p.sendDebugReport("a", "b", "c", "d"); },
            "E8 01 00 61 01 00 62 01 00 63 01 00 64"},
        {"the quest log", old, [](ProtocolGame& p) { p.sendRequestQuestLog(); }, "F0"},
        {"a quest line", old, [](ProtocolGame& p) { p.sendRequestQuestLine(300); }, "F1 2C 01"},

        {"mounting, feature 12", old.with(Zmb::GameMounts), [](ProtocolGame& p) { p.sendMountStatus(true); }, "D4 01"},
        {"dismounting, feature 12", old.with(Zmb::GameMounts), [](ProtocolGame& p) { p.sendMountStatus(false); }, "D4 00"},
        {"no mounting without feature 12", old, [](ProtocolGame& p) { p.sendMountStatus(true); }, ""},
        {"an item's details: the sub-type before the id", old, [](ProtocolGame& p) { p.sendRequestItemInfo(3031, 5, 2); },
            "F3 05 D7 0B 02"},
        {"a modal dialog answered", old, [](ProtocolGame& p) { p.sendAnswerModalDialog(70000, 1, 2); }, "F9 70 11 01 00 01 02"},
        {"a field browsed", old, [](ProtocolGame& p) { p.sendBrowseField(kSquare); }, "CB 00 7D 18 79 07"},
        {"a container page sought", old, [](ProtocolGame& p) { p.sendSeekInContainer(1, 300); }, "CC 01 2C 01"},
        {"a container page sought, feature 113", old.with(Zmb::GameContainerExtraList),
            [](ProtocolGame& p) { p.sendSeekInContainer(1, 300); }, "CC 01 2C 01 00"},

        {"quick loot of an item, feature 123", old.with(Zmb::GameQuickLootActions),
            [](ProtocolGame& p) { p.sendQuickLoot(1, kSquare, 3031, 2); }, "8F 01 00 7D 18 79 07 D7 0B 02"},
        {"quick loot of an item before the action byte", old, [](ProtocolGame& p) { p.sendQuickLoot(1, kSquare, 3031, 2); },
            "8F 00 7D 18 79 07 D7 0B 02"},
        {"quick loot of a square at 1340: six bytes", atVersion("1412", 1340),
            [](ProtocolGame& p) { p.sendQuickLoot(2, kSquare, 3031, 2); }, "8F 02 00 7D 18 79 07"},
        {"a quick-loot list counts its ids, not the size given", old,
            [](ProtocolGame& p) {
                // The 5 disagrees with the two ids on purpose. The count is taken from the list
                // and written as 02 00; a written 5 would announce three ids that never follow.
                // The empty list below does the same with a 3, which becomes 00 00.
                p.sendQuickLootBlackWhiteList(1, 5, {3031, 3035});
            },
            "91 01 02 00 D7 0B DB 0B"},
        {"an empty quick-loot list", old, [](ProtocolGame& p) { p.sendQuickLootBlackWhiteList(0, 3, {}); }, "91 00 00 00"},
        {"a loot container chosen", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(0, 2, kSquare, 3031, 1, true); },
            "90 00 02 00 7D 18 79 07 D7 0B 01"},
        {"a loot container chosen again", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(4, 2, kSquare, 3031, 1, true); },
            "90 04 02 00 7D 18 79 07 D7 0B 01"},
        {"loot fallback switched", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(3, 2, kSquare, 3031, 1, true); }, "90 03 01"},
        {"a loot container cleared", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(1, 2, kSquare, 3031, 1, true); },
            "90 01 02"},
        {"a loot container opened", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(2, 7, kSquare, 3031, 1, false); },
            "90 02 07"},
        {"loot action 5", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(5, 2, kSquare, 3031, 1, true); }, "90 05 02"},
        {"loot action 6", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(6, 2, kSquare, 3031, 1, true); }, "90 06 02"},
        {"loot action 7: the action alone", latest, [](ProtocolGame& p) { p.sendOpenContainerQuickLoot(7, 2, kSquare, 3031, 1, true); },
            "90 07"},

        {"a game master's teleport", old, [](ProtocolGame& p) { p.sendGmTeleport(kSquare); }, "73 00 7D 18 79 07"},
        {"no object of type 2", latest, [](ProtocolGame& p) { p.sendInspectionObject(2, 3031, 3); }, ""},
        {"a player inspected by id 0", latest, [](ProtocolGame& p) { p.sendInspectPlayer(1, 0); }, "CE 01 00 00 00 00"},
        {"a player inspected", latest, [](ProtocolGame& p) { p.sendInspectPlayer(2, 0x01020304); }, "CE 02 04 03 02 01"},
    };
}

}

namespace {

TEST_F(InteractionRequestsTest, eachRequestHoldsItsOpcodeAndFieldsInOrder)
{
    // The table is built by a function in the named namespace, between the two unnamed ones. It
    // therefore has external linkage and can be called from another source, so its name and return
    // type are not private to this test.
    requesttable::expectRows(requesttable::interactionRows());
}

// The table's row for a missing feature 12 checks the bytes alone and uses the old profile. This
// test takes the latest one and also checks that the refusal is logged.
TEST_F(InteractionRequestsTest, aMountWithoutItsFeatureIsAnErrorAndSendsNothing)
{
    // The profile is held in a named variable so that it lasts until the test ends; a temporary
    // would be destroyed at the end of its own statement.
    const ScopedGameProfile profile(GameProfiles::named("latest"));
    const auto protocol = std::make_shared<requesttable::SendCapture>();
    // The capture has to exist before the call, or the error line would be missed.
    const LogCapture log;
    protocol->sendMountStatus(true);
    // The check for the feature must come before anything is sent, so an opcode without its field
    // would fail here.
    EXPECT_THAT(protocol->sent, testing::IsEmpty());
    // ElementsAre with one matcher demands exactly one log line, so a second error fails too.
    // HasSubstr leaves the rest of the line free.
    EXPECT_THAT(
        log.lines(), testing::ElementsAre(testing::HasSubstr("ProtocolGame::sendMountStatus does not support the current protocol.")));
}

} // namespace
