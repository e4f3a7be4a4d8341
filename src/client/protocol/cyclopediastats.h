#pragma once

// The statistics pages of the character cyclopedia; the defence and
// miscellaneous pages, which reach scripts through the session, are the
// session's own records.
// NOTE: the field names are the keys the cyclopedia scripts read, misspellings
// and capitals included ("critChanceEquipament", "XpBoostPercent"); keep them.
// The one exception is the general page's experience, which scripts read as
// "xperiencee".

#include <client/game/cyclopediacharacterstats.h>

#include <cstdint>
#include <string>
#include <vector>

struct CyclopediaCharacterGeneralStats
{
    uint64_t experience = 0;
    uint16_t level = 0;
    uint8_t levelPercent = 0;
    uint16_t baseExpGain = 0;
    uint16_t lowLevelExpBonus = 0;
    uint16_t XpBoostPercent = 0;
    uint16_t staminaExpBonus = 0;
    uint16_t XpBoostBonusRemainingTime = 0;
    uint8_t canBuyXpBoost = 0;
    int32_t health = 0;
    int32_t maxHealth = 0;
    int32_t mana = 0;
    int32_t maxMana = 0;
    uint8_t soul = 0;
    uint16_t staminaMinutes = 0;
    uint16_t regenerationCondition = 0;
    uint16_t offlineTrainingTime = 0;
    uint16_t speed = 0;
    uint16_t baseSpeed = 0;
    int32_t capacity = 0;
    int32_t baseCapacity = 0;
    int32_t freeCapacity = 0;
    uint16_t magicLevel = 0;
    uint16_t baseMagicLevel = 0;
    uint16_t loyaltyMagicLevel = 0;
    uint16_t magicLevelPercent = 0;
};

// The combat page of the older cyclopedia message.
struct CyclopediaCharacterCombatStats
{
    uint8_t weaponElement = 0;
    uint16_t weaponMaxHitChance = 0;
    uint8_t weaponElementDamage = 0;
    uint8_t weaponElementType = 0;
    uint16_t defense = 0;
    uint16_t armor = 0;
    uint8_t haveBlessings = 0;
};

// One pair of the combat page's last list. The protocol stores its values
// the other way round from the server's order; scripts receive them in the
// server's order, {storedSecond, storedFirst}.
struct CyclopediaCombatPair
{
    uint16_t storedFirst = 0;
    uint16_t storedSecond = 0;
};

struct CyclopediaCharacterOffenceStats
{
    double critChance = 0.0;
    double critChanceFlat = 0.0;
    double critChanceEquipament = 0.0;
    double critChanceImbuement = 0.0;
    double critChanceWheel = 0.0;
    double critChanceConcoction = 0.0;
    double critDamage = 0.0;
    double critDamageFlat = 0.0;
    double critDamageBase = 0.0;
    double critDamageImbuement = 0.0;
    double critDamageWheel = 0.0;
    double critDamageConcoction = 0.0;
    double lifeLeech = 0.0;
    double lifeLeechBase = 0.0;
    double lifeLeechImbuement = 0.0;
    double lifeLeechWheel = 0.0;
    double lifeLeechEventBonus = 0.0;
    double manaLeech = 0.0;
    double manaLeechBase = 0.0;
    double manaLeechImbuement = 0.0;
    double manaLeechWheel = 0.0;
    double manaLeechEventBonus = 0.0;
    double onslaught = 0.0;
    double onslaughtBase = 0.0;
    double onslaughtBonus = 0.0;
    double cleavePercent = 0.0;
    std::vector<uint16_t> perfectShotDamage;
    uint16_t flatDamage = 0;
    uint16_t flatDamageBase = 0;
    uint16_t weaponAttack = 0;
    uint16_t weaponFlatModifier = 0;
    uint16_t weaponDamage = 0;
    uint8_t weaponSkillType = 0;
    uint16_t weaponSkillLevel = 0;
    uint16_t weaponSkillModifier = 0;
    uint8_t weaponElement = 0;
    double weaponElementDamage = 0.0;
    uint8_t weaponElementType = 0;
    std::vector<double> weaponAccuracy;
};
