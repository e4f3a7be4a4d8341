// The player's requests over a real connection: the first row of each
// opcode of the byte tables, sent by a logged-in protocol to the scripted
// peer, which must decode exactly the row's payload from the frame.

#include "protocolgametest.h"
#include "requesttable.h"

#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using requesttable::RequestRow;

class RequestsLoopbackTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        SyntheticGameWorld::loadThingTypes();
    }

    void TearDown() override
    {
        ProtocolGameTest::TearDown();
        SyntheticGameWorld::clear();
    }

    // The first row that sends each opcode, grouped by the profile it
    // speaks, so that each profile logs in once.
    static std::map<std::string, std::vector<RequestRow>> firstRowOfEachOpcode()
    {
        std::vector<RequestRow> rows;
        for (const auto& family :
            {requesttable::interactionRows(), requesttable::storeRows(), requesttable::progressionRows(), requesttable::sharedOpcodeRows()})
            rows.insert(rows.end(), family.begin(), family.end());
        std::vector<std::string> opcodes;
        std::map<std::string, std::vector<RequestRow>> byProfile;
        for (const RequestRow& row : rows) {
            const std::string opcode = row.hex.substr(0, 2);
            if (row.hex.empty() || std::find(opcodes.begin(), opcodes.end(), opcode) != opcodes.end())
                continue;
            opcodes.push_back(opcode);
            std::vector<int> features(row.profile.features.begin(), row.profile.features.end());
            std::sort(features.begin(), features.end());
            byProfile[fmt::format("{} at {} with {}", row.profile.name, row.profile.clientVersion, fmt::join(features, " "))].push_back(
                row);
        }
        return byProfile;
    }
};

TEST_F(RequestsLoopbackTest, theServerReadsEachOpcodesPayloadFromItsFrame)
{
    size_t opcodes = 0;
    for (const auto& [profileName, rows] : firstRowOfEachOpcode()) {
        SCOPED_TRACE(profileName);
        const GameProfile& profile = rows.front().profile;
        connect(profile, opening(profile).expectLogin(decoderFor(profile)));
        ASSERT_TRUE(waitForScript());
        m_peer->takeMessages();
        std::vector<std::string> expected;
        for (const RequestRow& row : rows) {
            row.send(*m_protocol);
            expected.push_back(row.hex);
        }
        ASSERT_TRUE(pollNetworkUntil([&] { return m_peer->messageCount() >= expected.size(); }));
        std::vector<std::string> received;
        for (const std::string& payload : m_peer->takeMessages())
            received.push_back(requesttable::spacedHex(payload));
        EXPECT_EQ(received, expected);
        EXPECT_EQ(m_peer->problems(), std::vector<std::string>{});
        opcodes += rows.size();
        endConnection();
    }
    // Every opcode of the three families and their shared forms.
    EXPECT_EQ(opcodes, 74U);
}

} // namespace
