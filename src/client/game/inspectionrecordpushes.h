#pragma once

// Inspections in Lua. Descriptions are arrays of {"key", "value"}.
//   InspectionItem: "slot", "name", "item", "imbuements", "descriptions";
//   CharacterInspection: "inspectionType", "creatureId", "inventoryItems",
//       "playerName", "outfit", "playerDescriptions";
//   ItemDetail: "inspectionType", "creatureId", "name", "item",
//       "imbuements", "descriptions".

struct InspectionItem;
struct CharacterInspection;
struct ItemDetail;

int luavalue_push(const InspectionItem& item);
int luavalue_push(const CharacterInspection& inspection);
int luavalue_push(const ItemDetail& detail);
