// The scripts' own messages: ProtocolGame.sendExtendedOpcode as the server
// reads it, after the login, through the game connection's framing. Each
// case ends with a ping (one byte) sent from C++, so that "nothing arrived"
// is known once the ping has.

#include "clientmessagetest.h"
#include "protocolgametest.h"

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using ScriptExtendedOpcodesTest = ProtocolGameTest;

// The largest buffer one message holds, and the hex of the message that
// carries it as opcode 1.
constexpr size_t kLargestBuffer = 65508;
// Builds the expected text in the spacing hexOf gives: 32, the opcode 01, the length with its low
// byte first (65508 is 0xFFE4, so E4 FF), then one 78, the letter x, for each byte of the buffer.
// The scripts make the same buffer with string.rep.
std::string largestMessageHex()
{
    std::string hex = "32 01 E4 FF";
    for (size_t i = 0; i < kLargestBuffer; ++i)
        hex += " 78";
    return hex;
}

// One byte of the opcode goes out, the low one: 300 is 0x012C and arrives as 2C. An empty buffer
// still sends its length, 00 00.
TEST_F(ScriptExtendedOpcodesTest, theServerReadsWhatAScriptSendsOnceItSwitchedThemOn)
{
    const struct
    {
        const char* name;
        const char* profile;
        bool switchedOn;
        std::string script;
        // What the server reads between the login and the ping; empty where the call sends
        // nothing.
        std::vector<std::string> messages;
        // A part of the log text the call must leave, or null where the log must stay empty. A
        // call before the switch is dropped silently, a buffer that is too long is refused with an
        // error.
        const char* logged;
    } rows[] = {
        {"before the switch", "1098", false, "g_game.getProtocolGame():sendExtendedOpcode(1, 'abc')", {}, nullptr},
        {"after the switch", "1098", true, "g_game.getProtocolGame():sendExtendedOpcode(1, 'abc')", {"32 01 03 00 61 62 63"}, nullptr},
        {"a zero byte inside", "1098", true, "g_game.getProtocolGame():sendExtendedOpcode(1, 'a\\0b')", {"32 01 03 00 61 00 62"}, nullptr},
        {"an opcode past a byte", "1098", true, "g_game.getProtocolGame():sendExtendedOpcode(300, '')", {"32 2C 00 00"}, nullptr},
        {"the largest buffer, XTEA framing", "1098", true,
            fmt::format("g_game.getProtocolGame():sendExtendedOpcode(1, string.rep('x', {}))", kLargestBuffer), {largestMessageHex()},
            nullptr},
        {"the largest buffer, padded framing", "latest", true,
            fmt::format("g_game.getProtocolGame():sendExtendedOpcode(1, string.rep('x', {}))", kLargestBuffer), {largestMessageHex()},
            nullptr},
        {"a buffer one byte longer", "latest", true,
            fmt::format("g_game.getProtocolGame():sendExtendedOpcode(1, string.rep('x', {}))", kLargestBuffer + 1), {},
            "ProtocolGame::sendExtendedOpcode"},
        {"a buffer longer than its length field", "1098", true, "g_game.getProtocolGame():sendExtendedOpcode(1, string.rep('x', 70000))",
            {}, "ProtocolGame::sendExtendedOpcode"},
        {"a nil self", "1098", true, "ProtocolGame.sendExtendedOpcode(nil, 1, 'abc')", {}, "member function call skipped"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const GameProfile profile = GameProfiles::named(row.profile);
        GamePeerScript script = opening(profile).expectLogin(decoderFor(profile));
        // The server's 0x32 with opcode 0 and an empty text is the switch that the wait below
        // looks for.
        if (row.switchedOn)
            script.send(ServerMessageWriter(profile).u8(0x32).u8(0).string("").takeFirstMessage());
        connect(profile, std::move(script));
        ASSERT_TRUE(waitForScript());
        // The peer may be done before the client has read the switch; without this wait the
        // script's call could still be dropped.
        if (row.switchedOn) {
            ASSERT_TRUE(pollNetworkUntil([&] { return m_protocol->isExtendedOpcodesEnabled(); }));
        }
        // Takes the login off the peer's list, so that the count below starts at zero.
        m_peer->takeMessages();
        EXPECT_EQ(text("tostring(g_game.getProtocolGame() == g_game.getProtocolGame())"), "true") << "one object for the session";

        const LogCapture log;
        run(row.script);
        m_protocol->sendPing();
        ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() == row.messages.size() + 1; }));

        std::vector<std::string> read;
        for (const std::string& message : m_peer->takeMessages())
            read.push_back(ClientMessageTest::hexOf({message}));
        // One byte is two hex digits. A message sent against the row's expectation would come
        // ahead of the ping and could end the wait at a count of one; this check then finds a
        // longer message in the ping's place.
        EXPECT_EQ(read.back().size(), 2u) << "the ping comes last";
        read.pop_back();
        EXPECT_EQ(read, row.messages);
        EXPECT_TRUE(m_protocol->isConnected()) << "a refused message leaves the connection up";
        if (row.logged)
            EXPECT_TRUE(log.saw(row.logged)) << log.text();
        else
            EXPECT_EQ(log.text(), "");
        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        endConnection();
    }
}

TEST_F(ScriptExtendedOpcodesTest, aProtocolAScriptMadeHasNoConnectionAndSendsNothing)
{
    const LogCapture log;
    // The object is kept in a Lua global, so that the later calls of text can ask for its state.
    run("made = ProtocolGame.create(1, 'ignored')\n"
        "made:sendExtendedOpcode(1, 'abc')");
    EXPECT_EQ(text("ProtocolGame.__name"), "ProtocolGame");
    EXPECT_EQ(text("ProtocolGame.__baseName"), "Protocol");
    EXPECT_EQ(text("tostring(made:isConnected())"), "false");
    EXPECT_EQ(text("tostring(g_game.getProtocolGame())"), "nil") << "no session, no protocol";
    EXPECT_EQ(log.text(), "");
}

}
