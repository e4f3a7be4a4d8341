// Protocols driven by a script of the test work directory, against the test
// game server, as a module would drive them: callbacks, framing in both
// generations, errors and reconnecting.

#include "scopedclientversion.h"

#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/worldname.h>
#include <support/gamepeer.h>
#include <support/logcapture.h>
#include <support/luafixture.h>
#include <support/pollnetwork.h>
#include <support/unusedport.h>
#include <support/vfsfixture.h>

#include <optional>
#include <string>

namespace {

using namespace std::string_literals;


// Every callback notes itself in `events`, one text each; a message
// received is read as a string, and the protocol reads on.
constexpr std::string_view kProtocolScript = R"(
events = {}
local function note(text) events[#events + 1] = text end

function shownEvents() return table.concat(events, '|') end

function start(port, switches)
  protocol = Protocol.create()
  protocol:setXteaKey(0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10)
  if switches.xtea then protocol:enableXteaEncryption() end
  if switches.checksum then protocol:enableChecksum() end
  if switches.sequenced then protocol:enabledSequencedPackets() end
  function protocol:onConnect()
    note('connect')
    local message = OutputMessage.create()
    message:addString('hello')
    self:send(message)
    self:recv()
  end
  function protocol:onRecv(message)
    note('recv ' .. message:getString())
    self:recv()
  end
  function protocol:onError(text, value)
    note('error ' .. text .. ' ' .. value)
  end
  protocol:connect('127.0.0.1', port)
end
)";

// The bytes of a string as OutputMessage.addString writes them.
std::string framedString(std::string_view text)
{
    // Braces choose the list constructor, so this is two characters; parentheses would mean a
    // count and a fill character. The length goes low byte first with the high byte fixed at zero,
    // so it holds for texts up to 255 bytes: "hello" becomes 5, 0 and its five letters.
    return std::string{static_cast<char>(text.size()), '\0'} + std::string(text);
}

// The tests drive the client and the callbacks from their own thread by polling, and judge the
// outcome by the Lua table `events` joined into one text. That text shows both the order and the
// number of callbacks.
class ProtocolScriptTest : public LuaFixture, public VfsFixture
{
protected:
    ProtocolScriptTest() : LuaFixture(LuaApi::Framework) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        writeReal("work/protocol.lua", kProtocolScript);
        ASSERT_TRUE(g_lua.safeRunScript("/protocol.lua"));
        setWorldNameSource([] { return "Morvane"s; });
    }

    void TearDown() override
    {
        // Disconnecting comes before the global is cleared, since afterwards the script has no way
        // to reach the protocol. Tests that never call start() leave it nil.
        run("if protocol then protocol:disconnect() end protocol = nil");
        g_lua.collectGarbage();
        // These passes run handlers left by the disconnect and the collection while the Lua state
        // they may call into is still up.
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        setWorldNameSource({});
        LuaFixture::TearDown();
    }

    static std::string events() { return text("shownEvents()"); }

    bool pollUntilEvents(const std::string& expected)
    {
        // The whole text must match, so a callback too many or out of order before the match lets
        // the wait run out. One that comes later goes unseen here, so a test that counts callbacks
        // compares again afterwards.
        return pollNetworkUntil([&] { return events() == expected; });
    }

    ScopedClientVersion m_version{0};
};

struct ScriptExchangeCase
{
    const char* name;
    uint16_t version;
    const char* switches;
    GameFraming framing;
    GamePeer::WorldNameLine worldNameLine;
};

TEST_F(ProtocolScriptTest, exchangesMessagesInBothFramingsWithEachCallbackOnce)
{
    // The 1199 and 1200 rows stand on either side of a boundary: both pass no switches, yet the
    // 1200 server expects the line and numbered messages, so the version alone turns these on. The
    // keys repeat the four words that start() sets.
    const ScriptExchangeCase rows[] = {
        {"old, bare", kOldVersion, "{}", {}, GamePeer::WorldNameLine::Absent},
        {"1199 sends no line and numbers nothing", 1199, "{}", {}, GamePeer::WorldNameLine::Absent},
        {"1200 sends the line, then numbers", 1200, "{}", {.sequenced = true}, GamePeer::WorldNameLine::Expected},
        {"old, checksum and xtea", kOldVersion, "{checksum = true, xtea = true}",
            {.checksum = true, .xtea = true, .key = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}}, GamePeer::WorldNameLine::Absent},
        // From 1200 the world-name line comes first, then numbered messages.
        {"new, xtea", kNewVersion, "{xtea = true}",
            {.generation = GameFraming::Generation::New,
                .sequenced = true,
                .xtea = true,
                .key = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}},
            GamePeer::WorldNameLine::Expected},
    };
    for (const ScriptExchangeCase& row : rows) {
        SCOPED_TRACE(row.name);
        m_version.set(row.version);
        GamePeer peer(row.framing, row.worldNameLine);
        run("events = {} start(" + std::to_string(peer.port()) + ", " + row.switches + ")");
        ASSERT_TRUE(pollNetworkUntil([&] { return peer.messageCount() == 1; }));
        EXPECT_EQ(peer.takeMessages(), std::vector<std::string>{framedString("hello")});
        if (row.worldNameLine == GamePeer::WorldNameLine::Expected) {
            EXPECT_EQ(peer.worldName(), "Morvane");
        }

        peer.send(framedString("welcome"));
        // Sent without waiting in between: the second reaches the script only because onRecv calls
        // recv() again.
        peer.send(framedString("again"));
        ASSERT_TRUE(pollUntilEvents("connect|recv welcome|recv again")) << events();
        EXPECT_TRUE(peer.problems().empty()) << peer.problems().front();
        EXPECT_EQ(text("protocol:isConnected()"), "true");
        run("protocol:disconnect()");
        EXPECT_EQ(text("protocol:isConnected()"), "false");
        EXPECT_TRUE(pollNetworkUntil([&] { return peer.clientClosed(); }));
        // A disconnect asked for by the script raises no onError, so the text is unchanged.
        EXPECT_EQ(events(), "connect|recv welcome|recv again");
    }
}

TEST_F(ProtocolScriptTest, aClosedPortGivesTheSystemTextOnce)
{
    m_version.set(kOldVersion);
    run("start(" + std::to_string(unusedLoopbackPort()) + ", {})");
    ASSERT_TRUE(pollNetworkUntil([&] { return events() != ""; }));
    for (int pass = 0; pass < 10; ++pass)
        Connection::poll();
    // Text and number are those Linux gives for ECONNREFUSED. A repeated callback would add a
    // second entry after a bar.
    EXPECT_EQ(events(), "error Connection refused 111");
    EXPECT_EQ(text("protocol:isConnected()"), "false");
    EXPECT_EQ(text("protocol:isConnecting()"), "false");
}

TEST_F(ProtocolScriptTest, connectingAgainAfterADisconnectRaisesOnConnectAgain)
{
    m_version.set(kNewVersion);
    const GameFraming framing{.generation = GameFraming::Generation::New,
        .sequenced = true,
        .xtea = true,
        .key = {0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10}};
    GamePeer peer(framing, GamePeer::WorldNameLine::Expected);
    const std::string port = std::to_string(peer.port());
    run("start(" + port + ", {xtea = true})");
    ASSERT_TRUE(pollUntilEvents("connect"));
    run("protocol:disconnect()");
    ASSERT_TRUE(pollNetworkUntil([&] { return peer.clientClosed(); }));

    // Same Lua object, so the key, the switch and the callbacks from start() serve again.
    run("protocol:connect('127.0.0.1', " + port + ")");
    ASSERT_TRUE(pollUntilEvents("connect|connect")) << events();
    ASSERT_TRUE(pollNetworkUntil([&] { return peer.clientCount() == 2 && peer.messageCount() == 2; }));
    // The second connection greets again, and the numbering carries on.
    EXPECT_EQ(peer.worldName(), "Morvane");
    EXPECT_TRUE(peer.problems().empty()) << peer.problems().front();
    peer.send(framedString("back"));
    EXPECT_TRUE(pollUntilEvents("connect|connect|recv back")) << events();
}

TEST_F(ProtocolScriptTest, aBrokenFrameReachesTheScriptOnceAndCloses)
{
    m_version.set(kOldVersion);
    GamePeer peer(GameFraming{.checksum = true});
    run("start(" + std::to_string(peer.port()) + ", {checksum = true})");
    ASSERT_TRUE(pollUntilEvents("connect"));
    const LogCapture log;
    peer.send(framedString("fine"));
    // The good frame before it shows that the checksum setup agrees on both sides, so the error
    // belongs to this frame alone.
    peer.send(framedString("broken"), PeerCompression::None, FrameFault::BadChecksum);
    // Nothing in the test disconnects, so the closing seen by the server is the client's own
    // reaction.
    ASSERT_TRUE(pollNetworkUntil([&] { return peer.clientClosed(); }));
    // The script learns only a general text and the value 1; the checksum as the cause goes to the
    // log.
    EXPECT_EQ(events(), "connect|recv fine|error received data could not be handled 1");
    EXPECT_TRUE(log.saw("got a network message with invalid checksum")) << log.text();
}

TEST_F(ProtocolScriptTest, keyAccessorsAndTheSequencedSwitchName)
{
    // The key words are unsigned 32-bit numbers, so -1 comes back as 2^32 - 1. The function called
    // on the spot turns several statements into the one expression that text() takes.
    EXPECT_EQ(text("(function() local p = Protocol.create(1, 2) p:setXteaKey(1, 2, 3, -1) return table.concat(p:getXteaKey(), ',') end)()"),
        "1,2,3,4294967295");
    // Scripts must use the name with the d; the other spelling is looked up to prove it is absent.
    EXPECT_EQ(text("type(Protocol.enabledSequencedPackets) .. ' ' .. type(Protocol.enableSequencedPackets)"), "function nil");
    EXPECT_EQ(text("(function() local p = Protocol.create() p:generateXteaKey() return #p:getXteaKey() end)()"), "4");
}

}
