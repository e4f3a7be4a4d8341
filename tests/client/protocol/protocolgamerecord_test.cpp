// A recorded session keeps no credentials: the login stays out of the
// record, whatever went before it.

#include "protocolgametest.h"

#include <framework/net/packetrecorder.h>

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

} // namespace
