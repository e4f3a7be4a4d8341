// A recorded session keeps no credentials: the login stays out of the
// record, whatever went before it; and a replayed one sends no login, so it
// needs no key and refuses nothing.

#include "protocolgametest.h"

#include <framework/core/clock.h>
#include <framework/net/packetrecorder.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

class ProtocolGameRecordTest : public ProtocolGameTest
{
protected:
    // The record's lines of what the client sent, without their times.
    std::vector<std::string> sentLines(const std::string& name) const
    {
        std::istringstream record(readReal("write/records/" + name));
        std::vector<std::string> lines;
        for (std::string line; std::getline(record, line);)
            if (line.starts_with('>'))
                lines.push_back(line.substr(line.rfind(' ') + 1));
        return lines;
    }
};

TEST_F(ProtocolGameRecordTest, leavesTheLoginOutOfTheRecord)
{
    for (const char* name : {"old", "1281"}) {
        SCOPED_TRACE(name);
        const GameProfile& profile = GameProfiles::named(name);
        connect(profile, opening(profile).expectLogin(decoderFor(profile)).expectFrame("\x1D"));
        // Attached with the recorder's own rule of one message left out, as
        // a script's recorder would be, so that only the protocol keeps its
        // login out.
        m_protocol->setRecorder(std::make_shared<PacketRecorder>(std::string(name) + ".rec"));
        ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() == 1; }));
        m_protocol->sendPing();
        ASSERT_TRUE(waitForScript());
        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        m_protocol->setRecorder(nullptr);
        EXPECT_EQ(sentLines(std::string(name) + ".rec"), std::vector<std::string>{"1d"});
        endConnection();
    }
}

TEST_F(ProtocolGameRecordTest, aReplaySendsNoLoginAndSoNeedsNoKey)
{
    const GameProfile& profile = GameProfiles::named("1098");
    m_profile.emplace(profile);
    g_crypt.rsaClearKey();
    // The first message as it arrived: its size word, then the content.
    writeReal("write/records/replay.rec", "< 0 03000c0102\n");
    const LogCapture log;
    g_game.playRecord("replay.rec");
    for (int step = 0; step < 200 && g_game.getProtocol(); ++step) {
        g_clock.setCurrentMicros(g_clock.micros() + 1000);
        g_dispatcher.poll();
        Connection::poll();
    }
    g_clock.update();
    EXPECT_FALSE(g_game.getProtocol()) << "the replay ended with its record";
    EXPECT_TRUE(log.saw("Unhandled opcode 0x0C (12) with 2 unread bytes")) << log.text();
    EXPECT_FALSE(log.saw("The login was refused")) << log.text();
    EXPECT_TRUE(g_game.getFeature(Zmb::GameStoreHighlights)) << "the login's default block is still announced";
}

} // namespace
