// The player's combat modes, the VIP list and its groups, and the names of
// the server as the version shows them, over the protocol recorder.

#include "gametest.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using ModeCalls = std::vector<std::string>;

// Issues the scripts' requests as Lua text inside a session and compares what the protocol
// recorder was sent, what the callbacks heard and what the getters return afterwards. The mode
// rows each get a session of their own, while the VIP rows share one and put the edited entry back
// before each request. Feature switches decide whether a request is sent, and in what form, so
// each loop sets them per row. The name formatting needs no session and is called directly.
class ModesAndVipsTest : public gametest::GameTest
{
protected:
    // These four are not among the features the base TearDown clears, and g_game outlives the
    // test, so one left on would change the tests that follow.
    void TearDown() override
    {
        for (const Zmb::GameFeature feature :
            {Zmb::GamePVPMode, Zmb::GameAdditionalVipInfo, Zmb::GameVipGroups, Zmb::GameFormatCreatureName})
            g_game.disableFeature(feature);
        GameTest::TearDown();
    }
};

TEST_F(ModesAndVipsTest, ANewModeIsKeptSentWithTheOthersAndThenHeard)
{
    // Has to come after SetUp, which defines the Lua function that installs these recorders.
    hear({"onFightModeChange", "onChaseModeChange", "onSafeFightChange", "onPVPModeChange"});
    // The protocol's call is heard among the callbacks, to show their order.
    const struct Case
    {
        const char* name;
        const char* call;
        bool pvpFeature;
        bool online;
        // A value equal to the current one is neither sent nor heard, and offline a mode is not
        // even stored. The sent text already carries the new value, so it is kept before it is
        // sent, and every message repeats all four modes.
        ModeCalls heard;
        // Fight, chase, safe fight and PvP afterwards.
        const char* modes;
    } cases[] = {
        {"the same fight mode", "g_game.setFightMode(2)", false, true, {}, "2 0 true 0"},
        {"a new fight mode", "g_game.setFightMode(1)", false, true, {"sendChangeFightModes 1 0 true 0", "onFightModeChange 1"},
            "1 0 true 0"},
        {"the fight mode twice", "g_game.setFightMode(1) g_game.setFightMode(1)", false, true,
            {"sendChangeFightModes 1 0 true 0", "onFightModeChange 1"}, "1 0 true 0"},
        {"a new chase mode", "g_game.setChaseMode(1)", false, true, {"sendChangeFightModes 2 1 true 0", "onChaseModeChange 1"},
            "2 1 true 0"},
        {"safe fight off", "g_game.setSafeFight(false)", false, true, {"sendChangeFightModes 2 0 false 0", "onSafeFightChange false"},
            "2 0 false 0"},
        {"PvP without its feature", "g_game.setPVPMode(1)", false, true, {}, "2 0 true 0"},
        {"PvP", "g_game.setPVPMode(3)", true, true, {"sendChangeFightModes 2 0 true 3", "onPVPModeChange 3"}, "2 0 true 3"},
        {"all four offline", "g_game.setFightMode(1) g_game.setChaseMode(1) g_game.setSafeFight(false) g_game.setPVPMode(1)", true,
            false, {}, "2 0 true 0"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_game.setFeature(Zmb::GamePVPMode, row.pvpFeature);
        // A new session starts again from 2 0 true 0, which is why the row for the chase mode
        // expects fight mode 2 although earlier rows set 1.
        ProtocolRecorder& protocol = goOnline();
        // Set after goOnline(), which turns the connection on itself.
        protocol.connected = row.online;
        // Puts the protocol's calls in the same Lua list as the callbacks, so one comparison
        // covers their order. The call is pasted between single quotes, so this works only for
        // calls that contain none.
        protocol.onCall = [](const std::string& call) { run(fmt::format("noteHeard('{}')", call)); };
        run(row.call);
        EXPECT_EQ(heard(), row.heard);
        EXPECT_EQ(text("g_game.getFightMode() .. ' ' .. g_game.getChaseMode() .. ' ' .. tostring(g_game.isSafeFight()) .. ' ' .. "
                       "g_game.getPVPMode()"),
            row.modes);
        protocol.onCall = nullptr;
        g_game.processGameEnd();
        heard();
    }
}

TEST_F(ModesAndVipsTest, TheServersEntriesFillTheListAndThePlayerEditsThem)
{
    hear({"onAddVip"});
    ProtocolRecorder& protocol = goOnline();
    g_game.processVipAdd(7, "Bob", 1, "friend", 3, true, {1, 2});
    // The same id again, with each field but the name changed, to tell a replacement from a merge.
    g_game.processVipAdd(7, "Bob", 0, "", 0, false, {});
    g_game.processVipAdd(9, "Ann", 2, "guild", 4, false, {5});
    EXPECT_THAT(heard(), ElementsAre("onAddVip 7 Bob 1 friend 3 true {1 2}", "onAddVip 7 Bob 0  0 false {}", "onAddVip 9 Ann 2 guild 4 false {5}"));
    // Added again, the entry is replaced whole, its groups as well.
    run(R"(
        function vipText(id)
            local entry = g_game.getVips()[id]
            if not entry then return 'none' end
            return entry[1] .. ' ' .. entry[2] .. ' ' .. entry[3] .. ' ' .. entry[4] .. ' ' .. tostring(entry[5]) .. ' {' ..
                table.concat(entry[6], ' ') .. '}'
        end
    )");
    // The two spaces after the first 0 enclose the empty third field.
    EXPECT_EQ(text("vipText(7)"), "Bob 0  0 false {}");
    EXPECT_EQ(text("vipText(9)"), "Ann 2 guild 4 false {5}");
    // A copy: what the script changes is not the list.
    run("g_game.getVips()[9][1] = 'Eve'");
    EXPECT_EQ(text("vipText(9)"), "Ann 2 guild 4 false {5}");

    const struct Case
    {
        const char* name;
        const char* call;
        // Without the details an edit changes the local entry but sends nothing.
        bool details;
        // Without groups the message carries an empty list, yet the local entry still keeps {1 3}.
        bool groups;
        // Actions 0 to 4 are tried and only 1, 2 and 3 go out. The second removal of id 7 sends
        // nothing, as the first has already taken the entry.
        ModeCalls calls;
        const char* entry7;
    } cases[] = {
        {"edit without the details", "g_game.editVip(7, 'note', 2, true, {1, 3})", false, false, {}, "Bob 0 note 2 true {1 3}"},
        {"edit without groups", "g_game.editVip(7, 'note', 2, true, {1, 3})", true, false, {"sendEditVip 7 'note' 2 true {}"},
            "Bob 0 note 2 true {1 3}"},
        {"edit with groups", "g_game.editVip(7, 'note', 2, true, {1, 3})", true, true, {"sendEditVip 7 'note' 2 true {1 3}"},
            "Bob 0 note 2 true {1 3}"},
        {"edit of an unknown id", "g_game.editVip(8, 'note', 2, true, {1})", true, true, {}, "Bob 0  0 false {}"},
        {"remove an unknown id", "g_game.removeVip(8)", true, true, {}, "Bob 0  0 false {}"},
        {"remove", "g_game.removeVip(7) g_game.removeVip(7)", true, true, {"sendRemoveVip 7"}, "none"},
        {"groups", "for action = 0, 4 do g_game.editVipGroups(action, 5, 'friends') end", true, true,
            {"sendEditVipGroups 1 5 'friends'", "sendEditVipGroups 2 5 'friends'", "sendEditVipGroups 3 5 'friends'"},
            "Bob 0  0 false {}"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_game.setFeature(Zmb::GameAdditionalVipInfo, row.details);
        g_game.setFeature(Zmb::GameVipGroups, row.groups);
        protocol.calls.clear();
        // Restores the entry that an earlier row edited or removed. An edit keeps the name and the
        // first number, so "Bob 0" shows up again in the edited texts.
        g_game.processVipAdd(7, "Bob", 0, "", 0, false, {});
        // Drops the onAddVip that the reset caused.
        heard();
        run(row.call);
        EXPECT_EQ(protocol.calls, row.calls);
        EXPECT_EQ(text("vipText(7)"), row.entry7);
    }

    // Not connected nothing changes; the session's end empties the list.
    protocol.connected = false;
    protocol.calls.clear();
    run("g_game.editVip(9, 'x', 1, true, {}) g_game.removeVip(9) g_game.editVipGroups(1, 0, 'x') g_game.addVip('Eve')");
    EXPECT_THAT(protocol.calls, IsEmpty());
    // Entry 9 is not touched by the rows above, so it still has its first values. Losing the
    // connection leaves the list readable; it is the game end that empties it.
    EXPECT_EQ(text("vipText(9)"), "Ann 2 guild 4 false {5}");
    g_game.processGameEnd();
    // Lua's next() gives nil for an empty table.
    EXPECT_EQ(text("next(g_game.getVips())"), "nil");
}

TEST_F(ModesAndVipsTest, NamesAreCapitalisedWordByWordWithTheFeature)
{
    const struct Case
    {
        const char* name;
        // Only a space starts a new word, so the letters after a hyphen or an apostrophe stay
        // small, as does an accented first letter, whose UTF-8 bytes are not ASCII. Letters inside
        // a word are never lowered.
        const char* formatted;
    } cases[] = {
        {"", ""},
        {"bob", "Bob"},
        {"the old rat", "The Old Rat"},
        {"mcDonald of the hill", "McDonald Of The Hill"},
        {"two  spaces", "Two  Spaces"},
        {" leading", " Leading"},
        {"3rd rat", "3rd Rat"},
        {"ann-marie o'neil", "Ann-marie O'neil"},
        {"\xc3\xa9lan vital", "\xc3\xa9lan Vital"},
        {"ALREADY Upper", "ALREADY Upper"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The row before left the feature on, so it is cleared first to check that the name then
        // passes unchanged.
        g_game.disableFeature(Zmb::GameFormatCreatureName);
        EXPECT_EQ(g_game.formatCreatureName(row.name), row.name);
        g_game.enableFeature(Zmb::GameFormatCreatureName);
        EXPECT_EQ(g_game.formatCreatureName(row.name), row.formatted);
    }
}

} // namespace
