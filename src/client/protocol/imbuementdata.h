#pragma once

#include <client/things/declarations.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One item that can serve as a source of an imbuement.
struct ImbuementSource
{
    ItemPtr item;
    std::string description;
};

// One imbuement the imbuement window offers.
struct Imbuement
{
    uint32_t id = 0;
    std::string name;
    std::string description;
    std::string group;
    uint8_t tier = 0;
    uint16_t imageId = 0;
    int32_t duration = 0;
    bool premiumOnly = false;
    std::vector<ImbuementSource> sources;
    int32_t cost = 0;
    uint8_t successRate = 0;
    int32_t protectionCost = 0;
};

// One occupied imbuement slot of a tracked item.
struct ImbuementTrackerSlot
{
    uint8_t id = 0; // the slot id again; scripts get it from the map key
    std::string name;
    uint16_t iconId = 0;
    int32_t duration = 0;
    bool state = false;
};

// One imbued item of the imbuement tracker; only occupied slots are listed.
struct ImbuementTrackerItem
{
    uint8_t slot = 0;
    uint8_t totalSlots = 0;
    ItemPtr item;
    std::map<uint8_t, ImbuementTrackerSlot> slots;
};
