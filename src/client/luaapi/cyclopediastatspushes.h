#pragma once

// The statistics pages of the character cyclopedia as Lua tables, one key per
// field under the field's name, with the spellings the scripts read
// ("critChanceEquipament", "XpBoostPercent", "XpBoostBonusRemainingTime").
// NOTE: the general page's experience is "xperiencee"; it has no
// "experience" key.

struct CyclopediaCharacterGeneralStats;
struct CyclopediaCharacterCombatStats;
struct CyclopediaCombatPair;
struct CyclopediaCharacterOffenceStats;
struct ElementResistance;
struct CyclopediaCharacterDefenceStats;
struct ConcoctionEntry;
struct CyclopediaCharacterMiscStats;

int luavalue_push(const CyclopediaCharacterGeneralStats& stats);
int luavalue_push(const CyclopediaCharacterCombatStats& stats);
// {storedSecond, storedFirst}: the server's order.
int luavalue_push(const CyclopediaCombatPair& pair);
int luavalue_push(const CyclopediaCharacterOffenceStats& stats);
int luavalue_push(const ElementResistance& resistance);
int luavalue_push(const CyclopediaCharacterDefenceStats& stats);
int luavalue_push(const ConcoctionEntry& concoction);
int luavalue_push(const CyclopediaCharacterMiscStats& stats);
