#pragma once

#include <cstdint>
#include <string>

// One offer of an item by an NPC, from the appearances.
struct NPCData
{
    std::string name;
    std::string location;
    uint32_t salePrice = 0;
    uint32_t buyPrice = 0;
    uint32_t currencyObjectTypeId = 0;
    std::string currencyQuestFlagDisplayName;

    bool operator==(const NPCData&) const = default;
};
