#pragma once

#include "creature.h"

// A monster: a creature that answers true to isMonster.
class Monster : public Creature
{
public:
    static MonsterPtr create() { return std::make_shared<Monster>(); }

    bool isMonster() const override { return true; }
};
