// A game connection from its opening to the first messages after the login,
// against the scripted game peer of each profile.

#include "protocolgametest.h"

#include <client/game/game.h>
#include <framework/net/dravelinsignature.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <fmt/ranges.h>

#include <string>
#include <vector>

namespace {

using ProtocolGameLoginTest = ProtocolGameTest;

// What the profile's server must read in the login of credentialsFor.
void expectLoginOf(const GameProfile& profile, const DecodedLogin& login, const std::vector<uint32_t>& key)
{
    // Compared with an empty list instead of tested for emptiness, so that a failure prints the
    // problems themselves.
    EXPECT_EQ(login.problems, std::vector<std::string>{});
    EXPECT_EQ(login.os, 10);
    EXPECT_EQ(login.protocolVersion, profile.protocolVersion);
    // Optionals on both sides: the field must be there with the feature and be missing without it,
    // so a stray field fails as surely as a lost one.
    EXPECT_EQ(login.clientVersion, profile.has(Zmb::GameClientVersion) ? std::optional<uint32_t>(profile.clientVersion) : std::nullopt);
    EXPECT_EQ(login.versionText, profile.clientVersion >= 1281 ? std::optional(std::to_string(profile.clientVersion)) : std::nullopt);
    EXPECT_EQ(login.assetsDigest.has_value(), profile.clientVersion >= 1334);
    // From 1334 the assets digest stands in place of the revision, which must then be missing even
    // where its feature is on. Below 1334 the feature alone decides.
    EXPECT_EQ(login.contentRevision.has_value(), profile.clientVersion < 1334 && profile.has(Zmb::GameContentRevision));

    const std::array<uint32_t, 4> sentKey = login.xteaKey;
    if (profile.has(Zmb::GameLoginPacketEncryption))
        EXPECT_EQ(std::vector<uint32_t>(sentKey.begin(), sentKey.end()), key) << "the key sent is the key used";
    else
        EXPECT_EQ(sentKey, (std::array<uint32_t, 4>{}));

    const SessionProtocol::Credentials credentials = ProtocolGameTest::credentialsFor(profile);
    EXPECT_EQ(login.characterName, credentials.characterName);
    // The session key takes the place of the account and the password: whichever way the profile
    // logs in, the other way's secret must not be in the packet.
    if (profile.has(Zmb::GameSessionKey)) {
        EXPECT_EQ(login.sessionKey, credentials.sessionKey);
        EXPECT_FALSE(login.password);
    } else {
        EXPECT_FALSE(login.sessionKey);
        EXPECT_EQ(login.password, credentials.accountPassword);
        // credentialsFor gives profiles without account names the text "123456", which must arrive
        // here as the number 123456.
        if (profile.has(Zmb::GameAccountNames))
            EXPECT_EQ(login.accountName, credentials.accountName);
        else
            EXPECT_EQ(login.accountNumber, 123456U);
        EXPECT_EQ(
            login.authenticatorToken, profile.has(Zmb::GameAuthenticator) ? std::optional(credentials.authenticatorToken) : std::nullopt);
    }

    const bool challenged = profile.has(Zmb::GameChallengeOnLogin);
    EXPECT_EQ(login.challengeTimestamp, challenged ? std::optional(ProtocolGameTest::kChallengeTimestamp) : std::nullopt);
    EXPECT_EQ(login.challengeRandom, challenged ? std::optional(ProtocolGameTest::kChallengeRandom) : std::nullopt);
    // An assertion, since the block is dereferenced below. It leaves only this helper: the calling
    // test goes on.
    ASSERT_TRUE(login.defaultBlock);
    const uint32_t timestamp = challenged ? ProtocolGameTest::kChallengeTimestamp : 0;
    const uint8_t random = challenged ? ProtocolGameTest::kChallengeRandom : 0;
    // Worked out again from the fields the server read, with zeros for a challenge that never
    // came, so the signature must agree with the very login that carries it.
    EXPECT_EQ(login.defaultBlock->signature, dravelinSignature({}, {login.os, login.protocolVersion, sentKey, timestamp, random}));
}

// Each profile opens as its server expects, logs in, and then reads the
// server's message and sends its own in the framing the login switched on.
// Two more show what the profiles join: the challenge before the world-name
// line, and sequence numbers that only the login switches on.
TEST_F(ProtocolGameLoginTest, eachProfileLogsInAndGoesOnInTheFramingOfItsLogin)
{
    // A copy, because variants of 1098 join the list.
    std::vector<GameProfile> profiles(GameProfiles::all().begin(), GameProfiles::all().end());
    profiles.push_back(GameProfiles::named("1098").with(Zmb::GameChallengeOnLogin));
    profiles.back().name = "1098 with the challenge";
    profiles.push_back(GameProfiles::named("1098").with(Zmb::GameSequencedPackets));
    profiles.back().name = "1098 with sequence numbers";
    for (const GameProfile& profile : profiles) {
        SCOPED_TRACE(profile.name);
        ServerMessageWriter server(profile);
        // An opcode without a parser: its log shows what the client read.
        server.raw("\x0C\x01\x02");
        // The challenge in opening is already the connection's first message, so the reply after
        // it is written as a later one. Without a challenge the reply itself comes first and needs
        // the first message's form.
        const std::string reply = profile.has(Zmb::GameChallengeOnLogin) ? server.take() : server.takeFirstMessage();
        GamePeerScript script = opening(profile);
        script.expectLogin(decoderFor(profile)).send(reply).expectFrame("\x14");

        const LogCapture log;
        connect(profile, std::move(script));
        // The logout waits for this line: once it is logged, the client has read the server's
        // message in the framing that follows the login.
        ASSERT_TRUE(pollNetworkUntil([&] { return log.saw("Unhandled opcode 0x0C"); })) << fmt::format("{}", fmt::join(log.lines(), "\n"));
        // Three bytes were written and the opcode took one, which leaves 2.
        EXPECT_TRUE(log.saw(fmt::format("[{}] Unhandled opcode 0x0C (12) with 2 unread bytes", profile.clientVersion)));
        m_protocol->sendLogout();
        // The script ends only when the peer has read the 0x14 frame that sendLogout sends, which
        // proves the framing in the other direction.
        ASSERT_TRUE(waitForScript());

        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        ASSERT_TRUE(m_peer->login());
        expectLoginOf(profile, *m_peer->login(), m_protocol->getXteaKey());
        EXPECT_TRUE(g_game.getFeature(Zmb::GameStoreHighlights)) << "the default block announces them";
        // The challenge counts as a received message too: it and the reply make 2, the reply alone
        // 1.
        EXPECT_EQ(m_protocol->getReceivedPacketsCount(), profile.has(Zmb::GameChallengeOnLogin) ? 2U : 1U);
        EXPECT_EQ(connectionErrors(), "");
        // Drops the peer and the protocol and empties the error text, so everything that looks at
        // them has to come before.
        endConnection();
    }
}

TEST_F(ProtocolGameLoginTest, waitsForTheChallengeBeforeItLogsIn)
{
    const GameProfile& profile = GameProfiles::named("1281");
    connect(profile, GamePeerScript().expectLine(std::string(kWorldName)));
    ASSERT_TRUE(waitForScript());
    // A round of polls in which a login would have gone out.
    pollNetworkUntil([] { return false; }, std::chrono::milliseconds(100));
    // The world-name line does not count as a message, so zero means that no login went out.
    EXPECT_EQ(m_peer->messageCount(), 0U);

    // A second script on the same connection: the challenge alone must now set the login going.
    m_peer->run(GamePeerScript()
                    .send(ServerMessageWriter(profile).challenge(kChallengeTimestamp, kChallengeRandom).takeFirstMessage())
                    .expectLogin(decoderFor(profile)));
    ASSERT_TRUE(waitForScript());
    EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
    EXPECT_EQ(m_peer->login()->challengeTimestamp, kChallengeTimestamp);
}

TEST_F(ProtocolGameLoginTest, sendsTheScriptsExtendedDataAndLeavesFeature74AsItWas)
{
    const GameProfile& profile = GameProfiles::named("1098");
    // Nothing is polled inside connect, so the script function set below is in place before the
    // login is written during waitForScript.
    connect(profile, opening(profile).expectLogin(decoderFor(profile)));
    g_lua.pushObject(m_protocol);
    g_lua.setGlobal("protocol");
    run("protocol.getLoginExtendedData = function(self) return 5 end");
    ASSERT_TRUE(waitForScript());
    EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
    // The function returns the number 5, and the login carries it as text.
    EXPECT_EQ(m_peer->login()->extendedData, "5");
    // The script's data replaces the default block, and without that block the store highlights
    // feature stays off.
    EXPECT_FALSE(m_peer->login()->defaultBlock);
    EXPECT_FALSE(g_game.getFeature(Zmb::GameStoreHighlights));
}

// A login that must not go out ends the session as a failed connection
// does, and the server reads nothing.
TEST_F(ProtocolGameLoginTest, aRefusedLoginSendsNothingAndEndsTheSession)
{
    const GameProfile& profile = GameProfiles::named("old");
    const LogCapture log;
    connect(profile, GamePeerScript());
    // Takes back the permission that connect gives to profiles without login encryption. It must
    // happen before the first poll, while the login is still to be written.
    m_protocol->setLuaField("allowUnencryptedLogin", false);
    // The script is empty and so has nothing to wait for: the closed connection is the sign that
    // the client is done.
    ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->clientClosed(); }));
    EXPECT_EQ(m_peer->messageCount(), 0U);
    EXPECT_FALSE(m_protocol->isConnected());
    EXPECT_FALSE(g_game.getProtocol()) << "the session ended";
    EXPECT_TRUE(log.saw("ERROR: The login was refused: refusing to send the password without RSA encryption (game feature 63 is off)"));
    // The text gathers each report as its message, its code and a line end, so equality also shows
    // that scripts heard of the failure just once.
    EXPECT_EQ(connectionErrors(), "the client refused to send the login (1)\n");
}

} // namespace
