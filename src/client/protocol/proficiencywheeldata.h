#pragma once

#include <cstdint>

// One perk of a weapon proficiency.
struct WeaponProficiencyPerk
{
    uint8_t grade = 0;
    uint8_t slot = 0;
    uint16_t modifierEnum = 0;
    uint8_t refineLevel = 0;
};

// One gem the destiny wheel has revealed. Its quality (type) says which
// bonuses it has: the regular one from quality 1, the supreme one from 2;
// the others are 0.
struct RevealedWheelGem
{
    uint16_t gemId = 0;
    uint8_t locked = 0;
    uint8_t domain = 0;
    uint8_t type = 0;
    uint8_t lesserBonus = 0;
    uint8_t regularBonus = 0;
    uint8_t supremeBonus = 0;
};
