/*
 * Holds one flat array from client mode to server byte and answers both directions from it: by
 * index towards the server, by linear search from it. A build empties the array and runs the one
 * filler of the version's range; modes the filler leaves out stay kInvalid.
 */
#include "messagemodes.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

using ModePair = std::pair<uint8_t, uint8_t>;

// Indexed by the client's mode: a flat table keeps the scan from the server
// side in mode order, so that shared bytes always read as the lower mode.
std::array<uint8_t, MessageModes::kModeCount> g_serverBytes = [] {
    std::array<uint8_t, MessageModes::kModeCount> bytes{};
    // Zero is a real server byte (mode 0 goes out as 0), so an empty slot needs kInvalid instead.
    bytes.fill(MessageModes::kInvalid);
    return bytes;
}();

// Modes index the array unchecked, so each must stay below kModeCount; the highest listed here is
// 56.
void setPairs(std::initializer_list<ModePair> pairs)
{
    for (const auto& [mode, serverByte] : pairs)
        g_serverBytes[mode] = serverByte;
}

// Modes first to last go out as themselves plus the shift.
void setShifted(uint8_t first, uint8_t last, uint8_t shift)
{
    for (int mode = first; mode <= last; ++mode)
        g_serverBytes[mode] = static_cast<uint8_t>(mode + shift);
}

void set740To839()
{
    setPairs({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 4}, {7, 5}, {8, 12}, {12, 9}, {13, 10}, {14, 11}, {15, 11}, {16, 20}, {17, 18},
        {18, 19}, {19, 23}, {20, 22}, {28, 21}, {43, 17}, {44, 16}, {45, 25}, {46, 24}, {47, 6}, {48, 7}, {49, 8}});
}

void set840To860()
{
    setPairs({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 6}, {6, 8}, {7, 7}, {8, 15}, {11, 4}, {12, 12}, {13, 13}, {14, 14}, {15, 14},
        {16, 23}, {17, 21}, {18, 22}, {19, 26}, {20, 25}, {28, 24}, {29, 28}, {43, 20}, {44, 19}, {45, 18}, {46, 27}, {47, 9}, {48, 10},
        {49, 11}, {51, 5}});
}

void set861To899()
{
    setPairs({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 6}, {5, 6}, {6, 8}, {7, 7}, {8, 12}, {10, 5}, {11, 4}, {12, 9}, {13, 10}, {14, 11},
        {15, 11}, {16, 17}, {17, 15}, {18, 16}, {19, 20}, {20, 19}, {28, 18}, {29, 28}, {43, 14}, {44, 13}, {45, 22}, {46, 21}});
}

void set1036To1040()
{
    setShifted(0, 10, 0);
    // Mode 10 stays 10 and mode 11 becomes 12, so byte 11 has no client mode.
    setShifted(11, 42, 1);
}

void set1041To1054()
{
    setShifted(0, 9, 0);
    setShifted(10, 37, 1);
    // Mode 51 takes byte 10, which the shift above left free: mode 9 goes out as 9, mode 10 as 11.
    // Modes 41 and 42 have no byte.
    setPairs({{38, 49}, {39, 40}, {40, 41}, {51, 10}});
}

void setFrom1055()
{
    setShifted(0, 9, 0);
    setShifted(10, 18, 1);
    // The second step frees byte 20 for mode 50: mode 18 goes out as 19, mode 19 as 21.
    setShifted(19, 42, 2);
    setPairs({{50, 20}, {51, 10}, {52, 48}, {53, 49}, {54, 50}, {55, 51}, {56, 52}});
}

}

void buildMessageModesMap(int version)
{
    // Without this, going from 1055 to 1036 would leave mode 50 at byte 20, since that filler
    // stops at mode 42.
    g_serverBytes.fill(MessageModes::kInvalid);
    if (version < 740)
        return;
    // Each test relies on the ones before it having taken the lower versions, so their order
    // matters.
    if (version < 840)
        set740To839();
    else if (version <= 860)
        set840To860();
    else if (version < 900)
        set861To899();
    else if (version <= 1035)
        setShifted(0, 42, 0);
    else if (version <= 1040)
        set1036To1040();
    else if (version <= 1054)
        set1041To1054();
    else
        setFrom1055();
}

uint8_t translateMessageModeToServer(uint8_t mode)
{
    return mode < MessageModes::kModeCount ? g_serverBytes[mode] : MessageModes::kInvalid;
}

uint8_t translateMessageModeFromServer(uint8_t serverByte)
{
    // Empty slots hold the same value, so a search for it would find the first of them, such as
    // mode 6 below version 840.
    if (serverByte == MessageModes::kInvalid)
        return MessageModes::kInvalid;
    const auto found = std::find(g_serverBytes.begin(), g_serverBytes.end(), serverByte);
    return found == g_serverBytes.end() ? MessageModes::kInvalid : static_cast<uint8_t>(found - g_serverBytes.begin());
}
