#pragma once

// The statistics pages of the character cyclopedia.
// NOTE: the field names are the keys the cyclopedia scripts read, misspellings
// and capitals included ("critChanceEquipament", "XpBoostPercent"); keep them.
// The one exception is the general page's experience, which scripts read as
// "xperiencee".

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

struct ElementResistance
{
    uint8_t element = 0;
    double value = 0.0;
};

struct CyclopediaCharacterDefenceStats
{
    double dodgeTotal = 0.0;
    double dodgeBase = 0.0;
    double dodgeBonus = 0.0;
    double dodgeWheel = 0.0;
    int32_t magicShieldCapacity = 0;
    uint16_t magicShieldCapacityFlat = 0;
    double magicShieldCapacityPercent = 0.0;
    uint16_t reflectPhysical = 0;
    uint16_t armor = 0;
    uint16_t defense = 0;
    uint16_t defenseEquipment = 0;
    uint8_t defenseSkillType = 0;
    uint16_t shieldingSkill = 0;
    uint16_t defenseWheel = 0;
    double mitigation = 0.0;
    double mitigationBase = 0.0;
    double mitigationEquipment = 0.0;
    double mitigationShield = 0.0;
    double mitigationWheel = 0.0;
    double mitigationCombatTactics = 0.0;
    std::vector<ElementResistance> resistances;
};

struct ConcoctionEntry
{
    uint16_t id = 0;
    int32_t duration = 0;
};

struct CyclopediaCharacterMiscStats
{
    double momentumTotal = 0.0;
    double momentumBase = 0.0;
    double momentumBonus = 0.0;
    double momentumWheel = 0.0;
    double dodgeTotal = 0.0;
    double dodgeBase = 0.0;
    double dodgeBonus = 0.0;
    double dodgeWheel = 0.0;
    double damageReflectionTotal = 0.0;
    double damageReflectionBase = 0.0;
    double damageReflectionBonus = 0.0;
    uint8_t haveBlesses = 0;
    uint8_t totalBlesses = 0;
    std::vector<ConcoctionEntry> concoctions;
};
