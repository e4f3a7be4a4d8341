// The messages of the login phase and of the connection's upkeep: what each
// raises and keeps, read across the profiles with the stream kept in step.

#include "servermessagetest.h"

#include <client/things/localplayer.h>
#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using LoginPhaseMessagesTest = ServerMessageTest;
using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;

// One message and what it must cause. The row adapts each profile to the features it needs, so the
// same row can run over all of them.
struct MessageCase
{
    const char* name;
    // Writes the whole message, opcode included.
    std::function<void(ServerMessageWriter&)> write;
    // Callbacks and answers share this one list in the order they happen. An answer appears as
    // "send" and its bytes in hex, and an empty list means that nothing may be raised.
    Events events;
    // Switched on for the row, whatever the profile says.
    std::vector<Zmb::GameFeature> features = {};
    // Applied after the features above, so one named in both lists ends up off.
    std::vector<Zmb::GameFeature> withoutFeatures = {};
};

// with() returns a changed profile, so the shared one from GameProfiles stays as it is for the
// rows that follow.
GameProfile adapted(const GameProfile& profile, const MessageCase& row)
{
    GameProfile changed = profile;
    for (const Zmb::GameFeature feature : row.features)
        changed = changed.with(feature);
    for (const Zmb::GameFeature feature : row.withoutFeatures)
        changed = changed.with(feature, false);
    return changed;
}

// Each message over every profile: its callbacks and sends in order, and
// the sentinel after it read where the message ends.
TEST_F(LoginPhaseMessagesTest, eachMessageRaisesItsCallbacksAndReadsItsFieldsExactly)
{
    // Feature 24 decides which opcode is the server's ping: 0x1D with it, 0x1E without, and both
    // are answered with 1E. Texts holding a zero byte are given with their length, because a plain
    // literal would end at the zero. In 0x43 a 16-bit count comes first, then pairs of feature
    // number and switch.
    const MessageCase rows[] = {
        {"0x11 update needed", [](auto& w) { w.u8(0x11).string("1.2.3"); }, {R"(onUpdateNeeded("1.2.3"))"}},
        {"0x14 login error", [](auto& w) { w.u8(0x14).string("Wrong password."); }, {R"(onLoginError("Wrong password."))"}},
        {"0x14 with a zero byte in its text", [](auto& w) { w.u8(0x14).string(std::string_view("a\0b", 3)); }, {R"(onLoginError("a\0b"))"}},
        {"0x15 login advice", [](auto& w) { w.u8(0x15).string("Mind the stairs."); }, {R"(onLoginAdvice("Mind the stairs."))"}},
        {"0x16 login wait", [](auto& w) { w.u8(0x16).string("Too many players.").u8(20); }, {R"(onLoginWait("Too many players.", 20))"}},
        {"0x18 session end", [](auto& w) { w.u8(0x18).u8(3); }, {"onSessionEnd(3)"}},
        {"0x1A bug reports", [](auto& w) { w.u8(0x1A).u8(2); }, {}},
        {"0x19 two bytes", [](auto& w) { w.u8(0x19).u16(0xFFFF); }, {}},
        {"0xED server error", [](auto& w) { w.u8(0xED).u8(4).string("Try later."); },
            {R"(onServerError(4, "Try later."))", R"(onMessageDialog(4, "Try later."))"}},
        {"0x0A with feature 35: the pending game", [](auto& w) { w.u8(0x0A); }, {"onPendingGame()", "send 0F"}, {Zmb::GameLoginPending}},
        {"0x1D with feature 24: the server's ping", [](auto& w) { w.u8(0x1D); }, {"onPing()", "send 1E"}, {Zmb::GamePing}},
        {"0x1E without feature 24: the server's ping, answered the same", [](auto& w) { w.u8(0x1E); }, {"onPing()", "send 1E"}, {},
            {Zmb::GamePing}},
        {"0x32 extended opcode 7", [](auto& w) { w.u8(0x32).u8(7).string(std::string_view("{\"a\":1}\0", 8)); },
            {R"(extended(7, "{\"a\":1}\0"))"}},
        {"0x32 extended opcode 0 switches them on", [](auto& w) { w.u8(0x32).u8(0).string("ignored"); }, {}},
        {"0x43 no pairs", [](auto& w) { w.u8(0x43).u16(0); }, {}},
        {"0x43 switching 129 on and 139 off", [](auto& w) { w.u8(0x43).u16(2).u8(129).u8(1).u8(139).u8(0); }, {"onItemStateFeatures()"}},
        {"0x43 switching 129 off", [](auto& w) { w.u8(0x43).u16(1).u8(129).u8(0); }, {}},
    };
    for (const GameProfile& named : GameProfiles::all()) {
        for (const MessageCase& row : rows) {
            SCOPED_TRACE(fmt::format("{}: {}", named.name, row.name));
            const GameProfile profile = adapted(named, row);
            // Set up anew for each row, since messages such as 0x43 change the features in force
            // and must not affect the row after.
            DispatchHarness& harness = speakInGame(profile);
            // Records the extended opcodes in the same list as the other callbacks. The %q format
            // quotes the buffer, so a zero byte in it shows as \0 instead of being lost.
            run("__dispatchProtocol.onExtendedOpcode = function(self, opcode, buffer) "
                "__dispatchRecord(string.format('extended(%d, %q)', opcode, buffer)) end");
            ServerMessageWriter server(profile);
            row.write(server);
            const std::string message = server.take();
            const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
            EXPECT_EQ(outcome.events, row.events);
            // The sentinel is not counted. A handler that read a field too few or too many would
            // give another number here, even if its callbacks were right.
            EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
            EXPECT_EQ(outcome.log, Lines{});
        }
    }
}

TEST_F(LoginPhaseMessagesTest, theMessagesKeepWhatTheyCarry)
{
    // The pending feature is added because 0x0A is read as the pending game only with it.
    const GameProfile profile = GameProfiles::named("1098").with(Zmb::GameLoginPending);
    DispatchHarness& harness = speak(profile);
    ServerMessageWriter server(profile);
    // Three messages in one buffer, 1A 02, then 32 00 00 00, then 0A. The later ones are reached
    // only if each before it is read to its exact end.
    harness.dispatch(server.u8(0x1A).u8(2).u8(0x32).u8(0).string("").u8(0x0A).take());
    // The byte sent was 2, so a value other than 0 counts as permission. The second dispatch sends
    // 0 and withdraws it.
    EXPECT_TRUE(g_game.canReportBugs());
    EXPECT_TRUE(harness.protocol()->isExtendedOpcodesEnabled());
    EXPECT_TRUE(g_game.getLocalPlayer()->isPendingGame());
    harness.dispatch(server.u8(0x1A).u8(0).take());
    EXPECT_FALSE(g_game.canReportBugs());
}

TEST_F(LoginPhaseMessagesTest, theFeatureSwitchesSetAndClearTheirFeatures)
{
    const GameProfile& profile = GameProfiles::named("1098");
    DispatchHarness& harness = speak(profile);
    // Both starting states are required first, otherwise the switches below could pass without
    // having changed anything.
    ASSERT_TRUE(g_game.getFeature(Zmb::GamePing));
    ASSERT_FALSE(g_game.getFeature(Zmb::GameMounts));
    // Three pairs: ping off, mounts on with a 7, and 144 on. The 7 shows that a value other than 0
    // switches on, and 144 is the highest number the set accepts.
    harness.dispatch(ServerMessageWriter(profile).u8(0x43).u16(3).u8(Zmb::GamePing).u8(0).u8(Zmb::GameMounts).u8(7).u8(144).u8(1).take());
    EXPECT_FALSE(g_game.getFeature(Zmb::GamePing));
    EXPECT_TRUE(g_game.getFeature(Zmb::GameMounts));
    EXPECT_TRUE(g_game.getFeature(static_cast<Zmb::GameFeature>(144)));
}

// A number outside the feature set is dropped with one warning a message;
// the pairs around it still count, and the stream keeps step.
TEST_F(LoginPhaseMessagesTest, aFeatureNumberBeyondTheSetIsDroppedWithOneWarning)
{
    const GameProfile& profile = GameProfiles::named("1098");
    DispatchHarness& harness = speakInGame(profile);
    // Of the four pairs, 145 and 255 lie outside the set. Mounts and 139 come after them, so they
    // take effect only if the dropped pairs are still read in full.
    const std::string message =
        ServerMessageWriter(profile).u8(0x43).u16(4).u8(145).u8(1).u8(255).u8(1).u8(Zmb::GameMounts).u8(1).u8(139).u8(1).take();
    const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
    EXPECT_EQ(outcome.events, Events{"onItemStateFeatures()"});
    // One line gives the number of dropped features, 2 here, instead of one line for each.
    EXPECT_EQ(outcome.log, Lines{"WARNING: ProtocolGame::parseFeatures: 2 game feature numbers beyond 144 ignored"});
    EXPECT_TRUE(g_game.getFeature(Zmb::GameMounts));
}

// The answers to the session's own pings: the plain reply is measured on
// the session's timer, an extended opcode 2 counts as one, and a reply to no
// ping is ignored.
TEST_F(LoginPhaseMessagesTest, aPingReplyAnswersTheSessionsPingAndOnlyThat)
{
    const GameProfile& profile = GameProfiles::named("1098");
    // The second reply is extended opcode 2 with an empty string, whose length is the two zero
    // bytes. The size of 4 is stated because the literal would otherwise end at the first zero.
    for (const std::string& reply : {std::string("\x1E"), std::string("\x32\x02\x00\x00", 4)}) {
        SCOPED_TRACE(reply.size() == 1 ? "0x1E with feature 24" : "extended opcode 2");
        DispatchHarness& harness = speak(profile);
        g_clock.setCurrentMicros(5'000'000);
        // No ping has been sent yet, so the reply must be reported and raise nothing, but still be
        // read to its end.
        const DispatchOutcome unasked = harness.dispatchWithSentinel(reply);
        EXPECT_EQ(unasked.events, Events{});
        ASSERT_EQ(unasked.log.size(), 1U);
        // rfind from position 0 compares only the start of the line, so the rest of the text may
        // vary.
        EXPECT_EQ(unasked.log[0].rfind("ERROR: got an invalid ping from server", 0), 0U) << unasked.log[0];
        EXPECT_EQ(unasked.consumed, static_cast<int>(reply.size()));

        // The ping is sent between two dispatches, so its "send 1D" shows up in the outcome of the
        // next one, before the callback.
        g_game.ping();
        // The clock moves on by 5,037,000 - 5,000,000 = 37,000 microseconds, which is the 37
        // milliseconds expected from both the callback and getPing().
        g_clock.setCurrentMicros(5'037'000);
        const DispatchOutcome answered = harness.dispatch(reply);
        EXPECT_EQ(answered.events, (Events{"send 1D", "onPingBack(37)"}));
        EXPECT_EQ(answered.log, Lines{});
        EXPECT_EQ(g_game.getPing(), 37);
        // The clock is global, so the time set here is put back and does not carry over into the
        // next pass or another test.
        g_clock.setCurrentMicros(0);
    }
}

} // namespace
