// The keep-alive of an online session: plain pings, new pings, the
// connection check and the stability optimisation, on the test's clock.

#include "gametest.h"

#include <framework/app/graphicalapplication.h>
#include <support/logcapture.h>

#include <gmock/gmock.h>

#include <string>

namespace {

using gametest::GameTest;
using testing::ElementsAre;
using testing::IsEmpty;

// Steps an online session's keep-alive through time by hand and compares two records: the calls
// kept by the protocol recorder and the callbacks returned by heard(). The ping tests enable their
// features before goOnline(), which clears both records, so what is read afterwards belongs to the
// session under test. Since wait() polls once per millisecond, waiting a delay less one and then
// one more pins the exact millisecond at which an event fires. The session lives in the global
// g_game, so tests with several rows end it with processGameEnd() before the next row logs in.
class KeepAliveTest : public GameTest
{
public:
    // Adds to the features already on and clears none, so a row that needs one off has to disable
    // it. The base TearDown switches both ping features off again.
    static void enable(std::initializer_list<Zmb::GameFeature> features)
    {
        for (const Zmb::GameFeature feature : features)
            g_game.enableFeature(feature);
    }

    // The id a new ping went out with ("sendNewPing 7 65535 0" gives 7).
    static uint32_t pingIdOf(const std::string& call)
    {
        // In "sendNewPing 7 65535 0" the first space is at 11, so the id starts at 12 and runs to
        // the space at 13, one character long.
        const size_t start = call.find(' ') + 1;
        return static_cast<uint32_t>(std::stoul(call.substr(start, call.find(' ', start) - start)));
    }
};

TEST_F(KeepAliveTest, APlainPingWaitsForItsAnswerWhichMeasuresTheRoundTrip)
{
    const struct Case
    {
        const char* name;
        std::initializer_list<Zmb::GameFeature> features;
        // Serves both as the prefix to search for and as the whole text of the call expected.
        std::string sent;
    } cases[] = {
        {"the ping message", {Zmb::GamePing}, "sendPing"},
        {"the extended opcode beside new pings", {Zmb::GamePing, Zmb::GameNewPing}, "sendExtendedOpcode 2 ''"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        enable(row.features);
        ProtocolRecorder& protocol = goOnline();

        wait(Game::kPingDelay - 1);
        EXPECT_THAT(protocol.callsStartingWith(row.sent), IsEmpty());
        wait(1);
        EXPECT_THAT(protocol.callsStartingWith(row.sent), ElementsAre(row.sent));
        // Unanswered: neither the next event nor a script's ping sends another.
        wait(3000);
        // The answer is still outstanding here, so asking by hand must not start a second
        // measurement that would replace the first sending time.
        g_game.ping();
        EXPECT_EQ(protocol.callsStartingWith(row.sent).size(), 1U);

        g_game.processPingBack();
        EXPECT_EQ(g_game.getPing(), 3000);
        EXPECT_THAT(heard(), ElementsAre("onPingBack 3000"));
        // The next ping has to leave at the end of this wait. Had it left earlier, the answer 3000
        // ms later would measure a longer trip and be announced.
        wait(Game::kPingDelay);
        EXPECT_EQ(protocol.callsStartingWith(row.sent).size(), 2U);
        wait(3000);
        // The same round trip again is not announced again.
        g_game.processPingBack();
        EXPECT_THAT(heard(), IsEmpty());

        g_game.processGameEnd();
        // The first row expects sendPing, which goes out only while new pings are off. The feature
        // is cleared so that the rows do not depend on what ran before.
        g_game.disableFeature(Zmb::GameNewPing);
    }
}

// One stray answer used to stop the pings for the rest of the session.
TEST_F(KeepAliveTest, AnAnswerToNoPingIsLoggedAndThePingsGoOn)
{
    enable({Zmb::GamePing});
    ProtocolRecorder& protocol = goOnline();
    const LogCapture log;
    g_game.processPingBack();
    EXPECT_TRUE(log.saw("ERROR: got an invalid ping from server")) << log.text();
    // The ping reads -1 as long as nothing has been measured; the stray answer must not turn into
    // a round trip.
    EXPECT_EQ(g_game.getPing(), -1);
    EXPECT_THAT(heard(), IsEmpty());

    wait(Game::kPingDelay);
    EXPECT_THAT(protocol.callsStartingWith("sendPing"), ElementsAre("sendPing"));
    wait(40);
    g_game.processPingBack();
    EXPECT_EQ(g_game.getPing(), 40);
    wait(Game::kPingDelay);
    EXPECT_EQ(protocol.callsStartingWith("sendPing").size(), 2U);
}

TEST_F(KeepAliveTest, ANewPingCarriesItsIdTheLastRoundTripAndTheFrameRate)
{
    enable({Zmb::GameNewPing});
    ProtocolRecorder& protocol = goOnline();
    wait(Game::kNewPingDelay);
    const std::vector<std::string> first = protocol.callsStartingWith("sendNewPing");
    ASSERT_EQ(first.size(), 1U);
    // The id is read from the call, not assumed, so the test relies only on the next one being id
    // + 1 and not on where the counting starts.
    const uint32_t id = pingIdOf(first[0]);
    // With no round trip measured yet the field holds 65535, which is -1 as an unsigned 16-bit
    // number.
    EXPECT_EQ(first[0], "sendNewPing " + std::to_string(id) + " 65535 " + std::to_string(g_app.getFps()));

    wait(40);
    // An id that was never sent is ignored and leaves the waiting ping in place, as the right
    // answer below still measures 40.
    g_game.processNewPingBack(id + 100);
    EXPECT_THAT(heard(), IsEmpty());
    g_game.processNewPingBack(id);
    EXPECT_EQ(g_game.getPing(), 40);
    EXPECT_THAT(heard(), ElementsAre("onPingBack 40"));
    // Answered once only.
    g_game.processNewPingBack(id);
    EXPECT_THAT(heard(), IsEmpty());

    // Together with the 40 ms above this makes one full delay since the first ping. The second is
    // therefore due from the sending of the first, not from its answer.
    wait(Game::kNewPingDelay - 40);
    EXPECT_EQ(protocol.callsStartingWith("sendNewPing").back(),
        "sendNewPing " + std::to_string(id + 1) + " 40 " + std::to_string(g_app.getFps()));

    // Without a connection the new pings stop, and stay stopped.
    protocol.connected = false;
    const size_t sent = protocol.callsStartingWith("sendNewPing").size();
    // The wait has to cover a due event, since it is that event which finds no connection and ends
    // the series.
    wait(Game::kNewPingDelay);
    protocol.connected = true;
    wait(4 * Game::kNewPingDelay);
    EXPECT_EQ(protocol.callsStartingWith("sendNewPing").size(), sent);
}

TEST_F(KeepAliveTest, OnlyTheNewestUnansweredNewPingsAreKept)
{
    enable({Zmb::GameNewPing});
    ProtocolRecorder& protocol = goOnline();
    // Runs one past the limit, so the first ping is pushed out and the second becomes the oldest
    // still kept. The clock stands still meanwhile, hence the round trip of 0 below.
    for (size_t i = 0; i <= Game::kMaxUnansweredNewPings; ++i)
        g_game.newPing();
    const std::vector<std::string> sent = protocol.callsStartingWith("sendNewPing");
    ASSERT_EQ(sent.size(), Game::kMaxUnansweredNewPings + 1);
    g_game.processNewPingBack(pingIdOf(sent.front()));
    EXPECT_THAT(heard(), IsEmpty());
    g_game.processNewPingBack(pingIdOf(sent[1]));
    EXPECT_THAT(heard(), ElementsAre("onPingBack 0"));
}

TEST_F(KeepAliveTest, TheStabilityOptimisationChoosesTheDelays)
{
    enable({Zmb::GamePing, Zmb::GameNewPing});
    const struct Case
    {
        bool enabled;
        int64_t pingDelay;
        int64_t newPingDelay;
    } cases[] = {{false, 5000, 2000}, {true, 1000, 250}};
    for (const Case& row : cases) {
        SCOPED_TRACE(row.enabled);
        ProtocolRecorder& protocol = goOnline();
        // Sets the start of the session apart from the change, so that an event still counted from
        // going online would miss the millisecond checked below.
        wait(100);
        g_game.setConnectionStabilityOptimisation(row.enabled);
        EXPECT_EQ(g_game.isConnectionStabilityOptimisation(), row.enabled);
        EXPECT_EQ(protocol.calls.back(), row.enabled ? "setKeepAlive true" : "setKeepAlive false");
        // The events start again from the change.
        wait(row.newPingDelay - 1);
        EXPECT_THAT(protocol.callsStartingWith("sendNewPing"), IsEmpty());
        wait(1);
        EXPECT_EQ(protocol.callsStartingWith("sendNewPing").size(), 1U);
        // For the row without the optimisation this is 5000 - 2000 - 1 = 2999 ms, which ends 4999
        // ms after the change. Plain pings show as sendExtendedOpcode because both features are
        // on.
        wait(row.pingDelay - row.newPingDelay - 1);
        EXPECT_THAT(protocol.callsStartingWith("sendExtendedOpcode"), IsEmpty());
        wait(1);
        EXPECT_EQ(protocol.callsStartingWith("sendExtendedOpcode").size(), 1U);
        g_game.processGameEnd();

        // Offline, only the delays and the socket change: nothing is
        // scheduled before a game starts.
        ProtocolRecorder& idle = logIn();
        idle.connected = true;
        // The flag already holds the row's value, so it is turned away first to make the second
        // call a real change.
        g_game.setConnectionStabilityOptimisation(!row.enabled);
        g_game.setConnectionStabilityOptimisation(row.enabled);
        wait(row.pingDelay);
        EXPECT_EQ(idle.calls.back(), row.enabled ? "setKeepAlive true" : "setKeepAlive false");
        // The prefix covers every form of ping but not setKeepAlive, which is expected here.
        EXPECT_THAT(idle.callsStartingWith("send"), IsEmpty());
        EXPECT_EQ(g_game.getPingDelay(), row.pingDelay);
        EXPECT_EQ(g_game.getNewPingDelay(), row.newPingDelay);
        g_game.processGameEnd();
    }

    g_game.setPingDelay(70000);
    // The delay is kept in 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(g_game.getPingDelay(), 4464);
}

TEST_F(KeepAliveTest, AConnectionIdleFor5000MillisecondsIsFailing)
{
    const struct Case
    {
        const char* name;
        bool connected;
        int64_t idle;
        bool ok;
    } cases[] = {
        {"idle 4999 ms", true, 4999, true},
        {"idle 5000 ms", true, 5000, false},
        {"no connection yet", false, 60000, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ProtocolRecorder& protocol = goOnline();
        protocol.connected = row.connected;
        // The idle time is a fixed value that the waits do not advance; otherwise the 4999 row
        // would cross the limit during the first check.
        protocol.idleMillis = row.idle;
        // This answers at once from the protocol's state, while the callback comes only with the
        // next periodic check.
        EXPECT_EQ(g_game.isConnectionOk(), row.ok);
        wait(Game::kConnectionCheckInterval);
        if (row.ok)
            EXPECT_THAT(heard(), IsEmpty());
        else
            EXPECT_THAT(heard(), ElementsAre("onConnectionFailing true"));
        // Told once, not at every check.
        wait(Game::kConnectionCheckInterval);
        EXPECT_THAT(heard(), IsEmpty());

        protocol.connected = true;
        protocol.idleMillis = 0;
        wait(Game::kConnectionCheckInterval);
        // Only a change is told, so a row that never failed hears nothing on recovery either.
        if (row.ok)
            EXPECT_THAT(heard(), IsEmpty());
        else
            EXPECT_THAT(heard(), ElementsAre("onConnectionFailing false"));
        g_game.processGameEnd();
        heard();
    }
    // The last game end let the protocol go. That counts as not ok, unlike a protocol that has yet
    // to connect.
    EXPECT_FALSE(g_game.isConnectionOk()) << "no protocol";
}

TEST_F(KeepAliveTest, AFailingConnectionIsClearedAfterTheGameEnd)
{
    ProtocolRecorder& protocol = goOnline();
    protocol.idleMillis = Game::kFailingIdleMillis;
    wait(Game::kConnectionCheckInterval);
    heard();
    g_game.processGameEnd();
    EXPECT_THAT(heard(), ElementsAre("onGameEnd", "onConnectionFailing false"));
    // The next session starts with the flag clear.
    ProtocolRecorder& next = goOnline();
    next.idleMillis = Game::kFailingIdleMillis;
    wait(Game::kConnectionCheckInterval);
    // Were the flag still set from the first session, this failure would be no change and nothing
    // would be heard.
    EXPECT_THAT(heard(), ElementsAre("onConnectionFailing true"));
}

} // namespace
