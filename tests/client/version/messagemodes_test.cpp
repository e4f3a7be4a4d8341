// The message modes of each band of protocol versions, both ways, and the
// table following the session's protocol version.

#include <client/game/game.h>
#include <client/version/messagemodes.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using ModePairs = std::vector<std::pair<int, int>>;

// One row of expectations for one protocol version. A row lists just the modes worth pinning down,
// so a mode absent from it is not claimed to be unmapped.
struct BandCase
{
    int version;
    // Client mode -> server byte, and what must have no server byte.
    ModePairs toServer;
    // Client modes for which the translation to the server must give kInvalid.
    std::vector<int> missing;
    // Server byte -> client mode where the way back is not the way out.
    ModePairs fromServer;
};

TEST(MessageModes, eachBandOfVersionsNumbersTheModesItsOwnWay)
{
    // Many rows sit on the two sides of a change in numbering, such as 839 and 840, 860 and 861,
    // or 1054 and 1055. Where two modes share a byte the way back picks one: at 740 modes 4 and 5
    // both go out as byte 4, and byte 4 comes back as mode 4.
    const BandCase rows[] = {
        {739, {}, {0, 1, 4, 19, 51}, {{0, 255}, {4, 255}}},
        {740, {{0, 0}, {4, 4}, {5, 4}, {7, 5}, {8, 12}, {15, 11}, {19, 23}, {28, 21}, {43, 17}, {49, 8}}, {6, 9, 10, 11, 29, 50, 51},
            {{4, 4}, {11, 14}, {24, 46}}},
        {839, {{16, 20}, {46, 24}, {47, 6}}, {51}, {}},
        {840, {{4, 6}, {5, 6}, {6, 8}, {8, 15}, {11, 4}, {29, 28}, {43, 20}, {49, 11}, {51, 5}}, {9, 10, 50}, {{6, 4}, {14, 14}, {5, 51}}},
        {860, {{16, 23}, {19, 26}, {46, 27}}, {}, {}},
        {861, {{8, 12}, {10, 5}, {11, 4}, {12, 9}, {16, 17}, {20, 19}, {28, 18}, {45, 22}, {46, 21}}, {9, 47, 48, 49, 51},
            {{6, 4}, {11, 14}, {5, 10}}},
        {899, {{43, 14}, {44, 13}}, {}, {}},
        {900, {{0, 0}, {19, 19}, {42, 42}}, {43, 50, 51, 52}, {}},
        {1035, {{42, 42}}, {43}, {}},
        {1036, {{10, 10}, {11, 12}, {42, 43}}, {43, 51}, {{11, 255}}},
        {1040, {{10, 10}, {11, 12}}, {}, {{11, 255}}},
        {1041, {{9, 9}, {10, 11}, {37, 38}, {38, 49}, {39, 40}, {40, 41}, {51, 10}}, {41, 42, 50, 52}, {{10, 51}, {39, 255}}},
        {1054, {{38, 49}, {51, 10}}, {}, {}},
        {1055, {{9, 9}, {10, 11}, {18, 19}, {19, 21}, {42, 44}, {50, 20}, {51, 10}, {52, 48}, {56, 52}}, {43, 49},
            {{20, 50}, {10, 51}, {48, 52}}},
        {1098, {{19, 21}, {41, 43}}, {}, {{20, 50}, {10, 51}}},
        {1511, {{56, 52}}, {}, {}},
    };
    for (const BandCase& row : rows) {
        SCOPED_TRACE(row.version);
        // Both translations read one shared table, so it has to be rebuilt before a row is
        // checked. The missing lists also show that entries of the previous band do not linger.
        buildMessageModesMap(row.version);
        for (const auto& [mode, serverByte] : row.toServer)
            EXPECT_EQ(translateMessageModeToServer(static_cast<uint8_t>(mode)), serverByte) << "mode " << mode;
        for (const int mode : row.missing)
            EXPECT_EQ(translateMessageModeToServer(static_cast<uint8_t>(mode)), MessageModes::kInvalid) << "mode " << mode;
        for (const auto& [serverByte, mode] : row.fromServer)
            EXPECT_EQ(translateMessageModeFromServer(static_cast<uint8_t>(serverByte)), mode) << "byte " << serverByte;
        // Every mode that goes out comes back as itself, or as the lower
        // mode that shares its byte.
        for (int mode = 0; mode < MessageModes::kModeCount; ++mode) {
            const uint8_t serverByte = translateMessageModeToServer(static_cast<uint8_t>(mode));
            // A mode without a server byte has no way back to check.
            if (serverByte == MessageModes::kInvalid)
                continue;
            const uint8_t back = translateMessageModeFromServer(serverByte);
            EXPECT_LE(back, mode) << "mode " << mode;
            // At 840 mode 5 goes out as 6 and 6 comes back as mode 4. That is lower than 5, and
            // mode 4 goes out as 6 again, so both checks hold.
            EXPECT_EQ(translateMessageModeToServer(back), serverByte) << "mode " << mode;
        }
        // The argument can be any eight-bit number, so those past the last mode must be answered
        // with kInvalid too.
        for (const int beyond : {57, 100, 254, 255})
            EXPECT_EQ(translateMessageModeToServer(static_cast<uint8_t>(beyond)), MessageModes::kInvalid);
        EXPECT_EQ(translateMessageModeFromServer(255), MessageModes::kInvalid);
    }
    // The table outlives the test, so it is left as version 0 builds it, without a byte for mode
    // 0.
    buildMessageModesMap(0);
}

// Nothing here builds the table by hand: setting the protocol version on the session must do it.
// Mode 19 shows which band is in force, as it goes out as 21 at 1098 and as 26 at 860.
TEST(MessageModes, theTableFollowsTheSessionsProtocolVersion)
{
    g_game.setProtocolVersion(1098);
    EXPECT_EQ(translateMessageModeToServer(19), 21);
    g_game.setProtocolVersion(860);
    EXPECT_EQ(translateMessageModeToServer(19), 26);
    g_game.setProtocolVersion(0);
    EXPECT_EQ(translateMessageModeToServer(0), MessageModes::kInvalid);
}

} // namespace
