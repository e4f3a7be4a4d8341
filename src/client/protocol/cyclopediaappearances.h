#pragma once

// The appearances page of the character cyclopedia.

#include <cstdint>
#include <string>
#include <vector>

// The palette indexes of the character's outfit and of its mount.
struct CyclopediaAppearanceColors
{
    uint8_t lookHead = 0;
    uint8_t lookBody = 0;
    uint8_t lookLegs = 0;
    uint8_t lookFeet = 0;
    uint8_t lookMountHead = 0;
    uint8_t lookMountBody = 0;
    uint8_t lookMountLegs = 0;
    uint8_t lookMountFeet = 0;
};

// One outfit the character owns.
struct CyclopediaOutfitEntry
{
    uint16_t lookType = 0;
    std::string name;
    uint8_t addons = 0;
    uint8_t type = 0;
    int32_t isCurrent = 0;
};

// One mount or familiar the character owns.
struct AppearanceEntry
{
    uint16_t id = 0;
    std::string name;
    uint8_t type = 0;
    uint32_t isCurrent = 0;
};

// The owned mounts and familiars, which scripts receive as two arguments.
struct CyclopediaAppearanceLists
{
    std::vector<AppearanceEntry> mounts;
    std::vector<AppearanceEntry> familiars;
};
