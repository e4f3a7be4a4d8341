// What the protocol reads of received messages before the dispatcher: the
// first message's lead byte or size word, fed by hand.

#include "protocolgametest.h"

#include <framework/lua/luabinder.h>
#include <support/logcapture.h>
#include <support/receivingprotocolgame.h>
#include <support/unusedport.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

// The session's protocol, fed by hand: the session logs in to a port where
// nothing listens, and the test never polls the attempt.
class ProtocolGameReceiveTest : public ProtocolGameTest
{
protected:
    std::shared_ptr<ReceivingProtocolGame> logInFedByHand()
    {
        // The dispatcher offers each message to the object's script field.
        g_lua.registerClass<ReceivingProtocolGame, ProtocolGame>();
        const auto protocol = std::make_shared<ReceivingProtocolGame>();
        g_game.setProtocolFactory([protocol] { return protocol; });
        g_game.loginWorld("123456", "secret", kWorldName, "127.0.0.1", unusedLoopbackPort(), "Aldric", "", "", "");
        g_game.setProtocolFactory([] { return ProtocolGame::create(); });
        return protocol;
    }
};

// Seven bytes, so that the new framing pads them with nothing.
constexpr std::string_view kContent("\x0C\x01\x02\x03\x04\x05\x06", 7);

std::string unhandledLine(uint16_t version)
{
    return fmt::format(
        "WARNING: [{}] Unhandled opcode 0x0C (12) with 6 unread bytes; previous opcode: 0x-1 (-1); next bytes: 01 02 03 04 05 06 ",
        version);
}

struct FirstMessageCase
{
    const char* name;
    const char* profile;
    // The size word to write in place of the right one.
    std::optional<uint16_t> sizeWord;
    // Less of the message arrives.
    size_t cut = 0;
    bool refused = false;
};

TEST_F(ProtocolGameReceiveTest, theFirstMessageLeadsWithItsOwnByteOrSizeWord)
{
    const FirstMessageCase rows[] = {
        {"old: nothing before the content", "old"},
        {"1098: its size word", "1098"},
        {"1098: a size word one too large", "1098", 8, 0, true},
        {"1098: a size word one too small", "1098", 6, 0, true},
        {"1098: a message shorter than its word", "1098", std::nullopt, 8, true},
        {"1281: its size word, after the world-name line", "1281"},
        {"1412: the frame's padding count, whatever feature 61 says", "1412"},
        {"latest: the frame's padding count", "latest"},
    };
    for (const FirstMessageCase& row : rows) {
        SCOPED_TRACE(row.name);
        const GameProfile& profile = GameProfiles::named(row.profile);
        const ScopedGameProfile speaking(profile);
        GameFrameCodec server(profile.framing());
        std::string first = server.encodeAsHandedOn(ServerMessageWriter(profile).raw(kContent).takeFirstMessage(row.sizeWord));
        first.resize(first.size() - row.cut);
        const std::shared_ptr<ReceivingProtocolGame> protocol = logInFedByHand();

        const LogCapture log;
        protocol->receive(first);
        EXPECT_EQ(protocol->getReceivedPacketsCount(), 1U);
        EXPECT_EQ(protocol->getReceivedPacketsSize(), first.size());
        if (row.refused) {
            EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: invalid message size"});
            EXPECT_EQ(connectionErrors(), "received data could not be handled (1)\n");
            EXPECT_FALSE(g_game.getProtocol()) << "the session ended";
            endConnection();
            continue;
        }
        // Later messages are read whole.
        protocol->receive(kContent);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{unhandledLine(profile.clientVersion), unhandledLine(profile.clientVersion)}));
        EXPECT_EQ(connectionErrors(), "");
        EXPECT_TRUE(g_game.getProtocol());
        endConnection();
    }
}

} // namespace
