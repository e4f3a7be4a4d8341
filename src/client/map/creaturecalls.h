#pragma once

// What the map asks of the creatures on it, beyond what every thing answers.
// The creature classes live with the game objects and answer these for
// themselves once they install their calls (setCreatureCalls); until then
// the stand-in answers as for a plain creature: not passable, visible,
// alive, no death to play, and a draw colour kept nowhere.
//
// Every call comes from the logic thread, with a thing whose isCreature()
// is true.

#include <framework/core/color.h>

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
};

CreatureCalls& creatureCalls();
// Null restores the stand-in.
void setCreatureCalls(CreatureCalls* calls);
