/*
 * Declares a stateless adapter from the map's calls to Creature objects. It adds no fields, so one
 * instance can answer for any number of creatures, and the creature is passed in with each call.
 */
#pragma once

#include "creaturecalls.h"

// The creature calls answered by the Creature objects themselves.
// Installed by the program's globals.
class CreatureObjectCalls : public CreatureCalls
{
public:
    bool isPassable(const Thing& creature) const override;
    bool isInvisible(const Thing& creature) const override;
    uint8_t getHealthPercent(const Thing& creature) const override;
    void onDeath(Thing& creature) override;
    Color getColor(const Thing& creature) const override;
    void setColor(Thing& creature, const Color& color) override;
    bool isWalking(const Thing& creature) const override;
    Position getLastStepFromPosition(const Thing& creature) const override;
    // Taken from the end position of the creature's last step.
    Position getStepDestination(const Thing& creature) const override;
    Zmb::Direction getDirection(const Thing& creature) const override;
    float getStepProgress(const Thing& creature) const override;
    bool containsPoint(const Thing& creature, const Point& point) const override;
    Point getWalkOffset(const Thing& creature) const override;
    int getDrawElevation(const Thing& creature) const override;
    int64_t getDeathTime(const Thing& creature) const override;
    PointF getJumpOffset(const Thing& creature) const override;
    // True when the creature's own type or its mount's type has a displacement below zero on
    // either axis; outfits outside the creature category give false.
    bool hasNegativeDisplacement(const Thing& creature) const override;
};
