#pragma once

// Bestiary records as Lua tables. The keys keep the spellings the scripts
// read: "ocorrence", "diffculty", "asignedStatus" and the capitalised
// "AnimusMasteryPoints" and "AnimusMasteryBonus".
//   BestiaryMonsterData: "id", "class", "currentLevel",
//       "AnimusMasteryPoints", "AnimusMasteryBonus", "killCounter",
//       "thirdDifficulty", "secondUnlock", "lastProgressKillCount",
//       "difficulty", "ocorrence", "loot"; from level 2 on also "charmValue",
//       "attackMode", "maxHealth", "experience", "speed", "armor",
//       "mitigation"; from level 3 on "combat" (the value of element k at
//       index k + 1) and "location";
//   BestiaryCharmsData: "points", "resetAllCharmsCost",
//       "availableCharmSlots", "charms", "finishedMonsters".

struct BestiaryLootItem;
struct BestiaryMonsterData;
struct CharmData;
struct BestiaryCharmsData;

int luavalue_push(const BestiaryLootItem& item);
int luavalue_push(const BestiaryMonsterData& data);
int luavalue_push(const CharmData& charm);
int luavalue_push(const BestiaryCharmsData& data);
