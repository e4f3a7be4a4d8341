#pragma once

// Bosstiary records as Lua tables:
//   BosstiaryEntry: "raceId", "category", "kills", "isTrackerActived";
//   BosstiarySlotData: "bossRace", "killCount", "lootBonus", "killBonus",
//       "bossRaceRepeat", "removePrice", "inactive";
//   UnlockedBoss: "bossId", "bossRace";
//   BosstiarySlots: its fields under their names, a slot's data table only
//       when the slot has a boss;
//   BossCooldown: "bossRaceId", "cooldownTime", both whole (the time is
//       exact up to 2^53).

struct BosstiaryEntry;
struct BosstiarySlotData;
struct UnlockedBoss;
struct BosstiarySlots;
struct BossCooldown;

int luavalue_push(const BosstiaryEntry& entry);
int luavalue_push(const BosstiarySlotData& data);
int luavalue_push(const UnlockedBoss& boss);
int luavalue_push(const BosstiarySlots& slots);
int luavalue_push(const BossCooldown& cooldown);
