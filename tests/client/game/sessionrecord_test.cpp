// Sessions and records: a playback in place of a server, and a log-in
// recorded without its credentials.

#include "gametest.h"

#include <framework/core/exception.h>
#include <framework/net/outputmessage.h>
#include <framework/net/packetplayer.h>
#include <framework/net/packetrecorder.h>

#include <gmock/gmock.h>

namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// Plays a session from a record file and records others, then checks the protocol's calls, the
// session's state and the file's text. Records are given to playRecord and to loginWorld's last
// argument by bare name and lie under write/records. The client version is global and one test
// changes it, so the tear-down sets it back to 0 after the base class has finished.
class SessionRecordTest : public gametest::GameTest
{
public:
    void TearDown() override
    {
        GameTest::TearDown();
        g_game.setClientVersion(0);
    }
};

TEST_F(SessionRecordTest, APlaybackIsALogInOfThePlayerAtTheRecordThatCannotAct)
{
    // These two lines are the two packets that the protocol's player holds as pending below.
    writeReal("write/records/session.rec", "< 10 0a0b\n< 20 0c\n");
    // With both features on, a missing feature cannot be the reason that the range change and the
    // pings stay unsent below.
    g_game.enableFeature(Zmb::GameChangeMapAwareRange);
    g_game.enableFeature(Zmb::GamePing);
    g_game.playRecord("session.rec");

    ProtocolRecorder& protocol = protocols.last();
    EXPECT_THAT(protocol.calls, ElementsAre("playRecord"));
    ASSERT_NE(protocol.player, nullptr);
    EXPECT_EQ(protocol.player->pendingPackets(), 2U);
    EXPECT_THAT(heard(), IsEmpty()) << "no onCreate";
    ASSERT_NE(g_game.getLocalPlayer(), nullptr);
    EXPECT_EQ(g_game.getLocalPlayer()->getName(), "Player");
    EXPECT_EQ(g_game.getCharacterName(), "Player");
    EXPECT_EQ(g_game.getWorldName(), "Record");
    EXPECT_TRUE(g_game.isLogging());

    // The recorded game starts; with no connection the player cannot act.
    g_game.processEnterGame();
    EXPECT_TRUE(g_game.isOnline());
    // Being online is not enough to act: a playback reaches the online state without a connection.
    EXPECT_FALSE(g_game.canPerformGameAction());
    protocol.calls.clear();
    g_game.changeMapAwareRange(10, 8);
    g_game.ping();
    // Long enough for a timed ping to show, besides the one asked for directly.
    wait(3 * Game::kPingDelay);
    EXPECT_THAT(protocol.callsStartingWith("send"), IsEmpty());
}

// Recorded sessions are read by others: the log-in and its credentials
// stay out, and with them the world-name line that precedes the log-in.
TEST_F(SessionRecordTest, ARecordedLogInLeavesItsCredentialsOut)
{
    const struct Case
    {
        uint16_t clientVersion;
        // Packet bodies in the order a client of that version sends them. Version 1200 has the
        // world-name line first, so there the log-in is the second packet, yet both cases must
        // leave the same file.
        std::vector<std::string_view> sent;
    } cases[] = {
        {1100, {"login", "walk"}},
        {1200, {"World\n", "login", "walk"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.clientVersion);
        g_game.setClientVersion(row.clientVersion);
        g_game.loginWorld("account", "secret", "World", "world.test", 7171, "Knight", "", "", "out.rec");
        ProtocolRecorder& protocol = protocols.last();
        // The recorder is handed over before any other call, so it is in place from the first
        // packet on.
        EXPECT_EQ(protocol.calls.front(), "setRecorder");
        ASSERT_NE(protocol.recorder, nullptr);
        // The bodies go straight to the recorder, since the recording protocol of the test sends
        // no real packets.
        for (const std::string_view body : row.sent) {
            OutputMessage message;
            message.addBytes(body);
            protocol.recorder->addOutputPacket(message);
        }
        g_game.processGameEnd();
        // Gives up the test's hold on the recorder before the file is read.
        protocol.recorder.reset();
        // Only "walk" is left, as the hex bytes 77 61 6c 6b.
        EXPECT_EQ(readReal("write/records/out.rec"), "> 0 77616c6b\n");
    }
}

TEST_F(SessionRecordTest, AFolderIsNoRecord)
{
    // The folder carries a record's name, so the name alone would pass. The failure must also
    // leave no log-in begun.
    makeDir("write/records/folder.rec");
    EXPECT_THROW(g_game.playRecord("folder.rec"), stdext::exception);
    EXPECT_FALSE(g_game.isLogging());
}

} // namespace
