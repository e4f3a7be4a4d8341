#pragma once

#include "creature.h"

// A non-player character: a creature that answers true to isNpc.
class Npc : public Creature
{
public:
    static NpcPtr create() { return std::make_shared<Npc>(); }

    bool isNpc() const override { return true; }
};
