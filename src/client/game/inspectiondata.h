/*
 * Plain value types for the result of an inspection: a character with its inventory items, or a
 * single item. Texts are kept as a vector of pairs rather than a map, so their order and any
 * repeated labels survive.
 */
#pragma once

#include <client/assets/outfit.h>
#include <client/things/declarations.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Inspection texts, each a label and its value.
using InspectionDescriptions = std::vector<std::pair<std::string, std::string>>;

// One inventory item of an inspected character.
struct InspectionItem
{
    uint8_t slot = 0;
    std::string name;
    // Null until filled in, as the other members start at zero or empty.
    ItemPtr item;
    std::vector<uint16_t> imbuements;
    InspectionDescriptions descriptions;
};

struct CharacterInspection
{
    uint8_t inspectionType = 0;
    uint32_t creatureId = 0;
    std::vector<InspectionItem> inventoryItems;
    std::string playerName;
    Outfit outfit;
    InspectionDescriptions playerDescriptions;
};

struct ItemDetail
{
    uint8_t inspectionType = 0;
    uint32_t creatureId = 0;
    std::string name;
    ItemPtr item;
    std::vector<uint16_t> imbuements;
    InspectionDescriptions descriptions;
};
