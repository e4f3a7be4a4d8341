// The login answer, the game entry and the small pieces of game state that
// come with them, by hand and through the scripted peer.

#include "servermessagetest.h"

#include <client/things/localplayer.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using GameEntryMessagesTest = ServerMessageTest;
using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

// One profile with the length of its login answer and the callbacks it raises. The length is a
// number written by hand, so the writer's layout is checked as well and not just compared with
// itself.
struct LoginAnswerCase
{
    const char* name;
    GameProfile profile;
    // The bytes after the opcode.
    int fields;
    Events events;
};

TEST_F(GameEntryMessagesTest, theLoginAnswerReadsTheFieldsOfItsVersionAndFeatures)
{
    // The barest answer has seven bytes: four for the player id, two for the beat and one for bug
    // reports. Features are added to this profile one at a time, so a length moves by the field
    // its row names. 22 is 7 plus 15 for three coefficients; 29 is 7 plus 22 for the store, a text
    // of 18 characters with its two-byte length and a 16-bit number.
    const GameProfile plain{"1000", 1000, 1000, {}};
    const LoginAnswerCase rows[] = {
        {"1000: player id, beat, bug reports", plain, 7, {"onLogin()"}},
        {"1000 with feature 111: no bug-report byte", plain.with(Zmb::GameNoBugReportFlag), 6, {"onLogin()"}},
        {"1000 with feature 36: the speed coefficients", plain.with(Zmb::GameNewSpeedLaw), 22, {"onLogin()"}},
        {"1000 with feature 73: the store first", plain.with(Zmb::GameIngameStore), 29,
            {R"(onStoreInit("store.morvane.test", 25))", "onLogin()"}},
        {"1054: one byte more", {"1054", 1054, 1054, {}}, 8, {"onLogin()"}},
        {"1098: two bytes more", GameProfiles::named("1098"), 9, {"onLogin()"}},
        {"1281: the Exiva flag", GameProfiles::named("1281"), 10, {"onLogin()"}},
        {"1281 with feature 92: a byte after it", GameProfiles::named("1281").with(Zmb::GameExtraSessionFields), 11, {"onLogin()"}},
        {"latest", GameProfiles::named("latest"), 10, {"onLogin()"}},
    };
    for (const LoginAnswerCase& row : rows) {
        // Both opcodes carry the same answer for these profiles. The writer chooses one of its
        // own, so the test overwrites the first byte and leaves the fields as they are.
        for (const uint8_t opcode : {0x17, 0x0A}) {
            SCOPED_TRACE(fmt::format("{}, opcode 0x{:02X}", row.name, opcode));
            DispatchHarness& harness = speak(row.profile);
            std::string message = ServerMessageWriter(row.profile).loginAnswer({}).take();
            message[0] = static_cast<char>(opcode);
            ASSERT_EQ(message.size(), static_cast<size_t>(1 + row.fields));
            // A parser that reads a field too few could still raise onLogin, so the consumed bytes
            // are compared too: they must be the opcode and the fields exactly.
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.events, row.events);
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.log, Lines{});
        }
    }
}

TEST_F(GameEntryMessagesTest, theLoginAnswerSetsThePlayerAndWhatTheServerAllows)
{
    const GameProfile profile = GameProfiles::named("1281").with(Zmb::GameNewSpeedLaw);
    DispatchHarness& harness = speak(profile);
    ServerMessageWriter::LoginAnswer answer;
    // An id with its top bit set shows that the value stays unsigned on its way to the player.
    answer.playerId = 0x80000001;
    answer.serverBeat = 40;
    harness.dispatch(ServerMessageWriter(profile).loginAnswer(answer).take());
    EXPECT_EQ(g_game.getLocalPlayer()->getId(), 0x80000001U);
    EXPECT_EQ(g_game.getServerBeat(), 40);
    EXPECT_TRUE(g_game.canReportBugs());
    EXPECT_TRUE(g_game.canExivaOptions());
    // The coefficients are the writer's defaults, since the answer above sets just the id and the
    // beat. They are in the message because the profile has feature 36.
    EXPECT_DOUBLE_EQ(g_game.getSpeedA(), 857.36);
    EXPECT_DOUBLE_EQ(g_game.getSpeedB(), 261.29);
    EXPECT_DOUBLE_EQ(g_game.getSpeedC(), -4795.01);

    // Feature 111: the server gives no permission, so there is none.
    const GameProfile withoutReports = profile.with(Zmb::GameNoBugReportFlag);
    speak(withoutReports).dispatch(ServerMessageWriter(withoutReports).loginAnswer({}).take());
    EXPECT_FALSE(g_game.canReportBugs());
}

TEST_F(GameEntryMessagesTest, aLoginAnswerCutShortRaisesNothing)
{
    // The store is the first field and the cut takes the last byte, so the parser has read nearly
    // everything when it fails.
    const GameProfile profile = GameProfiles::named("1098").with(Zmb::GameIngameStore);
    DispatchHarness& harness = speak(profile);
    std::string message = ServerMessageWriter(profile).loginAnswer({}).take();
    message.pop_back();
    const DispatchOutcome outcome = harness.dispatch(message);
    EXPECT_EQ(outcome.events, Events{}) << "not even the store, read before the cut";
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("InputMessage eof reached"), std::string::npos);
    // The id was among the bytes that did arrive, yet the player keeps 0: values are applied after
    // the last read, not as they come.
    EXPECT_EQ(g_game.getLocalPlayer()->getId(), 0U);
}

// The game starts with the first enter-game message of the connection; the
// player stops waiting for it once the dispatcher's events run.
TEST_F(GameEntryMessagesTest, enterGameStartsTheGameOnceAndEndsThePendingLogin)
{
    const GameProfile profile = GameProfiles::named("1098").with(Zmb::GameLoginPending);
    DispatchHarness& harness = speak(profile);
    // With this feature opcode 0x0A stands alone, without fields, and marks the player as waiting.
    // In the first test the same opcode opens a login answer.
    harness.dispatch(ServerMessageWriter(profile).u8(0x0A).take());
    ASSERT_TRUE(g_game.getLocalPlayer()->isPendingGame());

    const DispatchOutcome first = harness.dispatchWithSentinel(ServerMessageWriter(profile).enterGame().take());
    // Callbacks and sent messages share one list, so their order can be checked: scripts hear of
    // the entry, the client sends its message, and the game start comes last.
    EXPECT_EQ(first.events, (Events{"onEnterGame()", "send A0 02 00 01 00", "onGameStart()"}));
    EXPECT_EQ(first.consumed, 1);
    EXPECT_TRUE(g_game.isOnline());
    EXPECT_TRUE(g_game.getLocalPlayer()->isPendingGame()) << "until the posted event runs";
    g_dispatcher.poll();
    EXPECT_FALSE(g_game.getLocalPlayer()->isPendingGame());

    const DispatchOutcome second = harness.dispatch(ServerMessageWriter(profile).enterGame().take());
    // The game is already online, so the repeated message reaches the scripts but neither sends
    // nor starts anything again.
    EXPECT_EQ(second.events, Events{"onEnterGame()"});
}

TEST_F(GameEntryMessagesTest, gmActionsAreAsManyFlagsAsTheVersionHasAndNoneFrom1200)
{
    struct Case
    {
        uint16_t version;
        // Zero also selects the other form of the message, where a text takes the place of the
        // flags.
        int flags;
    };
    // The versions sit around each change: 839 and 840, 845 and 850, 1199 and 1200.
    const Case rows[] = {{839, 32}, {840, 23}, {845, 23}, {850, 20}, {1199, 20}, {1200, 0}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.version);
        const GameProfile profile{"gm", row.version, row.version, {}};
        DispatchHarness& harness = speak(profile);
        ServerMessageWriter server(profile);
        server.u8(0x0B);
        std::vector<std::string> shown;
        for (int flag = 0; flag < row.flags; ++flag) {
            // The flags get the values 1, 2, 3 and so on, so one that is skipped or swapped shows
            // in the recorded table.
            server.u8(static_cast<uint8_t>(flag + 1));
            shown.push_back(std::to_string(flag + 1));
        }
        if (row.flags == 0)
            server.string("gamemaster");
        const std::string message = server.take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        // From 1200 the text has to be read although nothing comes of it: 13 bytes, made of the
        // opcode, a two-byte length and ten characters.
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, row.flags == 0 ? Events{} : Events{fmt::format("onGMActions({{{}}})", fmt::join(shown, ", "))});
        EXPECT_EQ(g_game.isGM(), row.flags > 0);
    }
}

// The id of the new ping the session sent, read from what it sent.
uint32_t sentPingId(const std::vector<std::string>& sent)
{
    for (const std::string& message : sent) {
        if (message.rfind("send 40 ", 0) != 0)
            continue;
        uint32_t id = 0;
        // The id is little-endian, so the loop starts at its last byte. In "send 40 01 02 00 00"
        // the bytes stand at positions 17, 14, 11 and 8 of the text; read in that order they give
        // 0, 0, 2 and then 2 * 256 + 1 = 513.
        for (int byte = 3; byte >= 0; --byte)
            id = id << 8 | static_cast<uint32_t>(std::strtoul(message.substr(8 + 3 * byte, 2).c_str(), nullptr, 16));
        return id;
    }
    // Zero means that no ping was found, which the caller asserts against.
    return 0;
}

TEST_F(GameEntryMessagesTest, aPingBackMeasuresTheNewPingItAnswersOnce)
{
    const GameProfile& profile = GameProfiles::named("latest");
    DispatchHarness& harness = speakInGame(profile);
    // A fixed clock makes the round trip exact: from 1000000 to 1042000 microseconds is 42000,
    // reported as 42 milliseconds.
    g_clock.setCurrentMicros(1'000'000);
    g_game.newPing();
    // What the session sent goes to the next outcome.
    const uint32_t id = sentPingId(harness.dispatch({}).events);
    ASSERT_NE(id, 0U);
    g_clock.setCurrentMicros(1'042'000);

    // An id that was not sent is still read to its end, the opcode and four bytes, but raises no
    // callback.
    const DispatchOutcome unknown = harness.dispatchWithSentinel(ServerMessageWriter(profile).u8(0x40).u32(id + 1).take());
    EXPECT_EQ(unknown.events, Events{});
    EXPECT_EQ(unknown.consumed, 5);
    const DispatchOutcome answered = harness.dispatch(ServerMessageWriter(profile).u8(0x40).u32(id).take());
    EXPECT_EQ(answered.events, Events{"onPingBack(42)"});
    // The first answer uses up the id, so a duplicate is not measured again.
    const DispatchOutcome again = harness.dispatch(ServerMessageWriter(profile).u8(0x40).u32(id).take());
    EXPECT_EQ(again.events, Events{});
    g_clock.setCurrentMicros(0);
}

TEST_F(GameEntryMessagesTest, unjustifiedPointsAreKeptWhileThePlayerCanActAndReportedWhenTheyChange)
{
    // The values 1 to 7 are in message order: day, week and month, each followed by what remains,
    // then the skull time. The recorded table lists its keys alphabetically, which puts the
    // month's 5 and 6 before the week's 3 and 4.
    const std::string points = std::string("\xB7\x01\x02\x03\x04\x05\x06\x07", 8);
    const std::string changed = R"(onUnjustifiedPointsChange({killsDay=1, killsDayRemaining=2, killsMonth=5, killsMonthRemaining=6, )"
                                R"(killsWeek=3, killsWeekRemaining=4, skullTime=7}))";
    const GameProfile profile = GameProfiles::named("1098").with(Zmb::GameUnjustifiedPoints);
    {
        SCOPED_TRACE("the game running");
        DispatchHarness& harness = speak(profile);
        harness.startGame();
        const DispatchOutcome first = harness.dispatchWithSentinel(points);
        EXPECT_EQ(first.events, Events{changed});
        EXPECT_EQ(first.consumed, 8);
        EXPECT_EQ(g_game.getUnjustifiedPoints().skullTime, 7);
        EXPECT_EQ(harness.dispatch(points).events, Events{}) << "the same record again";
        g_game.setDead(true);
        // The first value goes from 1 to 9, so the silence here comes from the player being dead
        // and not from an equal record.
        EXPECT_EQ(harness.dispatch(std::string("\xB7\x09\x02\x03\x04\x05\x06\x07", 8)).events, Events{}) << "dead";
        EXPECT_EQ(g_game.getUnjustifiedPoints().killsDay, 1);
        g_game.setDead(false);
    }
    {
        SCOPED_TRACE("without feature 68");
        DispatchHarness& harness = speak(GameProfiles::named("1098"));
        harness.startGame();
        // Without the feature the record is read whole, which keeps the following message in step,
        // but its values are dropped.
        EXPECT_EQ(harness.dispatchWithSentinel(points).consumed, 8);
        EXPECT_EQ(g_game.getUnjustifiedPoints().killsDay, 0);
    }
    {
        SCOPED_TRACE("before the game starts (the login pending)");
        const GameProfile pending = profile.with(Zmb::GameLoginPending);
        const DispatchOutcome outcome = speak(pending).dispatchWithSentinel(points);
        EXPECT_EQ(outcome.events, Events{});
        EXPECT_EQ(outcome.consumed, 8);
    }
}

// The server's answer and its entry, through the peer: the callbacks come in
// the order of the messages, and the game starts with the entry.
TEST_F(GameEntryMessagesTest, aLoginThroughThePeerEntersTheGame)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        // The callbacks append to one Lua string, which preserves their order. It is emptied for
        // each profile, so nothing carries over.
        run("entry = '' "
            "g_game.onLogin = function() entry = entry .. 'login ' end "
            "g_game.onEnterGame = function() entry = entry .. 'enter ' end "
            "g_game.onGameStart = function() entry = entry .. 'start ' end");
        ServerMessageWriter server(profile);
        server.loginAnswer({}).enterGame();
        // A server that challenges has spoken before its answer, so the answer is an ordinary
        // message. Elsewhere it is the first message of the connection and takes the form for
        // that.
        const std::string reply = profile.has(Zmb::GameChallengeOnLogin) ? server.take() : server.takeFirstMessage();
        // The peer's whole script is set before connecting: it plays the opening, waits for the
        // login, then sends the answer and the entry in one reply.
        connect(profile, opening(profile).expectLogin(decoderFor(profile)).send(reply));
        ASSERT_TRUE(pollNetworkUntil([&] { return g_game.isOnline(); }));
        EXPECT_EQ(text("entry"), "login enter start ");
        EXPECT_EQ(g_game.getLocalPlayer()->getId(), ServerMessageWriter::LoginAnswer{}.playerId);
        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        EXPECT_EQ(connectionErrors(), "");
        endConnection();
    }
}

} // namespace
