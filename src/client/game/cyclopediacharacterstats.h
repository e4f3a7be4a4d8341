#pragma once

// The defence and miscellaneous statistics pages of the character
// cyclopedia: the records the protocol reads and the session hands to
// scripts (Game::processCyclopediaCharacterDefenceStats and ...MiscStats).
// NOTE: the field names are the keys the cyclopedia scripts read; keep them.

#include <cstdint>
#include <vector>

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
