/*
 * Carries the item summary page from the message reader to the scripts as plain data, with one
 * separate list for each storage place.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ItemSummaryItem
{
    uint16_t itemId = 0;
    uint8_t tier = 0;
    int32_t amount = 0;
    std::string name;
};

// Where the character keeps its items, per place.
struct CyclopediaCharacterItemSummary
{
    std::vector<ItemSummaryItem> inventory;
    std::vector<ItemSummaryItem> store;
    std::vector<ItemSummaryItem> stash;
    std::vector<ItemSummaryItem> depot;
    std::vector<ItemSummaryItem> inbox;
};
