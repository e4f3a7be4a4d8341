#pragma once

// What the map asks of the creatures on it, beyond what every thing answers.
// The creature classes live with the game objects and answer these for
// themselves once they install their calls (setCreatureCalls); until then
// the stand-in answers as for a plain creature: not passable, visible,
// alive, standing still and facing south, no death to play, and a draw
// colour kept nowhere.
//
// Every call comes from the logic thread, with a thing whose isCreature()
// is true.

#include <framework/core/color.h>
#include <framework/core/direction.h>
#include <framework/core/point.h>
#include <framework/core/position.h>

#include <cstdint>

class Thing;

class CreatureCalls
{
public:
    virtual ~CreatureCalls() = default;

    // The server lets others walk through it.
    virtual bool isPassable(const Thing& creature) const;
    // Its outfit is the invisibility effect.
    virtual bool isInvisible(const Thing& creature) const;
    virtual uint8_t getHealthPercent(const Thing& creature) const;
    // Starts its death fade and raises its "onDeath".
    virtual void onDeath(Thing& creature);
    // The colour it is drawn in: white, or the selection's yellow.
    virtual Color getColor(const Thing& creature) const;
    virtual void setColor(Thing& creature, const Color& color);
    // Its step: whether one is under way, where it started, and how far it
    // has gone (the time since it began over the step's duration).
    virtual bool isWalking(const Thing& creature) const;
    virtual Position getLastStepFromPosition(const Thing& creature) const;
    // Where its current step ends, and the way it faces.
    virtual Position getStepDestination(const Thing& creature) const;
    virtual Zmb::Direction getDirection(const Thing& creature) const;
    virtual float getStepProgress(const Thing& creature) const;
    // Where it is drawn, for picking it under a pixel point of its tile:
    // whether its drawn square holds the point, the offset of its step and
    // the elevation it stands on, in pixels.
    virtual bool containsPoint(const Thing& creature, const Point& point) const;
    virtual Point getWalkOffset(const Thing& creature) const;
    virtual int getDrawElevation(const Thing& creature) const;
    // The clock milliseconds at which its death fade started.
    virtual int64_t getDeathTime(const Thing& creature) const;
    // How far its jump lifts it now, in pixels.
    virtual PointF getJumpOffset(const Thing& creature) const;
};

CreatureCalls& creatureCalls();
// Null restores the stand-in.
void setCreatureCalls(CreatureCalls* calls);
