// The player's speech with the scripts' hook that may hold a line back, and
// the channel, party, analyzer, outfit and VIP requests, over the protocol
// recorder and the test's clock.

#include "gametest.h"

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <functional>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using TalkCalls = std::vector<std::string>;

// Calls the session's talk and request functions from Lua, as scripts do, and compares the
// protocol's calls word for word. A spoken line first passes the hook that the set-up installs;
// the Lua global "delay" decides whether it goes out at once or waits on the test's clock. The
// table tests open a session for each case and end it afterwards, so held lines and recorded calls
// do not run into the next case. Offline or otherwise unable to act, a request must leave no call
// behind.
class TalkTest : public gametest::GameTest
{
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        // The hook says what "delay" holds and notes each line it is asked
        // about.
        run(R"(
            delay = nil
            function g_game.onBeforeSpellTalk(message)
                noteHeard('onBeforeSpellTalk', message)
                return delay
            end
        )");
    }
};

TEST_F(TalkTest, TheHookSendsALineAtOnceOrHoldsItBackForThisSessionOnly)
{
    const struct Case
    {
        const char* name;
        // An empty message stops before the hook: its row hears nothing, although the delay of 0
        // would let a line through.
        const char* message;
        // Lua source text, so "nil" gives the value nil and not a string.
        const char* delay;
        // Runs 100 ms after the line was typed.
        std::function<void(TalkTest&)> meanwhile;
        // Compared twice: right after the line is typed and again at 499 ms.
        TalkCalls atOnce;
        // What the session's protocol sent by 600 ms.
        TalkCalls later;
        // The hook is asked once per line. When a held line falls due, it goes out without asking
        // again.
        TalkCalls heard;
    } cases[] = {
        {"empty", "", "0", nullptr, {}, {}, {}},
        {"no delay", "hi", "0", nullptr, {"sendTalk 1 0 '' 'hi'"}, {"sendTalk 1 0 '' 'hi'"}, {"onBeforeSpellTalk hi"}},
        {"no result", "hi", "nil", nullptr, {"sendTalk 1 0 '' 'hi'"}, {"sendTalk 1 0 '' 'hi'"}, {"onBeforeSpellTalk hi"}},
        {"a negative delay", "exura", "-5", nullptr, {"sendTalk 1 0 '' 'exura'"}, {"sendTalk 1 0 '' 'exura'"},
            {"onBeforeSpellTalk exura"}},
        {"500 ms", "exura", "500", nullptr, {}, {"sendTalk 1 0 '' 'exura'"}, {"onBeforeSpellTalk exura"}},
        {"500 ms, then the connection drops", "exura", "500", [](TalkTest& test) { test.protocols.last().connected = false; }, {},
            {}, {"onBeforeSpellTalk exura"}},
        {"500 ms, then the game ends", "exura", "500", [](TalkTest&) { g_game.processGameEnd(); }, {}, {"disconnect"},
            {"onBeforeSpellTalk exura", "onGameEnd"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        ProtocolRecorder& protocol = goOnline();
        run(fmt::format("delay = {}", row.delay));
        // Passed as a value through a global, so the message needs no quoting in Lua source.
        g_lua.pushString(row.message);
        g_lua.setGlobal("line");
        run("g_game.talk(line)");
        EXPECT_EQ(protocol.calls, row.atOnce);

        wait(100);
        if (row.meanwhile)
            row.meanwhile(*this);
        // 100 + 399 = 499 ms: a line held for 500 must still be waiting. The next 101 ms take the
        // clock to 600, past its time.
        wait(399);
        // Only speech is compared here, since the row that ends the game has a "disconnect" by
        // now.
        EXPECT_EQ(protocol.callsStartingWith("sendTalk"), row.atOnce);
        wait(101);
        EXPECT_EQ(protocol.calls, row.later);
        EXPECT_EQ(heard(), row.heard);
        // Holds for the dropped connection too: its line falls due, is not sent and does not stay
        // in the count.
        EXPECT_EQ(g_game.getDelayedTalkCount(), 0U);
        // Ends the session for the next row. The callbacks this causes are taken and thrown away,
        // so that row starts with an empty list.
        g_game.processGameEnd();
        heard();
    }
}

TEST_F(TalkTest, ALineHeldBackNeverReachesTheNextSession)
{
    // The recorder outlives its session, so it can still be asked about its calls after the second
    // log-in.
    ProtocolRecorder& first = goOnline();
    run("delay = 500 g_game.talk('exura') g_game.talk('exori')");
    EXPECT_EQ(g_game.getDelayedTalkCount(), 2U);
    wait(100);
    g_game.forceLogout();
    // The held lines go with the session itself, not when their time comes.
    EXPECT_EQ(g_game.getDelayedTalkCount(), 0U);
    ProtocolRecorder& second = goOnline();
    // The clock now stands at 1100 ms, well past the 500 at which both lines were due. Neither the
    // old protocol nor the new one may have received them.
    wait(1000);
    EXPECT_THAT(first.callsStartingWith("sendTalk"), IsEmpty());
    EXPECT_THAT(second.calls, IsEmpty());

    // The lines that went out are not kept.
    for (int line = 0; line < 3; ++line) {
        // The global delay is still 500, so each line is held and goes out during the wait that
        // follows it.
        run("g_game.talk('hi')");
        wait(500);
    }
    EXPECT_THAT(second.calls, ElementsAre("sendTalk 1 0 '' 'hi'", "sendTalk 1 0 '' 'hi'", "sendTalk 1 0 '' 'hi'"));
    EXPECT_EQ(g_game.getDelayedTalkCount(), 0U);
}

TEST_F(TalkTest, AHookResultThatIsNoIntegerIsTheScriptsError)
{
    ProtocolRecorder& protocol = goOnline();
    // pcall turns the error into a result the test can read. A string is not read as 0 or as "no
    // delay": the call fails and the line is not sent.
    run("delay = 'soon' ok, err = pcall(g_game.talk, 'hi')");
    EXPECT_EQ(text("ok"), "false");
    EXPECT_THAT(text("err"), testing::HasSubstr("attempt to cast a 'string' lua value to 'int'"));
    EXPECT_THAT(protocol.calls, IsEmpty());
    // The stack is as it was: the next line goes as usual.
    run("delay = 0 g_game.talk('hi')");
    EXPECT_THAT(protocol.calls, ElementsAre("sendTalk 1 0 '' 'hi'"));
}

TEST_F(TalkTest, EachRequestSendsItsMessageOnlyWhenTheSessionCanAct)
{
    const struct Case
    {
        // Lua source. Where a row calls the same function with a name and with an empty string,
        // only the call with the name may send.
        const char* call;
        // Calls in sending order. 65535 and 4294967295 are the greatest 16-bit and 32-bit unsigned
        // values and must arrive unchanged, not negative or cut.
        TalkCalls calls;
    } cases[] = {
        {"g_game.talkChannel(7, 5, 'hi')", {"sendTalk 7 5 '' 'hi'"}},
        {"g_game.talkChannel(7, 5, '')", {}},
        {"g_game.talkPrivate(5, 'Bob', 'hi')", {"sendTalk 5 0 'Bob' 'hi'"}},
        // Names and texts go as the script gave them.
        {"g_game.talkPrivate(5, ' bob ', '  hi ')", {"sendTalk 5 0 ' bob ' '  hi '"}},
        {"g_game.talkPrivate(5, '', 'hi') g_game.talkPrivate(5, 'Bob', '')", {}},
        {"g_game.openPrivateChannel('Bob') g_game.openPrivateChannel('')", {"sendOpenPrivateChannel 'Bob'"}},
        {"g_game.requestChannels()", {"sendRequestChannels"}},
        {"g_game.joinChannel(3) g_game.leaveChannel(65535)", {"sendJoinChannel 3", "sendLeaveChannel 65535"}},
        {"g_game.closeNpcChannel() g_game.openOwnChannel()", {"sendCloseNpcChannel", "sendOpenOwnChannel"}},
        {"g_game.inviteToOwnChannel('Bob') g_game.inviteToOwnChannel('')", {"sendInviteToOwnChannel 'Bob'"}},
        {"g_game.excludeFromOwnChannel('Bob') g_game.excludeFromOwnChannel('')", {"sendExcludeFromOwnChannel 'Bob'"}},
        {"g_game.partyInvite(7) g_game.partyJoin(8) g_game.partyRevokeInvitation(9) g_game.partyPassLeadership(4294967295)",
            {"sendInviteToParty 7", "sendJoinParty 8", "sendRevokeInvitation 9", "sendPassLeadership 4294967295"}},
        {"g_game.partyLeave() g_game.partyShareExperience(true) g_game.partyShareExperience(false)",
            {"sendLeaveParty", "sendShareExperience true", "sendShareExperience false"}},
        {"g_game.sendPartyAnalyzerReset() g_game.sendPartyAnalyzerPriceType() g_game.sendPartyAnalyzerPriceValue()",
            {"sendPartyAnalyzerAction 0", "sendPartyAnalyzerAction 1", "sendPartyAnalyzerAction 2"}},
        {"g_game.requestOutfit()", {"sendRequestOutfit"}},
        {"g_game.changeOutfit({type = 128, head = 1, body = 2, legs = 3, feet = 4})", {"sendChangeOutfit 128 1 2 3 4 0 mount 0"}},
        {"g_game.addVip('Bob') g_game.addVip('')", {"sendAddVip 'Bob'"}},
    };
    // Every request runs in every state, so a request that forgets to ask whether the session can
    // act fails in the states that cannot.
    for (const gametest::ActionState& state : gametest::actionStates()) {
        for (const Case& row : cases) {
            SCOPED_TRACE(fmt::format("{} {}", state.name, row.call));
            ProtocolRecorder& protocol = goOnline();
            // Set after going online, then the calls are cleared, so what the log-in or the state
            // change itself sent is not taken for the request's.
            state.set(protocol);
            protocol.calls.clear();
            run(row.call);
            EXPECT_EQ(protocol.calls, state.acts ? row.calls : TalkCalls{});
            g_game.processGameEnd();
        }
    }
    // Offline, after the session: its last protocol hears nothing more.
    run("g_game.requestChannels() g_game.talkChannel(7, 5, 'hi')");
    EXPECT_THAT(protocols.last().calls, IsEmpty());
}

} // namespace
