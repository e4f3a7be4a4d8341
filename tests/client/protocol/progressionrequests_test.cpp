// The client messages of the character's progression, byte for byte.

#include "requesttable.h"

#include <support/luafixture.h>

namespace {

using requesttable::atVersion;
using requesttable::RequestRow;

// The test framework builds a fixture without arguments, so this class exists to hand LuaFixture
// the client's API.
class ProgressionRequestsTest : public LuaFixture
{
protected:
    ProgressionRequestsTest() : LuaFixture(LuaApi::Client) {}
};

}

namespace requesttable {

// Items 3031 and 3035 are D7 0B and DB 0B, 70000 is 70 11 01 00 and
// 5000000000 is 00 F2 05 2A 01 00 00 00.
std::vector<RequestRow> progressionRows()
{
    // Most rows use the latest profile. This one serves the tracked race, whose id takes two bytes
    // here, 2C 01 for 300, and four with feature 97, 2C 01 00 00.
    const GameProfile& old = GameProfiles::named("old");
    // Where a message changed with a version, two rows stand on either side of the step. An
    // applied imbuement ends with its flag byte at 1509 and loses it at 1510, while the tracked
    // quests gain three bytes at 1410. Moving either limit by one breaks a row.
    const GameProfile& latest = GameProfiles::named("latest");
    // A row holds its name, the profile, the call and the bytes expected, where an empty text
    // means that nothing is sent. Many calls pass more than the message carries, to show that the
    // rest is left out. Prey action 4 sends 300 as 2C 01, actions 2 and 5 send one byte, and
    // action 0 drops the 300 it was given. House auction type 2 sends 7 and 9 but not the
    // 5000000000 or the "a", and type 3 sends them all.
    return {
        {"a prey action with a 16-bit option", latest, [](ProtocolGame& p) { p.sendPreyAction(1, 4, 300); }, "EB 01 04 2C 01"},
        {"a prey action with a byte option", latest, [](ProtocolGame& p) { p.sendPreyAction(1, 2, 44); }, "EB 01 02 2C"},
        {"prey action 5's byte option", latest, [](ProtocolGame& p) { p.sendPreyAction(1, 5, 255); }, "EB 01 05 FF"},
        {"a prey action without an option", latest, [](ProtocolGame& p) { p.sendPreyAction(1, 0, 300); }, "EB 01 00"},
        {"the prey's window", latest, [](ProtocolGame& p) { p.sendPreyRequest(); }, "ED"},
        {"a fusion in the forge", latest, [](ProtocolGame& p) { p.sendForgeRequest(0, true, 3031, 2, 3035, 3, 4); },
            "BF 00 01 D7 0B 02 DB 0B 03 04"},
        {"a transfer in the forge", latest, [](ProtocolGame& p) { p.sendForgeRequest(1, false, 3031, 2, 3035, 3, 4); },
            "BF 01 00 D7 0B 02 DB 0B 03 04"},
        {"another forge action: the action alone", latest, [](ProtocolGame& p) { p.sendForgeRequest(2, true, 3031, 2, 3035, 3, 4); },
            "BF 02"},
        {"the forge's history", latest, [](ProtocolGame& p) { p.sendForgeBrowseHistoryRequest(2); }, "C0 02"},
        {"two spells aimed", latest,
            [](ProtocolGame& p) {
                // The count 02 comes first, then each spell's id followed by the second argument:
                // 2C 01 01 for 300 and 05 00 01 for 5. That one argument is repeated per spell.
                // The next row shows that an empty list sends no message, not a count of zero.
                p.sendSelectSpellAim({300, 5}, 1);
            },
            "C8 02 2C 01 01 05 00 01"},
        {"no spell to aim", latest, [](ProtocolGame& p) { p.sendSelectSpellAim({}, 1); }, ""},
        {"exiva options", latest,
            [](ProtocolGame& p) {
                // The six options go out as single bytes, the 2 unchanged. The four name lists
                // follow, each behind a 16-bit count, so an empty list still takes 00 00. Every
                // name has its own length word: "Bob" is 03 00 42 6F 62. Names keep the order
                // given, "Eve" before "Ann".
                p.sendExivaOptions({1, 0, 1, 0, 2, 1}, {std::vector<std::string>{"Bob"}, {}, {"Eve", "Ann"}, {}});
            },
            "CA 01 00 01 00 02 01 01 00 03 00 42 6F 62 00 00 02 00 03 00 45 76 65 03 00 41 6E 6E 00 00"},

        {"an imbuement applied at 1509", atVersion("latest", 1509), [](ProtocolGame& p) { p.sendApplyImbuement(1, 0x01020304, true); },
            "D5 01 04 03 02 01 01"},
        {"an imbuement applied at 1510", atVersion("latest", 1510), [](ProtocolGame& p) { p.sendApplyImbuement(1, 0x01020304, true); },
            "D5 01 04 03 02 01"},
        {"an imbuement cleared", latest, [](ProtocolGame& p) { p.sendClearImbuement(2); }, "D6 02"},
        {"the imbuing window closed", latest, [](ProtocolGame& p) { p.sendCloseImbuingWindow(); }, "D7"},
        {"the imbuements' durations", latest, [](ProtocolGame& p) { p.sendImbuementDurations(true); }, "60 01"},

        {"player 0's wheel", latest, [](ProtocolGame& p) { p.sendOpenWheel(0); }, "61 00 00 00 00"},
        {"a player's wheel", latest, [](ProtocolGame& p) { p.sendOpenWheel(7); }, "61 07 00 00 00"},
        {"a highscore page", latest, [](ProtocolGame& p) { p.sendHighscoreInfo(0, 1, 70000, "a", 2, 3, 4, 20); },
            "B1 00 01 70 11 01 00 01 00 61 02 03 04 00 14"},
        {"another highscore action: no page", latest, [](ProtocolGame& p) { p.sendHighscoreInfo(1, 1, 70000, "a", 2, 3, 4, 20); },
            "B1 01 01 70 11 01 00 01 00 61 02 03 14"},
        {"the blessings", latest, [](ProtocolGame& p) { p.sendRequestBless(); }, "CF"},
        {"the bestiary", latest, [](ProtocolGame& p) { p.sendBestiaryRequest(); }, "E1"},
        {"a bestiary category", latest, [](ProtocolGame& p) { p.sendBestiaryOverview("Amphibic", false, {1}); },
            "E2 00 08 00 41 6D 70 68 69 62 69 63"},
        {"a bestiary search by races", latest,
            [](ProtocolGame& p) {
                // The flag decides which argument is sent. When true, the races follow behind a
                // 16-bit count and the "x" is left out; when false, as in the row for a category,
                // the name is sent and the race list {1} is dropped.
                p.sendBestiaryOverview("x", true, {300, 5});
            },
            "E2 01 02 00 2C 01 05 00"},
        {"a race's bestiary page", latest, [](ProtocolGame& p) { p.sendBestiarySearch(300); }, "E3 2C 01"},
        {"a charm rune bought", latest, [](ProtocolGame& p) { p.sendBuyCharmRune(1, 2, 300); }, "E4 01 02 2C 01"},
        {"a race tracked", old, [](ProtocolGame& p) { p.sendStatusTrackerBestiary(300, true); }, "2A 2C 01 01"},
        {"a race tracked, feature 97", old.with(Zmb::GameWidePreyFields), [](ProtocolGame& p) { p.sendStatusTrackerBestiary(300, true); },
            "2A 2C 01 00 00 01"},

        {"a character's page 3", latest, [](ProtocolGame& p) { p.sendCyclopediaCharacterInfo(70000, 3, 10, 2); },
            "E5 70 11 01 00 03 0A 00 02 00"},
        {"a character's page 4", latest, [](ProtocolGame& p) { p.sendCyclopediaCharacterInfo(70000, 4, 10, 2); },
            "E5 70 11 01 00 04 0A 00 02 00"},
        {"a character's other page", latest, [](ProtocolGame& p) { p.sendCyclopediaCharacterInfo(70000, 1, 10, 2); }, "E5 70 11 01 00 01"},
        {"a title chosen", latest, [](ProtocolGame& p) { p.sendCyclopediaTitle(5); }, "81 0E 05"},
        {"house auction type 0", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(0, 7, 9, 5000000000, "a"); }, "AD 00 01 00 61"},
        {"house auction type 1", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(1, 7, 9, 5000000000, "a"); },
            "AD 01 07 00 00 00 00 F2 05 2A 01 00 00 00"},
        {"house auction type 2", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(2, 7, 9, 5000000000, "a"); },
            "AD 02 07 00 00 00 09 00 00 00"},
        {"house auction type 3", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(3, 7, 9, 5000000000, "a"); },
            "AD 03 07 00 00 00 09 00 00 00 01 00 61 00 F2 05 2A 01 00 00 00"},
        {"house auction type 4", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(4, 7, 9, 5000000000, "a"); },
            "AD 04 07 00 00 00"},
        {"house auction type 7", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(7, 7, 9, 5000000000, "a"); },
            "AD 07 07 00 00 00"},
        {"house auction type 8: the type alone", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(8, 7, 9, 5000000000, "a"); },
            "AD 08"},
        {"house auction type 9: the type alone", latest, [](ProtocolGame& p) { p.sendCyclopediaHouseAuction(9, 7, 9, 5000000000, "a"); },
            "AD 09"},

        {"the bosstiary", latest, [](ProtocolGame& p) { p.sendBosstiaryInfo(); }, "AE"},
        {"the boss slots", latest, [](ProtocolGame& p) { p.sendBossSlotInfo(); }, "AF"},
        {"a boss slot action", latest, [](ProtocolGame& p) { p.sendBossSlotAction(1, 70000); }, "B0 01 70 11 01 00"},
        {"the reward wall", latest, [](ProtocolGame& p) { p.sendOpenRewardWall(); }, "D8"},
        {"the reward history", latest, [](ProtocolGame& p) { p.sendOpenRewardHistory(); }, "D9"},
        {"a daily reward: item 20 first", latest,
            [](ProtocolGame& p) {
                // The items are given as 300 and then 20 but go out by ascending id: 14 00 02 for
                // two of item 20, then 2C 01 01 for one of item 300. The bytes therefore do not
                // depend on the order in which the caller lists them.
                p.sendGetRewardDaily(1, {{300, 1}, {20, 2}});
            },
            "DA 01 02 14 00 02 2C 01 01"},
        {"a daily reward of nothing", latest, [](ProtocolGame& p) { p.sendGetRewardDaily(0, {}); }, "DA 00 00"},
        {"tracked quests at 1409", atVersion("1412", 1409),
            [](ProtocolGame& p) {
                // The last three arguments are passed here too, but at 1409 the message ends after
                // the quest ids. Bytes sent beyond them would fail the row.
                p.sendRequestTrackerQuestLog({5, 300}, 1, 2, 3);
            },
            "D0 02 05 00 2C 01"},
        {"tracked quests at 1410", atVersion("1412", 1410),
            [](ProtocolGame& p) {
                // The same call at 1410 adds 01 02 03 after the ids. The count in front, 02,
                // covers the quests alone and does not change.
                p.sendRequestTrackerQuestLog({5, 300}, 1, 2, 3);
            },
            "D0 02 05 00 2C 01 01 02 03"},
    };
}

}

namespace {

TEST_F(ProgressionRequestsTest, eachRequestHoldsItsOpcodeAndFieldsInOrder)
{
    // All the checking is done row by row from the table, so a new request needs only a row there
    // and no test of its own.
    requesttable::expectRows(requesttable::progressionRows());
}

} // namespace
