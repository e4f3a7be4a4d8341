// How a game connection ends: the server closing it, resetting it, or
// sending a first message whose size word is wrong.

#include "protocolgametest.h"

#include <support/logcapture.h>
#include <support/receivingprotocolgame.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using ProtocolGameErrorTest = ProtocolGameTest;

struct ConnectionEndCase
{
    const char* name;
    std::function<void(GamePeerScript&, ServerMessageWriter&)> end;
    // What scripts hear through g_game.onConnectionError.
    const char* reported;
    const char* logged;
};

TEST_F(ProtocolGameErrorTest, everyEndEndsTheSessionAndOnlyAnErrorReachesScripts)
{
    const ConnectionEndCase rows[] = {
        {"the server closes the connection", [](GamePeerScript& script, ServerMessageWriter&) { script.close(); }, "", nullptr},
        {"the server resets it", [](GamePeerScript& script, ServerMessageWriter&) { script.reset(); }, "Connection reset by peer (104)\n",
            nullptr},
        // The session would stay logged in with nothing arriving.
        {"a first message with a wrong size word",
            [](GamePeerScript& script, ServerMessageWriter& server) { script.send(server.raw("\x0C\x01").takeFirstMessage(3)); },
            "received data could not be handled (1)\n", "ERROR: invalid message size"},
    };
    const GameProfile& profile = GameProfiles::named("1098");
    for (const ConnectionEndCase& row : rows) {
        SCOPED_TRACE(row.name);
        ServerMessageWriter server(profile);
        GamePeerScript script = opening(profile).expectLogin(decoderFor(profile));
        row.end(script, server);
        const LogCapture log;
        connect(profile, std::move(script));
        ASSERT_TRUE(waitForScript());
        ASSERT_TRUE(pollNetworkUntil([&] { return !m_protocol->isConnected() && m_peer->clientClosed(); }));
        EXPECT_FALSE(g_game.getProtocol()) << "the session ended";
        EXPECT_EQ(connectionErrors(), row.reported);
        if (row.logged) {
            EXPECT_TRUE(log.saw(row.logged));
        }
        endConnection();
    }
}

// A protocol the session let go of, but that a script still holds, keeps
// reading: its failure ends no later session.
TEST_F(ProtocolGameErrorTest, aProtocolTheSessionLetGoOfEndsNoLaterSession)
{
    const GameProfile& profile = GameProfiles::named("1098");
    connect(profile, opening(profile).expectLogin(decoderFor(profile)));
    ASSERT_TRUE(waitForScript());
    const auto former = std::make_shared<ReceivingProtocolGame>();
    const LogCapture log;
    former->receive(ServerMessageWriter(profile).raw("\x0C\x01").takeFirstMessage(3));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"ERROR: invalid message size"});
    EXPECT_EQ(connectionErrors(), "");
    EXPECT_EQ(g_game.getProtocol().get(), static_cast<SessionProtocol*>(m_protocol.get()));
    EXPECT_TRUE(m_protocol->isConnected());
}

} // namespace
