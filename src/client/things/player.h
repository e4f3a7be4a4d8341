#pragma once

#include "creature.h"

#include <cstdint>

// Another player on the map (and, through LocalPlayer, the own one). It
// keeps the vocation of the player's basic data apart from the creature
// vocation, which scripts may change on their own.
class Player : public Creature
{
public:
    static PlayerPtr create() { return std::make_shared<Player>(); }

    bool isPlayer() const override { return true; }

    // Shadows Creature::getVocation on purpose: scripts reach this one only
    // where it is bound (the local player).
    uint8_t getVocation() const { return m_playerVocation; }
    void setPlayerVocation(uint8_t vocation) { m_playerVocation = vocation; }

private:
    uint8_t m_playerVocation = 0;
};
