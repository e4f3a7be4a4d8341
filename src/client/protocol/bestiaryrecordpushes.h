#pragma once

// Bestiary records as Lua tables. The keys keep the spellings the scripts
// read: "ocorrence", "diffculty", "asignedStatus" and the capitalised
// "AnimusMasteryPoints" and "AnimusMasteryBonus".
//   BestiaryRace: "race", "bestClass", "count", "unlockedCount";
//   BestiaryOverviewMonster: "id", "currentLevel", "occurrence",
//       "creatureAnimusMasteryBonus";
//   BestiaryLootItem: "itemId", "diffculty", "specialEvent", "name",
//       "amount";
//   BestiaryMonsterData: "id", "class", "currentLevel",
//       "AnimusMasteryPoints", "AnimusMasteryBonus", "killCounter",
//       "thirdDifficulty", "secondUnlock", "lastProgressKillCount",
//       "difficulty", "ocorrence", "loot"; from level 2 on also "charmValue",
//       "attackMode", "maxHealth", "experience", "speed", "armor",
//       "mitigation"; from level 3 on "combat" (the value of element k at
//       index k + 1) and "location";
//   CharmData: "id", "name", "description", "unlockPrice", "unlocked",
//       "asignedStatus", "raceId", "removeRuneCost", "availableCharmSlots",
//       "tier";
//   BestiaryCharmsData: "points", "resetAllCharmsCost" (both whole),
//       "availableCharmSlots", "charms", "finishedMonsters".

struct BestiaryRace;
struct BestiaryOverviewMonster;
struct BestiaryLootItem;
struct BestiaryMonsterData;
struct CharmData;
struct BestiaryCharmsData;

int luavalue_push(const BestiaryRace& race);
int luavalue_push(const BestiaryOverviewMonster& monster);
int luavalue_push(const BestiaryLootItem& item);
int luavalue_push(const BestiaryMonsterData& data);
int luavalue_push(const CharmData& charm);
int luavalue_push(const BestiaryCharmsData& data);
