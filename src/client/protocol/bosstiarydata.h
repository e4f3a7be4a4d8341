#pragma once

#include <cstdint>
#include <optional>
#include <vector>

// One boss of the bosstiary list.
// NOTE: "isTrackerActived" is the key the bosstiary scripts read; keep it.
struct BosstiaryEntry
{
    uint32_t raceId = 0;
    uint8_t category = 0;
    uint32_t kills = 0;
    uint8_t isTrackerActived = 0;
};

// The boss in one bosstiary slot.
struct BosstiarySlotData
{
    uint8_t bossRace = 0;
    int32_t killCount = 0;
    uint16_t lootBonus = 0;
    uint8_t killBonus = 0;
    uint8_t bossRaceRepeat = 0;
    int32_t removePrice = 0;
    uint8_t inactive = 0;
};

struct UnlockedBoss
{
    int32_t bossId = 0;
    uint8_t bossRace = 0;
};

// The bosstiary slots window; a slot without a boss has no slot data.
struct BosstiarySlots
{
    int32_t playerPoints = 0;
    int32_t totalPointsNextBonus = 0;
    uint16_t currentBonus = 0;
    uint16_t nextBonus = 0;
    bool isSlotOneUnlocked = false;
    int32_t bossIdSlotOne = 0;
    std::optional<BosstiarySlotData> slotOneData;
    bool isSlotTwoUnlocked = false;
    int32_t bossIdSlotTwo = 0;
    std::optional<BosstiarySlotData> slotTwoData;
    bool isTodaySlotUnlocked = false;
    int32_t boostedBossId = 0;
    std::optional<BosstiarySlotData> todaySlotData;
    bool bossesUnlocked = false;
    std::vector<UnlockedBoss> bossesUnlockedData;
};

// A boss the player may not fight again before its time, as the server
// keeps it.
struct BossCooldown
{
    uint32_t bossRaceId = 0;
    uint64_t cooldownTime = 0;
};
