// The script-visible server: a script listens, accepts a protocol of the
// same process, talks to it, and closes while an accept is pending.

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/pollnetwork.h>
#include <support/unusedport.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The server answers each string message with its text reversed; every
// callback notes itself in `events`.
constexpr std::string_view kServerScript = R"(
events = {}
local function note(text) events[#events + 1] = text end
function shownEvents() return table.concat(events, '|') end

function listen(port, address)
  server = Server.create(port, address)
  if not server then return end
  function server:onAccept(connection, text, value)
    note('accept ' .. text .. ' ' .. value)
    if value ~= 0 then return end
    answerer = Protocol.create()
    answerer:setConnection(connection)
    function answerer:onRecv(message)
      local reply = OutputMessage.create()
      reply:addString(message:getString():reverse())
      self:send(reply)
      self:recv()
    end
    function answerer:onError(text, value) note('answerer error ' .. value) end
    answerer:recv()
    self:acceptNext()
  end
  server:acceptNext()
end

function call(port, text)
  client = Protocol.create()
  function client:onConnect()
    local message = OutputMessage.create()
    message:addString(text)
    self:send(message)
    self:recv()
  end
  function client:onRecv(message) note('reply ' .. message:getString()) end
  client:connect('127.0.0.1', port)
end
)";

// Runs server and client as Lua scripts in one process, with the test polling the network so that
// their callbacks run. listen() starts a server whose answerer sends each string back reversed,
// and call() connects a client that sends one; both note what happens in the global events, which
// the tests compare as one joined string. After a successful accept the script asks for the next
// at once, so an open server has an accept pending, and closing it reports that accept as aborted.
// The flood test uses a server script of its own.
class ServerTest : public LuaFixture
{
protected:
    ServerTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        run(std::string(kServerScript));
    }

    // The order matters: first the scripts close their ends and drop their references, then a
    // collection frees the objects, then the polls run the callbacks that the closing left behind,
    // while Lua is still there to take them.
    void TearDown() override
    {
        run("if server and server:isOpen() then server:close() end "
            "if client then client:disconnect() end if answerer then answerer:disconnect() end "
            "server, client, answerer = nil, nil, nil");
        g_lua.collectGarbage();
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        LuaFixture::TearDown();
    }

    static std::string events() { return text("shownEvents()"); }
};

// Connects to the port and closes at once: the connection waits in the
// listener's backlog all the same.
void connectAndClose(uint16_t port)
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    // A failed assertion leaves this function but not the test that called it.
    ASSERT_GE(socket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The system completes the connection on its own, so this returns although the script has not
    // accepted yet. It is an EXPECT so that the socket is closed below even when connecting
    // failed.
    EXPECT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(socket);
}

TEST_F(ServerTest, acceptsAProtocolTalksAndReportsTheAbortedAcceptOnce)
{
    const std::string port = std::to_string(unusedLoopbackPort());
    // The script's globals carry the state from one run() to the next: server here, client after
    // call(), and answerer once the accept has succeeded.
    run("listen(" + port + ")");
    EXPECT_EQ(text("server:isOpen()"), "true");
    run("call(" + port + ", 'ping')");
    // The accept is noted before the reply, because the answerer exists only once onAccept has
    // run. The reply is "ping" turned round by the server script.
    ASSERT_TRUE(pollNetworkUntil([] { return events() == "accept Success 0|reply gnip"; })) << events();
    EXPECT_EQ(text("iptostring(answerer:getConnection():getIp())"), "127.0.0.1");

    // The second accept is pending.
    run("server:close()");
    EXPECT_EQ(text("server:isOpen()"), "false");
    ASSERT_TRUE(pollNetworkUntil([] { return events().ends_with("|accept the operation was aborted 995"); })) << events();
    // Further polls give a second report the chance to appear; the exact comparison below would
    // then fail. The script itself asks for no further accept after a nonzero value.
    for (int pass = 0; pass < 10; ++pass)
        Connection::poll();
    EXPECT_EQ(events(), "accept Success 0|reply gnip|accept the operation was aborted 995");
}

TEST_F(ServerTest, onPortZeroTheSystemChoosesAFreePortThatTheServerTells)
{
    run("listen(0)");
    const std::string port = text("server:getPort()");
    // An ASSERT, because the call below needs the real port to reach the server.
    ASSERT_NE(port, "0");
    run("call(" + port + ", 'free')");
    ASSERT_TRUE(pollNetworkUntil([] { return events() == "accept Success 0|reply eerf"; })) << events();
    run("server:close()");
    // Once closed, the server no longer tells the port it had.
    EXPECT_EQ(text("server:getPort()"), "0");
}

TEST_F(ServerTest, theFailureOfAnAcceptedConnectionReachesItsProtocol)
{
    const std::string port = std::to_string(unusedLoopbackPort());
    run("listen(" + port + ")");
    run("call(" + port + ", 'ping')");
    ASSERT_TRUE(pollNetworkUntil([] { return events() == "accept Success 0|reply gnip"; })) << events();
    // The answerer went back to recv() after its reply, so it has a read waiting that the closing
    // of the other end completes with an error.
    run("client:disconnect()");
    // The far end's close is an end of stream.
    ASSERT_TRUE(pollNetworkUntil([] { return events().ends_with("|answerer error 2"); })) << events();
    EXPECT_EQ(text("answerer:isConnected()"), "false");
}

TEST_F(ServerTest, aPortInUseFailsCleanly)
{
    const std::string port = std::to_string(unusedLoopbackPort());
    run("listen(" + port + ")");
    // Starts after the first server is up, so the one line expected below belongs to the second
    // attempt.
    const LogCapture log;
    EXPECT_EQ(text("Server.create(" + port + ")"), "nil");
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: Failed to initialize server: bind: Address already in use"});
    EXPECT_EQ(text("server:isOpen()"), "true");
}

TEST_F(ServerTest, listensOnLoopbackUnlessToldOtherwise)
{
    // 127.0.0.2 is loopback too: only a server bound to every address holds its port.
    const std::string port = std::to_string(unusedLoopbackPort());
    run("listen(" + port + ")");
    EXPECT_EQ(text("type(Server.create(" + port + ", '127.0.0.2'))"), "userdata");
    // No variable holds the second server, so a collection lets it go.
    run("collectgarbage()");

    const std::string otherPort = std::to_string(unusedLoopbackPort());
    run("everywhere = Server.create(" + otherPort + ", '0.0.0.0')");
    const LogCapture log;
    EXPECT_EQ(text("Server.create(" + otherPort + ", '127.0.0.2')"), "nil");
    EXPECT_TRUE(log.saw("Address already in use")) << log.text();
    // TearDown knows server, client and answerer but not this global, so the test closes it
    // itself.
    run("everywhere:close() everywhere = nil");
}

TEST_F(ServerTest, listensOnTheAddressAScriptNames)
{
    const LogCapture log;
    // A port out of range and an address that cannot be read both give nil and one log line each,
    // rather than a Lua error.
    EXPECT_EQ(text("Server.create(-1)"), "nil");
    EXPECT_EQ(text("Server.create(0, 'not an address')"), "nil");
    EXPECT_EQ(log.lines().size(), 2U) << log.text();
    EXPECT_TRUE(log.saw("ERROR: Failed to initialize server: ")) << log.text();

    const std::string port = std::to_string(unusedLoopbackPort());
    run("listen(" + port + ", '0.0.0.0')");
    run("call(" + port + ", 'abc')");
    EXPECT_TRUE(pollNetworkUntil([] { return events() == "accept Success 0|reply cba"; })) << events();
}

// A backlog of connections used to drain in one poll, each accept making
// the next one ready at once: the logic thread's timers waited seconds.
// Here every accept costs its script half a millisecond.
TEST_F(ServerTest, aFloodOfConnectionsDrainsOverSeveralPollsWhileTimersRunOnTime)
{
    constexpr int kConnections = 600;
    constexpr int64_t kTickInterval = 10;
    // The dispatcher outlives the test, so it is initialised once for the process, even when the
    // test is repeated.
    static std::once_flag dispatcherReady;
    std::call_once(dispatcherReady, [] { g_dispatcher.init(); });

    const uint16_t port = unusedLoopbackPort();
    run("accepted = 0\n"
        "flooded = Server.create(" +
        std::to_string(port) +
        ")\n"
        "function flooded:onAccept(connection, text, value)\n"
        "  if value ~= 0 then return end\n"
        "  accepted = accepted + 1\n"
        "  local start = os.clock() while os.clock() - start < 0.0005 do end\n"
        "  self:acceptNext()\n"
        "end\n"
        "flooded:acceptNext()\n");
    // Nothing polls during this loop, so the whole backlog is waiting when the first poll runs.
    for (int i = 0; i < kConnections; ++i)
        connectAndClose(port);

    g_clock.update();
    int64_t due = g_clock.millis() + kTickInterval;
    int64_t worstLateness = 0;
    int ticks = 0;
    ScheduledEventPtr pending;
    // Schedules itself again at each run and notes how late it came. It captures the locals of
    // this test by reference, itself included, so no tick may run after the test returns.
    std::function<void()> tick = [&] {
        worstLateness = std::max(worstLateness, g_clock.realMillis() - due);
        ++ticks;
        due = g_clock.millis() + kTickInterval;
        // Keeps hold of the newest event, the one that the cancel at the end has to stop.
        pending = g_dispatcher.scheduleEvent(tick, static_cast<int>(kTickInterval));
    };
    pending = g_dispatcher.scheduleEvent(tick, static_cast<int>(kTickInterval));

    int pollsThatAccepted = 0;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    // The deadline turns a drain that never finishes into a failed check instead of a hang.
    for (int accepted = 0; accepted < kConnections && std::chrono::steady_clock::now() < giveUp;) {
        // One turn of the logic thread: clock, timers, network. A long Connection::poll()
        // therefore delays the timers of the next turn, which is what the ticks measure.
        g_clock.update();
        g_dispatcher.poll();
        Connection::poll();
        const int now = std::stoi(text("accepted"));
        // Adds one for a poll in which the script's count rose, however many accepts it took.
        pollsThatAccepted += now > accepted;
        accepted = now;
    }
    EXPECT_EQ(text("accepted"), std::to_string(kConnections));
    // 600 accepts take 300 ms of script; a poll spends 4 ms on them.
    EXPECT_GT(pollsThatAccepted, 20);
    EXPECT_GT(ticks, 10);
    // Were the backlog drained in one poll, its 300 ms of script would make a 10 ms tick about 290
    // ms late, well past this bound of 104.
    EXPECT_LT(worstLateness, Connection::kPollBudget.count() + 100) << "ms late";

    // The pending tick refers to locals of this function and must be gone before they are.
    pending->cancel();
    run("flooded:close() flooded = nil");
}

}
