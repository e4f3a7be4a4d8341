// The character's progression requests over the protocol recorder: what each
// sends in which state, how the rows read their lists, maps and bytes, and
// the two cyclopedia pages the session hands to scripts.

#include "gametest.h"

#include <client/game/cyclopediacharacterstats.h>
#include <support/logcapture.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

namespace {

using gametest::GameTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using ProgressionCalls = std::vector<std::string>;

// Runs short Lua scripts against the g_game bindings and compares the strings a ProtocolRecorder
// notes with the messages a row expects. A test first brings a session to some state, then runs
// the script, then reads the recorder's list, which is cleared in between where setup or an
// earlier row could have added to it. Rows that change the session's state end it before the next
// row logs in, because g_game is one shared object and refuses a log-in while a session runs. The
// last test goes the other way: C++ structures are handed to g_game, and script callbacks turn
// them into text.
class ProgressionTest : public GameTest
{};

// Crosses each action state with each row, so a request added to the table is checked both where
// the player can act and where it must stay silent.
TEST_F(ProgressionTest, EachRequestSendsItsMessageOnlyWhileThePlayerCanAct)
{
    // One script may make several requests, and the expected list holds only what goes out, in
    // order. The openWheelOfDestiny row makes three calls but expects two messages, because player
    // id 0 sends nothing there.
    const struct Case
    {
        const char* call;
        ProgressionCalls calls;
    } cases[] = {
        // The portable forge asks with the prey's message.
        {"g_game.preyAction(1, 4, 300) g_game.preyRequest() g_game.openPortableForgeRequest()",
            {"sendPreyAction 1 4 300", "sendPreyRequest", "sendPreyRequest"}},
        // Tiers and options are bytes, given as numbers or as booleans.
        {"g_game.forgeRequest(1, true, 103, 2, 104, 3, 2) g_game.forgeRequest(0, false, 103, 1, 104, true, false)",
            {"sendForgeRequest 1 true 103 2 104 3 2", "sendForgeRequest 0 false 103 1 104 1 0"}},
        {"g_game.sendForgeBrowseHistoryRequest(2)", {"sendForgeBrowseHistoryRequest 2"}},
        {"g_game.applyImbuement(1, 70000, true) g_game.clearImbuement(1) g_game.closeImbuingWindow()",
            {"sendApplyImbuement 1 70000 true", "sendClearImbuement 1", "sendCloseImbuingWindow"}},
        {"g_game.selectImbuementItem(103, {x = 100, y = 99, z = 7}, 1) g_game.selectImbuementScroll() g_game.imbuementDurations(true)",
            {"sendSelectImbuementItem 103 100,99,7 1", "sendSelectImbuementScroll", "sendImbuementDurations true"}},
        {"g_game.sendWeaponProficiencyAction(2, 300) g_game.sendWeaponProficiencyApply(300, {1, 2}, {3}) "
         "g_game.sendWeaponProficiencySlotAction(8, 300, 1, 2, 3)",
            {"sendWeaponProficiencyAction 2 300", "sendWeaponProficiencyApply 300 {1 2} {3}",
                "sendWeaponProficiencySlotAction 8 300 1 2 3"}},
        {"g_game.requestHighscore(0, 1, 70000, 'Morvane', 2, 3, 4, 20)", {"sendHighscoreInfo 0 1 70000 'Morvane' 2 3 4 20"}},
        // The wheel of destiny refuses no one; openWheel asks for anyone.
        {"g_game.openWheelOfDestiny(0) g_game.openWheelOfDestiny(7) g_game.openWheel(0)", {"sendOpenWheel 7", "sendOpenWheel 0"}},
        {"g_game.applyWheelOfDestiny({1, 2}, {0, 5}) g_game.sendApplyWheelPoints({1, 2}, 1, 0, 3, 4) g_game.gemAction(4, 1, 2)",
            {"sendApplyWheel {1 2} {0 5}", "sendApplyWheelPoints {1 2} 1 0 3 4", "sendGemAction 4 1 2"}},
        {"g_game.requestBless() g_game.requestBestiary() g_game.requestBestiaryOverview('Amphibic', true, {300, 301}) "
         "g_game.requestBestiarySearch(300)",
            {"sendRequestBless", "sendBestiaryRequest", "sendBestiaryOverview 'Amphibic' true {300 301}", "sendBestiarySearch 300"}},
        {"g_game.BuyCharmRune(1, 2, 300) g_game.sendStatusTrackerBestiary(300, true)",
            {"sendBuyCharmRune 1 2 300", "sendStatusTrackerBestiary 300 true"}},
        {"g_game.requestCharacterInfo(70000, 3, 10, 2) g_game.requestSelectCharacterTitle(5)",
            {"sendCyclopediaCharacterInfo 70000 3 10 2", "sendCyclopediaTitle 5"}},
        {"g_game.sendCyclopediaHouseAuction(3, 1, 2, 5000000000, 'bid')", {"sendCyclopediaHouseAuction 3 1 2 5000000000 'bid'"}},
        {"g_game.requestBosstiaryInfo() g_game.requestBossSlootInfo() g_game.requestBossSlotAction(1, 70000)",
            {"sendBosstiaryInfo", "sendBossSlotInfo", "sendBossSlotAction 1 70000"}},
        // The reward map is ordered by item id, whatever the table's order.
        {"g_game.sendOpenRewardWall() g_game.requestOpenRewardHistory() g_game.requestGetRewardDaily(1, {[300] = 1, [20] = 2})",
            {"sendOpenRewardWall", "sendOpenRewardHistory", "sendGetRewardDaily 1 {20:2 300:1}"}},
        {"g_game.sendRequestTrackerQuestLog({5, 6}, true, 2, 3)", {"sendRequestTrackerQuestLog {5 6} 1 2 3"}},
        {"g_game.sendExivaOptions(true, false, 1, 0, 2, true, {'Bob'}, {}, {'Eve', 'Ann'}, {})",
            {"sendExivaOptions {1 0 1 0 2 1} {'Bob'} {} {'Eve' 'Ann'} {}"}},
    };
    // A fresh session for each pair of state and row keeps what one state does, such as a death,
    // from reaching the next row.
    for (const gametest::ActionState& state : gametest::actionStates()) {
        for (const Case& row : cases) {
            SCOPED_TRACE(fmt::format("{} {}", state.name, row.call));
            ProtocolRecorder& protocol = goOnline();
            // Given again for each session because the reset after a session takes it back.
            // Without it the sendExivaOptions row would send nothing even in the states that can
            // act.
            g_game.setCanExivaOptions(true);
            // Applied to a session already online, and before the clear, so that whatever the
            // change itself records is not taken for the script's work.
            state.set(protocol);
            protocol.calls.clear();
            run(row.call);
            // Compares the whole list, so an extra or repeated message fails as well as a missing
            // one.
            EXPECT_EQ(protocol.calls, state.acts ? row.calls : ProgressionCalls{});
            g_game.processGameEnd();
        }
    }
}

// All six switches are on and the player is online; only setCanExivaOptions(true) is left out, so
// the empty list is due to that alone.
TEST_F(ProgressionTest, ExivaOptionsWaitForTheServersLeave)
{
    ProtocolRecorder& protocol = goOnline();
    run("g_game.sendExivaOptions(true, true, true, true, true, true, {}, {}, {}, {})");
    EXPECT_THAT(protocol.calls, IsEmpty());
}

// Aiming needs the connection alone: the player may be dead, or not in the
// game yet.
TEST_F(ProgressionTest, SpellAimNeedsAConnectionAndOneTo255Spells)
{
    const struct Case
    {
        const char* name;
        // Takes the recorder because the connection is a flag on it, while the other states are
        // reached through g_game.
        std::function<void(ProtocolRecorder&)> set;
        bool sends;
    } states[] = {
        {"online", [](ProtocolRecorder&) {}, true},
        {"dead", [](ProtocolRecorder&) { g_game.setDead(true); }, true},
        {"after the session's end", [](ProtocolRecorder&) { g_game.processGameEnd(); }, false},
        {"not connected", [](ProtocolRecorder& protocol) { protocol.connected = false; }, false},
    };
    for (const Case& state : states) {
        SCOPED_TRACE(state.name);
        // The row that ends the session reads this recorder's calls afterwards, so it has to
        // outlive the session that used it.
        ProtocolRecorder& protocol = goOnline();
        state.set(protocol);
        protocol.calls.clear();
        run("g_game.sendSelectSpellAim({1, 2}, true)");
        // The script passes true and the recorder shows 1: the second argument travels as a
        // number, not as a boolean.
        EXPECT_EQ(protocol.calls, state.sends ? ProgressionCalls{"sendSelectSpellAim {1 2} 1"} : ProgressionCalls{});
        g_game.processGameEnd();
    }

    // Connected while logging in: the aim goes, the prey's action does not.
    ProtocolRecorder& protocol = logIn();
    // Connected but with no game start, so the session is still logging in. This is the state in
    // which the two requests of the script differ.
    protocol.connected = true;
    protocol.calls.clear();
    run("g_game.sendSelectSpellAim({1, 2}, true) g_game.preyAction(0, 1, 2)");
    EXPECT_THAT(protocol.calls, ElementsAre("sendSelectSpellAim {1 2} 1"));

    protocol.calls.clear();
    // Tries both sides of the limits: 0 and 256 ids must send nothing, 255 must go. The last call
    // passes 2 and not 1, so its message can be told from the others.
    run(R"(
        local function spells(count)
            local ids = {}
            for id = 1, count do ids[id] = id end
            return ids
        end
        g_game.sendSelectSpellAim(spells(0), 1)
        g_game.sendSelectSpellAim(spells(256), 1)
        g_game.sendSelectSpellAim(spells(255), 2)
    )");
    // Fatal, since the next checks index the list. A single call also shows that the 256 ids were
    // refused whole and not cut down to 255, which would have been sent too.
    ASSERT_EQ(protocol.calls.size(), 1U);
    EXPECT_THAT(protocol.calls[0], testing::StartsWith("sendSelectSpellAim {1 2 3 "));
    EXPECT_THAT(protocol.calls[0], testing::EndsWith(" 254 255} 2"));
}

TEST_F(ProgressionTest, TheWheelOfDestinySaysWhoseWheelItAsksFor)
{
    goOnline();
    // Created after goOnline so that lines logged by the log-in are not captured. Of the three
    // calls only the first logs: id 0 is turned away, and openWheel(9) sends without a line.
    const LogCapture log;
    run("g_game.openWheelOfDestiny(7) g_game.openWheelOfDestiny(0) g_game.openWheel(9)");
    EXPECT_THAT(log.lines(), ElementsAre(HasSubstr("Sending Wheel of Destiny request for player ID 7")));
}

// The rows read lists in index order, skip values that do not convert, and
// refuse what is no table; the reward map keeps the later of two counts for
// one item id.
TEST_F(ProgressionTest, ListsAndMapsReadAsTheRowsReadThem)
{
    // In the first row 'x' is dropped while '5' converts, so four values go out as {1 5 3}. In the
    // reward map an entry needs both a key and a value that convert: [40] = 'x' and x = 4 are both
    // left out.
    const struct Case
    {
        const char* call;
        ProgressionCalls calls;
        // Null means the script must run without an error; otherwise this is a part of the error
        // text, naming the C++ type that could not be read.
        const char* error = nullptr;
    } cases[] = {
        {"g_game.sendSelectSpellAim({1, 'x', '5', 3}, 1)", {"sendSelectSpellAim {1 5 3} 1"}},
        {"g_game.applyWheelOfDestiny({4, {}, 6}, {})", {"sendApplyWheel {4 6} {}"}},
        {"g_game.requestGetRewardDaily(1, {[3031] = 2, ['3035'] = 1, [40] = 'x', x = 4})", {"sendGetRewardDaily 1 {3031:2 3035:1}"}},
        // 65537 is item 1 once cut to 16 bits, and the walk meets it after
        // the array's 1.
        {"local items = {5, 6} items[65537] = 7 g_game.requestGetRewardDaily(2, items)", {"sendGetRewardDaily 2 {1:7 2:6}"}},
        {"g_game.requestGetRewardDaily(1, nil)", {}, "std::map"},
        {"g_game.sendSelectSpellAim(nil, 1)", {}, "std::vector"},
        {"g_game.sendApplyWheelPoints(nil, 1, 2, 3, 4)", {}, "std::vector"},
        {"g_game.sendRequestTrackerQuestLog(5, 1, 2, 3)", {}, "std::vector"},
    };
    // One session serves all rows, as none of them changes its state; clearing the calls is enough
    // to separate them.
    ProtocolRecorder& protocol = goOnline();
    for (const Case& row : cases) {
        SCOPED_TRACE(row.call);
        protocol.calls.clear();
        if (row.error)
            EXPECT_THAT(errorOf(row.call), HasSubstr(row.error));
        else
            run(row.call);
        // Checked for the failing rows too, where the empty list shows that the error came before
        // anything was sent.
        EXPECT_EQ(protocol.calls, row.calls);
    }
}

TEST_F(ProgressionTest, TheCyclopediaStatisticsPagesReachTheScriptsAsTables)
{
    // The callbacks must be in place before the pages are processed. They leave their text in the
    // globals defence and misc, which are read at the end. Lua counts from 1, so resistances[2] is
    // the second C++ entry, {4, -0.25}.
    run(R"(
        g_game.onCyclopediaCharacterDefenceStats = function(stats)
            defence = stats.dodgeTotal .. ' ' .. stats.magicShieldCapacity .. ' ' .. stats.mitigationCombatTactics .. ' '
                .. #stats.resistances .. ' ' .. stats.resistances[2].element .. '=' .. stats.resistances[2].value
        end
        g_game.onCyclopediaCharacterMiscStats = function(stats)
            misc = stats.momentumWheel .. ' ' .. stats.damageReflectionBonus .. ' ' .. stats.haveBlesses .. '/' .. stats.totalBlesses
                .. ' ' .. #stats.concoctions .. ' ' .. stats.concoctions[1].id .. ':' .. stats.concoctions[1].duration
        end
    )");
    // The fractions are exact in binary, so their text has no rounding tail, and the negative
    // values show that the sign survives the way to the script.
    CyclopediaCharacterDefenceStats defence;
    defence.dodgeTotal = 1.5;
    defence.magicShieldCapacity = -4;
    defence.mitigationCombatTactics = 2.25;
    defence.resistances = {{1, 0.5}, {4, -0.25}};
    g_game.processCyclopediaCharacterDefenceStats(defence);
    CyclopediaCharacterMiscStats misc;
    misc.momentumWheel = 3.5;
    misc.damageReflectionBonus = 7;
    // Two different numbers, so that swapped fields would read 8/5 and fail.
    misc.haveBlesses = 5;
    misc.totalBlesses = 8;
    misc.concoctions = {{300, 3600}};
    g_game.processCyclopediaCharacterMiscStats(misc);
    expectReadings({{"defence", "1.5 -4 2.25 2 4=-0.25"}, {"misc", "3.5 7 5/8 1 300:3600"}});
}

} // namespace
