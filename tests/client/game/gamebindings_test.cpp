// The session as scripts see it through g_game: its values before any
// log-in, the refusals as Lua errors, and the session's values once one
// runs.

#include "gametest.h"

#include <client/things/container.h>

#include <gmock/gmock.h>

#include <functional>

namespace {

using gametest::GameTest;
using testing::HasSubstr;

// Scripts may ask at any time, so each getter needs an answer without a session: nil for objects,
// zero or empty for counts and names, and -1 for a ping not yet measured.
TEST_F(GameTest, BeforeAnyLogInTheSessionReadsAsNoGame)
{
    // Each pair is a Lua expression and its value as text. Booleans go through tostring where they
    // are joined, since Lua's .. takes only strings and numbers. Two empty names joined by a bar
    // leave "|".
    expectReadings({
        {"g_game.getPing()", "-1"},
        {"g_game.isLogging()", "false"},
        {"g_game.isOnline()", "false"},
        {"g_game.isDead()", "false"},
        {"g_game.getServerBeat()", "50"},
        {"g_game.isConnectionOk()", "false"},
        {"g_game.getRecivedPacketsCount() .. ' ' .. g_game.getRecivedPacketsSize()", "0 0"},
        {"g_game.getCharacterName() .. '|' .. g_game.getWorldName()", "|"},
        {"g_game.getLocalPlayer()", "nil"},
        {"g_game.getProtocolGame()", "nil"},
        {"g_game.getContainer(3)", "nil"},
        {"next(g_game.getContainers())", "nil"},
        {"#g_game.getGMActions() .. ' ' .. tostring(g_game.isGM())", "0 false"},
        {"g_game.getUnjustifiedPoints().killsMonthRemaining .. ' ' .. g_game.getUnjustifiedPoints().skullTime", "0 0"},
        {"g_game.getOpenPvpSituations()", "0"},
        {"tostring(g_game.canReportBugs()) .. ' ' .. tostring(g_game.canExivaOptions())", "false false"},
        {"g_game.isConnectionStabilityOptimisation()", "true"},
        {"g_game.getWalkMaxSteps()", "1"},
        {"g_game.getOs()", "10"},
    });
}

// A refusal must come back as a Lua error with its reason, and must leave no half-made session
// behind.
TEST_F(GameTest, RefusedStartsReachTheScriptAsErrors)
{
    run("g_game.setProtocolVersion(0)");
    EXPECT_THAT(errorOf("g_game.loginWorld('a', 'p', 'World', 'world.test', 7171, 'Knight', '', '', '')"),
        HasSubstr("C++ call failed: Must set a valid game protocol version before logging."));
    run("g_game.setProtocolVersion(1100)");
    EXPECT_THAT(errorOf("g_game.playRecord('missing.rec')"), HasSubstr("Invalid record file."));
    // This log-in is accepted and stays pending, which is what makes the identical call after it
    // fail.
    run("g_game.loginWorld('a', 'p', 'World', 'world.test', 7171, 'Knight', '', '', '')");
    EXPECT_THAT(errorOf("g_game.loginWorld('a', 'p', 'World', 'world.test', 7171, 'Knight', '', '', '')"),
        HasSubstr("Unable to login into a world while already online or logging."));
    // Just the accepted log-in made a protocol. The one without a version, the missing record and
    // the second log-in were refused before that point.
    EXPECT_EQ(protocols.made.size(), 1U);
}

TEST_F(GameTest, ScriptsReadTheRunningSession)
{
    // Has to be set before the log-in, because that is when the protocol is made and prepared.
    protocols.prepare = [](ProtocolRecorder& protocol) {
        protocol.luaObject = std::make_shared<LuaObject>();
        protocol.receivedCount = 3;
        protocol.receivedSize = 120;
    };
    run("g_game.loginWorld('a', 'p', 'World', 'world.test', 7171, 'Knight', '', '', '')");
    // The log-in alone leaves the session logging in. Entering the game is what makes it online,
    // which the first reading below relies on.
    protocols.last().connected = true;
    g_game.processEnterGame();
    g_game.setGMActions({4, 9});
    // Seven different numbers, so that a field read from the wrong place shows: killsWeekRemaining
    // is the fourth and reads 4.
    g_game.setUnjustifiedPoints({1, 2, 3, 4, 5, 6, 7});
    for (const uint8_t id : {0, 3})
        g_game.setContainer(id, std::make_shared<Container>(Container::Description{.id = id, .name = "box"}));

    // The ids of the containers are sorted in Lua first, as pairs promises no order.
    expectReadings({
        {"g_game.isOnline() and not g_game.isLogging()", "true"},
        {"g_game.getLocalPlayer():getName()", "Knight"},
        {"g_game.getProtocolGame() ~= nil", "true"},
        {"g_game.getRecivedPacketsCount() .. ' ' .. g_game.getRecivedPacketsSize()", "3 120"},
        {"g_game.getContainer(3):getId()", "3"},
        {"(function() local ids = {} for id in pairs(g_game.getContainers()) do ids[#ids + 1] = id end table.sort(ids) return "
         "table.concat(ids, ' ') end)()",
            "0 3"},
        {"table.concat(g_game.getGMActions(), ' ') .. ' ' .. tostring(g_game.isGM())", "4 9 true"},
        {"g_game.getUnjustifiedPoints().killsWeekRemaining", "4"},
    });

    // The delays are kept in 16 bits and wrap: 70000 - 65536 gives 4464, and -1 gives 65535.
    run("g_game.setCustomOs(5) g_game.setWalkMaxSteps(3) g_game.setPingDelay(70000) g_game.setNewPingDelay(-1)");
    EXPECT_EQ(text("g_game.getOs() .. ' ' .. g_game.getWalkMaxSteps()"), "5 3");
    EXPECT_EQ(g_game.getPingDelay(), 4464);
    EXPECT_EQ(g_game.getNewPingDelay(), 65535);
    // A custom system of 0 means none, so the reading falls back to the 10 seen before any log-in.
    run("g_game.setCustomOs(0) g_game.setWalkMaxSteps(1)");
    EXPECT_EQ(text("g_game.getOs()"), "10");
    // The session object outlives the test, so the changed delays are put back for the tests that
    // follow.
    g_game.setPingDelay(Game::kPingDelay);
    g_game.setNewPingDelay(Game::kNewPingDelay);

    run("g_game.forceLogout()");
    EXPECT_EQ(text("g_game.isOnline()"), "false");
    // The disconnect must be the last thing asked of the protocol.
    EXPECT_EQ(protocols.last().calls.back(), "disconnect");
}

// The first row meets every condition and the others each take one away, so a failing row names
// the condition that is not checked.
TEST_F(GameTest, TheAwareRangeIsAskedOnlyOfASessionThatCanAct)
{
    const struct Case
    {
        const char* name;
        // Applied once the session is online, to spoil a state that was good until then.
        std::function<void(ProtocolRecorder&)> change;
        bool feature;
        bool sent;
    } cases[] = {
        {"able", [](ProtocolRecorder&) {}, true, true},
        {"without the feature", [](ProtocolRecorder&) {}, false, false},
        {"not connected", [](ProtocolRecorder& protocol) { protocol.connected = false; }, true, false},
        {"dead", [](ProtocolRecorder&) { g_game.setDead(true); }, true, false},
        {"without a player", [](ProtocolRecorder&) { g_game.setLocalPlayer(nullptr); }, true, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        g_game.setFeature(Zmb::GameChangeMapAwareRange, row.feature);
        ProtocolRecorder& protocol = goOnline();
        row.change(protocol);
        run("g_game.changeMapAwareRange(10, 8)");
        // Only the messages of this request are compared, so what going online sends does not
        // matter here.
        EXPECT_EQ(protocol.callsStartingWith("sendChangeMapAwareRange"),
            row.sent ? std::vector<std::string>{"sendChangeMapAwareRange 10 8"} : std::vector<std::string>{});
        // The session has to end before the next row can log in.
        g_game.processGameEnd();
    }
    // Still logging in: not online.
    g_game.enableFeature(Zmb::GameChangeMapAwareRange);
    // Connected and with the feature on, but the game has not been entered, so not being online is
    // the one thing that holds the request back.
    ProtocolRecorder& protocol = logIn();
    protocol.connected = true;
    g_game.changeMapAwareRange(10, 8);
    EXPECT_TRUE(protocol.callsStartingWith("sendChangeMapAwareRange").empty());
}

} // namespace
