#pragma once

// The appearances page of the character cyclopedia in Lua:
//   CyclopediaAppearanceColors: "lookHead", "lookBody", "lookLegs",
//       "lookFeet", "lookMountHead", "lookMountBody", "lookMountLegs",
//       "lookMountFeet";
//   CyclopediaOutfitEntry: "lookType", "name", "addons", "type", "isCurrent";
//   CyclopediaAppearanceLists: two arrays, the mounts as {"mountId", "name",
//       "type", "isCurrent"}, then the familiars as {"lookType", "name",
//       "type", "isCurrent"}.
// NOTE: "isCurrent" is an integer, not a boolean: test it against 1.

struct CyclopediaAppearanceColors;
struct CyclopediaOutfitEntry;
struct CyclopediaAppearanceLists;

int luavalue_push(const CyclopediaAppearanceColors& colors);
int luavalue_push(const CyclopediaOutfitEntry& outfit);
// Pushes two values.
int luavalue_push(const CyclopediaAppearanceLists& lists);
