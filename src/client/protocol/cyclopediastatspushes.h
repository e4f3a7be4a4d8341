#pragma once

// The statistics pages of the character cyclopedia as Lua tables, one key per
// field under the field's name, with the spellings the scripts read
// ("critChanceEquipament", "XpBoostPercent", "XpBoostBonusRemainingTime").
// NOTE: the general page's experience is "xperiencee"; it has no
// "experience" key.
//
// The defence and miscellaneous pages are the session's records, pushed as
// the session pushes its own (client/game/sessionrecordpushes.h).

#include <client/game/sessionrecordpushes.h>

struct CyclopediaCharacterGeneralStats;
struct CyclopediaCharacterCombatStats;
struct CyclopediaCombatPair;
struct CyclopediaCharacterOffenceStats;

int luavalue_push(const CyclopediaCharacterGeneralStats& stats);
int luavalue_push(const CyclopediaCharacterCombatStats& stats);
// {storedSecond, storedFirst}: the server's order.
int luavalue_push(const CyclopediaCombatPair& pair);
int luavalue_push(const CyclopediaCharacterOffenceStats& stats);
