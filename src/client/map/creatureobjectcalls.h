#pragma once

#include "creaturecalls.h"

// The creature calls answered by the Creature objects themselves.
// Installed by the program's globals.
// FIXME: creatures keep no draw colour yet, so the selection tint is not
// shown on them (white, and setColor does nothing, as the stand-in).
class CreatureObjectCalls : public CreatureCalls
{
public:
    bool isPassable(const Thing& creature) const override;
    bool isInvisible(const Thing& creature) const override;
    uint8_t getHealthPercent(const Thing& creature) const override;
    void onDeath(Thing& creature) override;
    bool isWalking(const Thing& creature) const override;
    Position getLastStepFromPosition(const Thing& creature) const override;
    Position getStepDestination(const Thing& creature) const override;
    Zmb::Direction getDirection(const Thing& creature) const override;
    float getStepProgress(const Thing& creature) const override;
    bool containsPoint(const Thing& creature, const Point& point) const override;
    Point getWalkOffset(const Thing& creature) const override;
    int getDrawElevation(const Thing& creature) const override;
    int64_t getDeathTime(const Thing& creature) const override;
    PointF getJumpOffset(const Thing& creature) const override;
};
