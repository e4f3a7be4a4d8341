// Ten thousand session operations in a seeded random order: log-ins,
// starts, ends, logouts, pings, answers, connection changes and time. After
// each, the session must be one of its three states, every protocol that
// left it disconnected, and nothing of an ended session still running.

#include "gametest.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <gmock/gmock.h>

#include <algorithm>
#include <random>

namespace {

using gametest::GameTest;

// Throws random calls at the global session and holds it to the same rules after each one. An
// operation is drawn without regard to the state, so calls that make no sense at that moment are
// part of the load. Each step notes the online state and the keep-alive count, runs its operation,
// then compares the session, the callbacks heard and every recorder still in protocols.made with
// what that change allows. The fixture counts keep-alive calls over those recorders and restores
// the global log level, which the test lowers.
class SessionRandomRun : public GameTest
{
public:
    void TearDown() override
    {
        // GoogleTest runs this even when an ASSERT has left the test body early, so the lowered
        // level never reaches the next test.
        g_logger.setLevel(m_level);
        GameTest::TearDown();
    }

    // The keep-alive calls that all protocols received so far.
    size_t keepAliveCalls() const
    {
        // The sum covers only the recorders still in protocols.made. Both counts that a step
        // compares are taken before the trimming at its end, so an erased recorder cannot look
        // like a drop.
        size_t count = 0;
        for (const auto& protocol : protocols.made) {
            // Matched by prefix, so arguments do not matter. None of the three names begins with
            // another, so no call counts twice.
            for (const char* call : {"sendPing", "sendExtendedOpcode", "sendNewPing"})
                count += protocol->callsStartingWith(call).size();
        }
        return count;
    }

    // Read when the fixture is constructed, before the test body changes the level.
    Fw::LogLevel m_level = g_logger.getLevel();
};

TEST_F(SessionRandomRun, TheSessionStaysSoundThroughTenThousandOperations)
{
    // The stray answers log an error each.
    g_logger.setLevel(Fw::LogFatal);
    g_game.enableFeature(Zmb::GamePing);
    g_game.enableFeature(Zmb::GameNewPing);
    // The fixed seed makes a failing step repeat. The engine's numbers are set by the C++ standard
    // but the distributions' are not, so another standard library may run another order.
    std::mt19937 random(101);
    // Draws 0 to 99: chance(80) holds for 0 to 79.
    const auto chance = [&random](int percent) { return std::uniform_int_distribution<int>(0, 99)(random) < percent; };
    uint32_t lastPingId = 0;
    // Keeps the id of the newest ping sent, for NewPingBack to answer. The prefix with its space
    // is 12 characters long, so substr(12) starts at the number.
    protocols.prepare = [&](ProtocolRecorder& protocol) {
        protocol.onCall = [&lastPingId](const std::string& call) {
            if (call.starts_with("sendNewPing "))
                lastPingId = static_cast<uint32_t>(std::stoul(call.substr(12)));
        };
    };

    enum Operation {
        LogIn,
        Start,
        Enter,
        End,
        Cancel,
        Force,
        Safe,
        Ping,
        NewPing,
        PingBack,
        NewPingBack,
        Stability,
        Connection,
        Wait,
        OperationCount,
    };
    // OperationCount only bounds the draw, here 0 to 13. A new operation goes before it and needs
    // its own case, or the default lets it pass as a step that does nothing.
    std::uniform_int_distribution<int> pickOperation(0, OperationCount - 1);
    for (int step = 0; step < 10'000; ++step) {
        const int operation = pickOperation(random);
        SCOPED_TRACE("step " + std::to_string(step) + ", operation " + std::to_string(operation));
        const bool wasOnline = g_game.isOnline();
        const size_t keepAliveBefore = keepAliveCalls();
        switch (operation) {
        case LogIn:
            try {
                g_game.loginWorld("account", "secret", "World", "world.test", 7171, "Knight", "", "", "");
                // About one log-in in five gets a protocol without a connection. When loginWorld
                // throws, this line is skipped and the running session's protocol keeps its state.
                protocols.last().connected = chance(80);
            } catch (const stdext::exception&) {
                // A log-in may be refused only because a session already holds a protocol.
                EXPECT_NE(g_game.getProtocol(), nullptr);
            }
            break;
        case Start: g_game.processGameStart(); break;
        case Enter: g_game.processEnterGame(); break;
        case End: g_game.processGameEnd(); break;
        case Cancel: g_game.cancelLogin(); break;
        case Force: g_game.forceLogout(); break;
        case Safe: g_game.safeLogout(); break;
        case Ping: g_game.ping(); break;
        case NewPing: g_game.newPing(); break;
        case PingBack: g_game.processPingBack(); break;
        // Answers the newest ping or one up to three ids older. The subtraction is unsigned: with
        // no ping sent yet, 0 - 3 wraps to 4294967293, one more stray answer to withstand.
        case NewPingBack: g_game.processNewPingBack(lastPingId - std::uniform_int_distribution<uint32_t>(0, 3)(random)); break;
        case Stability: g_game.setConnectionStabilityOptimisation(chance(50)); break;
        case Connection:
            // Before the first log-in there is no recorder to change.
            if (!protocols.made.empty()) {
                ProtocolRecorder& protocol = protocols.last();
                protocol.connected = !protocol.connected;
                protocol.idleMillis = std::uniform_int_distribution<int64_t>(0, 8000)(random);
            }
            break;
        case Wait: wait(std::uniform_int_distribution<int64_t>(1, 1500)(random)); break;
        default: break;
        }

        const bool online = g_game.isOnline();
        const SessionProtocolPtr& current = g_game.getProtocol();
        if (online) {
            ASSERT_NE(current, nullptr) << "online without a protocol";
            ASSERT_NE(g_game.getLocalPlayer(), nullptr) << "online without a player";
        }
        // The three states exclude each other: online, logging in (a protocol but not online), and
        // neither.
        ASSERT_EQ(g_game.isLogging(), !online && current != nullptr);
        // Each protocol that left the session was disconnected once; the
        // one in use never.
        for (const auto& protocol : protocols.made) {
            const size_t disconnects = protocol->callsStartingWith("disconnect").size();
            ASSERT_EQ(disconnects, protocol == current ? 0U : 1U);
        }
        // Taking the list empties it, so each step sees only its own callbacks. The qualifier is
        // needed because the new variable already hides the method's name in its own initializer.
        std::vector<std::string> heard = GameTest::heard();
        const auto count = [&heard](std::string_view word) {
            return std::count_if(heard.begin(), heard.end(), [word](const std::string& line) { return line.starts_with(word); });
        };
        // Counts are exact: a step that leaves the online state as it was must report neither
        // callback, so ending and restarting within one operation would fail too.
        ASSERT_EQ(count("onGameStart"), !wasOnline && online ? 1 : 0);
        ASSERT_EQ(count("onGameEnd"), wasOnline && !online ? 1 : 0);
        if (operation == Wait && !wasOnline) {
            // Time passing between sessions runs nothing of theirs.
            ASSERT_EQ(keepAliveCalls(), keepAliveBefore);
            ASSERT_THAT(heard, testing::IsEmpty());
        }
        // Only the newest few protocols matter; the others have ended.
        if (protocols.made.size() > 8)
            protocols.made.erase(protocols.made.begin(), protocols.made.end() - 4);
    }
}

} // namespace
