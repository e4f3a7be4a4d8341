#pragma once

// UnjustifiedPoints as a Lua table: "killsDay", "killsDayRemaining",
// "killsWeek", "killsWeekRemaining", "killsMonth", "killsMonthRemaining",
// "skullTime".
//
// VipEntry as an array of six: name, status, description, icon id, notify at
// login, the group ids (an array).
//
// The cyclopedia's defence and miscellaneous statistics pages as tables with
// one key per field under the field's name; their resistances and
// concoctions as arrays of {element, value} and {id, duration} tables.

struct UnjustifiedPoints;
struct VipEntry;
struct ElementResistance;
struct CyclopediaCharacterDefenceStats;
struct ConcoctionEntry;
struct CyclopediaCharacterMiscStats;

int luavalue_push(const UnjustifiedPoints& points);
int luavalue_push(const VipEntry& entry);
int luavalue_push(const ElementResistance& resistance);
int luavalue_push(const CyclopediaCharacterDefenceStats& stats);
int luavalue_push(const ConcoctionEntry& concoction);
int luavalue_push(const CyclopediaCharacterMiscStats& stats);
