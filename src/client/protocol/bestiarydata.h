#pragma once

// NOTE: the field names are the keys the bestiary scripts read, misspellings
// and capitals included ("ocorrence", "diffculty", "asignedStatus",
// "AnimusMasteryBonus"); keep them.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// One class of creatures with the player's progress in it; race is the
// class's place in the message.
struct BestiaryRace
{
    uint8_t race = 0;
    std::string bestClass;
    uint16_t count = 0;
    uint16_t unlockedCount = 0;
};

// One creature of a class.
struct BestiaryOverviewMonster
{
    uint16_t id = 0;
    uint8_t currentLevel = 0;
    uint8_t occurrence = 0;
    uint16_t creatureAnimusMasteryBonus = 0;
};

struct BestiaryLootItem
{
    uint16_t itemId = 0;
    uint8_t diffculty = 0;
    uint8_t specialEvent = 0;
    std::string name;
    uint8_t amount = 0;
};

// The bestiary page of one creature. The fields from charmValue on are known
// only from the second level of the creature's entry, combat and location
// from the third.
struct BestiaryMonsterData
{
    uint16_t id = 0;
    std::string className; // the Lua key is "class"
    uint8_t currentLevel = 0;
    uint16_t AnimusMasteryBonus = 0;
    uint16_t AnimusMasteryPoints = 0;
    int32_t killCounter = 0;
    uint16_t thirdDifficulty = 0;
    uint16_t secondUnlock = 0;
    uint16_t lastProgressKillCount = 0;
    uint8_t difficulty = 0;
    uint8_t ocorrence = 0;
    std::vector<BestiaryLootItem> loot;
    uint16_t charmValue = 0;
    uint8_t attackMode = 0;
    int32_t maxHealth = 0;
    int32_t experience = 0;
    uint16_t speed = 0;
    uint16_t armor = 0;
    double mitigation = 0.0;
    std::map<uint8_t, uint16_t> combat; // element to value
    std::string location;
};

struct CharmData
{
    uint8_t id = 0;
    std::string name;
    std::string description;
    uint16_t unlockPrice = 0;
    bool unlocked = false;
    bool asignedStatus = false;
    uint16_t raceId = 0;
    int32_t removeRuneCost = 0;
    uint8_t availableCharmSlots = 0;
    uint8_t tier = 0;
};

// The charms window. Older servers send the points, newer ones the cost of
// resetting every charm.
struct BestiaryCharmsData
{
    uint64_t resetAllCharmsCost = 0;
    uint8_t availableCharmSlots = 0;
    uint32_t points = 0;
    std::vector<CharmData> charms;
    std::vector<uint16_t> finishedMonsters;
};
