#pragma once

// The game protocol against the scripted game peer on the loopback
// interface, polled as the logic thread polls: the session (g_game) logs in
// and makes its protocol through the factory the program installs. The
// client's Lua API is open (scripts hear of connection errors through
// g_game), the logic thread's dispatcher is drained by hand, the session has
// a file system of its own (its local player reads its typing icon), and an
// RSA key is made for the test program.

#include <client/game/game.h>
#include <client/protocol/protocolgame.h>
#include <framework/events/eventdispatcher.h>
#include <framework/net/connection.h>
#include <framework/net/crypt.h>
#include <support/gamelogindecoder.h>
#include <support/gamepeer.h>
#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/pollnetwork.h>
#include <support/servermessagewriter.h>
#include <support/testrsakey.h>
#include <support/vfsfixture.h>

#include <memory>
#include <mutex>
#include <optional>
#include <string>

class ProtocolGameTest : public LuaFixture, public VfsFixture
{
public:
    static constexpr std::string_view kWorldName = "Morvane";
    static constexpr uint32_t kChallengeTimestamp = 0x5F3E2D1C;
    static constexpr uint8_t kChallengeRandom = 0xA7;

    static SessionProtocol::Credentials credentialsFor(const GameProfile& profile)
    {
        return {.accountName = profile.has(Zmb::GameAccountNames) ? "wanderer" : "123456",
            .accountPassword = "correct horse",
            .authenticatorToken = "204719",
            .sessionKey = "session-7f3a",
            .characterName = "Aldric"};
    }

protected:
    ProtocolGameTest() : LuaFixture(LuaApi::Client) {}

    void SetUp() override
    {
        LuaFixture::SetUp();
        static std::once_flag dispatcherReady;
        std::call_once(dispatcherReady, [] { g_dispatcher.init(); });
        g_crypt.rsaSetPublicKey(rsaKey().modulus, rsaKey().publicExponent);
        // Scripts' connection errors, as one text a line.
        run("connectionErrors = ''\n"
            "g_game.onConnectionError = function(message, code) connectionErrors = connectionErrors .. message .. ' (' .. code .. ')\\n' "
            "end");
    }

    void TearDown() override
    {
        endConnection();
        g_crypt.rsaClearKey();
        // The posted events of the session run while the Lua state lives.
        g_dispatcher.poll();
        LuaFixture::TearDown();
    }

    // One key for the whole program: making one takes a while.
    static const TestRsaKey& rsaKey()
    {
        static const TestRsaKey key = generateTestRsaKey(1024);
        return key;
    }

    GameLoginDecoder decoderFor(const GameProfile& profile) const { return {profile, &rsaKey(), rsaKey().size()}; }

    // g_game speaks the profile, a peer frames as its server does, and the
    // session logs in to the peer, which runs the script, with the
    // profile's credentials. Old profiles send the password without RSA: the
    // protocol is allowed to.
    void connect(const GameProfile& profile, GamePeerScript script)
    {
        m_profile.emplace(profile);
        m_peer.emplace(profile.framing());
        m_peer->run(std::move(script));
        const SessionProtocol::Credentials credentials = credentialsFor(profile);
        g_game.loginWorld(credentials.accountName, credentials.accountPassword, kWorldName, "127.0.0.1", m_peer->port(),
            credentials.characterName, credentials.authenticatorToken, credentials.sessionKey, "");
        m_protocol = std::dynamic_pointer_cast<ProtocolGame>(g_game.getProtocol());
        ASSERT_TRUE(m_protocol) << "the session makes a ProtocolGame";
        if (!profile.has(Zmb::GameLoginPacketEncryption))
            m_protocol->setLuaField("allowUnencryptedLogin", true);
    }

    // Lets go of the protocol, the peer and the profile, for the next
    // connection of a test or its end.
    void endConnection()
    {
        g_game.processGameEnd();
        m_protocol.reset();
        // The cancelled operations complete now, so none outlives the test.
        for (int pass = 0; pass < 10; ++pass)
            Connection::poll();
        m_peer.reset();
        m_profile.reset();
        run("connectionErrors = ''");
    }

    // The world-name line, then the challenge, as the profile's server
    // opens a connection.
    static GamePeerScript opening(const GameProfile& profile)
    {
        GamePeerScript script;
        if (profile.sendsWorldNameLine())
            script.expectLine(std::string(kWorldName));
        if (profile.has(Zmb::GameChallengeOnLogin))
            script.send(ServerMessageWriter(profile).challenge(kChallengeTimestamp, kChallengeRandom).takeFirstMessage());
        return script;
    }

    bool waitForScript()
    {
        return pollNetworkUntil([&] { return m_peer->scriptDone(); });
    }
    std::string connectionErrors() { return text("connectionErrors"); }

    std::optional<ScopedGameProfile> m_profile;
    std::optional<GamePeer> m_peer;
    std::shared_ptr<ProtocolGame> m_protocol;
};
