// A Lua Protocol connected to the host "proxy", end to end: through g_proxy
// and the fake relays, which relay to the test game server, in both
// framings, behind one relay and then behind two with one dropped midway.

#include "../scopedclientversion.h"

#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/proxy/proxy.h>
#include <framework/net/proxy/proxymanager.h>
#include <framework/net/worldname.h>

#include <support/fakerelay.h>
#include <support/gamepeer.h>
#include <support/luafixture.h>
#include <support/pollnetwork.h>
#include <support/relayhub.h>

#include <algorithm>
#include <thread>

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// Unlike a script on a direct connection, the callbacks here never call recv(), yet the tests
// expect several messages in a row: through the relays they arrive unasked. onError keeps only the
// number, and say() lets a test choose when to send.
constexpr std::string_view kScript = R"(
events = {}
local function note(text) events[#events + 1] = text end
function shownEvents() return table.concat(events, '|') end

function start(port, switches)
  protocol = Protocol.create()
  protocol:setXteaKey(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10)
  if switches.xtea then protocol:enableXteaEncryption() end
  function protocol:onConnect() note('connect') end
  function protocol:onRecv(message) note('recv ' .. message:getString()) end
  function protocol:onError(text, value) note('error ' .. value) end
  protocol:connect('proxy', port)
end

function say(text)
  local message = OutputMessage.create()
  message:addString(text)
  protocol:send(message)
end
)";

std::string framedString(std::string_view text)
{
    // Length low byte first, high byte zero, then the text, for texts up to 255 bytes: "one"
    // becomes 3, 0 and its three letters.
    return std::string{static_cast<char>(text.size()), '\0'} + std::string(text);
}

// Whether the relay has had an open frame on a connection after the given one.
bool opensSince(const FakeRelay& relay, int connection)
{
    const FakeRelay::Frames frames = relay.frames();
    // Session 0 is left out because pings travel under it with packet 0 as well; in a real session
    // packet 0 is the open and the data counts from 1. Connections count from 1, so passing 0
    // accepts an open on whichever came first.
    return std::any_of(frames.begin(), frames.end(),
        [&](const RelayPeerFrame& frame) { return frame.session != 0 && frame.packet == 0 && frame.connection > connection; });
}

// Lua's 'proxy' host goes through the global g_proxy, so the fixture sets up and takes down that
// shared object instead of one of its own.
class ProxiedProtocolScriptTest : public LuaFixture
{
protected:
    ProxiedProtocolScriptTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        // Short limits let a dropped relay be noticed and rejoined within a test; fields not set
        // here keep their defaults.
        ProxyTimings timings;
        timings.checkInterval = 20ms;
        timings.connectLimit = 400ms;
        timings.pongLimit = 300ms;
        timings.sessionCheckInterval = 10ms;
        timings.terminateGrace = 100ms;
        g_proxy.setTimings(timings);
        g_proxy.init();
        run(std::string(kScript));
        setWorldNameSource([] { return "Morvane"s; });
    }

    void TearDown() override
    {
        g_proxy.terminate();
        // g_proxy outlives the fixture, so the short timings must not stay for later tests.
        g_proxy.setTimings({});
        g_lua.collectGarbage();
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        setWorldNameSource({});
        LuaFixture::TearDown();
    }

    static std::string events() { return text("shownEvents()"); }
    static bool pollUntilEvents(const std::string& expected)
    {
        return pollNetworkUntil([&] { return events() == expected; });
    }

    static void list(const FakeRelay& relay)
    {
        run("g_proxy.addProxy('127.0.0.1', " + std::to_string(relay.port()) + ", 0)");
        const auto proxy = g_proxy.findProxy("127.0.0.1", relay.port());
        // A game connection started next should find this relay ready. The assertion needs a void
        // function and on failure leaves only this helper.
        ASSERT_TRUE(pollNetworkUntil([&] { return proxy->isReady(); }));
    }

    ScopedClientVersion m_version{0};
};

TEST_F(ProxiedProtocolScriptTest, ExchangesMessagesInBothFramingsThroughARelay)
{
    struct Case
    {
        const char* name;
        uint16_t version;
        const char* switches;
        GameFraming framing;
        GamePeer::WorldNameLine worldNameLine;
    };
    const Case cases[] = {
        {"old, bare", kOldVersion, "{}", {}, GamePeer::WorldNameLine::Absent},
        {"new, xtea", kNewVersion, "{xtea = true}",
            {.generation = GameFraming::Generation::New,
                .sequenced = true,
                .xtea = true,
                .key = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}},
            GamePeer::WorldNameLine::Expected},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        m_version.set(row.version);
        GamePeer peer(row.framing, row.worldNameLine);
        // The server's size field counts blocks in the new generation and bytes in the old, and
        // the hub must be told which to follow its stream.
        const auto hub = std::make_shared<RelayHub>(
            row.framing.generation == GameFraming::Generation::New ? RelayHub::ServerSizes::Blocks : RelayHub::ServerSizes::Bytes);
        FakeRelay relay;
        relay.relayTo(hub);
        list(relay);

        // The host 'proxy' selects the relays; the port is still the game server's.
        run("events = {} start(" + std::to_string(peer.port()) + ", " + row.switches + ")");
        // Connected at once, before any byte went anywhere.
        EXPECT_EQ(events(), "connect");
        EXPECT_EQ(text("protocol:isConnected()"), "true");
        run("say('hello')");
        ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 1; }));
        EXPECT_EQ(peer.takeMessages(), std::vector<std::string>{framedString("hello")});
        if (row.worldNameLine == GamePeer::WorldNameLine::Expected) {
            EXPECT_EQ(peer.worldName(), "Morvane");
        }
        peer.send(framedString("welcome"));
        ASSERT_TRUE(pollUntilEvents("connect|recv welcome")) << events();
        EXPECT_TRUE(peer.problems().empty()) << peer.problems().front();

        // Clearing the relays ends the game connection with end of stream, once.
        run("g_proxy.clear()");
        ASSERT_TRUE(pollUntilEvents("connect|recv welcome|error 2")) << events();
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        EXPECT_EQ(events(), "connect|recv welcome|error 2");
        EXPECT_EQ(text("protocol:isConnected()"), "false");
    }
}

TEST_F(ProxiedProtocolScriptTest, GoesOnThroughTheOtherRelayWhenOneDrops)
{
    m_version.set(kOldVersion);
    GamePeer peer(GameFraming{});
    // Both relays share this hub, where the copies of a message that came by two ways meet and are
    // cut down to one.
    const auto hub = std::make_shared<RelayHub>();
    FakeRelay first;
    FakeRelay second;
    first.relayTo(hub);
    second.relayTo(hub);
    // Nothing is acknowledged: a relay that joins again gets every message again.
    hub->withholdAcknowledgements(true);
    list(first);
    list(second);

    run("start(" + std::to_string(peer.port()) + ", {})");
    // Both carry it before anything is said.
    ASSERT_TRUE(pollNetworkUntil([&] { return opensSince(first, 0) && opensSince(second, 0); }));
    // opensSince() shows only that the relays received the opens; the pause leaves time for these
    // to be acted on.
    std::this_thread::sleep_for(50ms);
    run("say('one')");
    ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 1; }));
    peer.send(framedString("first reply"));
    ASSERT_TRUE(pollUntilEvents("connect|recv first reply")) << events();

    // Taken before the drop, so that the wait below needs a new connection: with 1 before, it
    // waits for 2.
    const int connectionsBeforeDrop = first.connectionCount();
    first.dropConnection();
    ASSERT_TRUE(first.waitForConnections(connectionsBeforeDrop + 1));
    run("say('two')");
    // Packet 1 is 'one', which the server already has. It must still turn up on the new
    // connection, since the withheld acknowledgements keep it waiting in the client.
    ASSERT_TRUE(first.waitFor([&](const FakeRelay::Frames& frames) {
        return std::any_of(frames.begin(), frames.end(),
            [&](const RelayPeerFrame& frame) { return frame.connection > connectionsBeforeDrop && frame.packet == 1; });
    })) << "the relay that came back gets what is unacknowledged";
    peer.send(framedString("second reply"));
    ASSERT_TRUE(pollUntilEvents("connect|recv first reply|recv second reply")) << events();
    ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 2; }));
    // Each message once, though two relays carried them.
    std::this_thread::sleep_for(50ms);
    // Lets a late copy of a reply reach the script before the lists are compared.
    Connection::poll();
    EXPECT_EQ(peer.takeMessages(), (std::vector<std::string>{framedString("one"), framedString("two")}));
    EXPECT_EQ(events(), "connect|recv first reply|recv second reply");
    // The data packets' own numbers: the open, packet 0, is not listed, and a copy passed on twice
    // would make a third entry.
    EXPECT_EQ(hub->forwarded(), (std::vector<uint32_t>{1, 2}));
}

} // namespace
