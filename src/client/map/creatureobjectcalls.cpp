/*
 * Answers the map's questions about a creature by casting the Thing to Creature and asking the
 * object itself. Nothing is stored or cached here, so each answer reflects the creature's state at
 * the moment of the call. Nearly all methods forward a single call; hasNegativeDisplacement is the
 * exception and works out its answer from the outfit and the thing types.
 */
#include "creatureobjectcalls.h"

#include <client/assets/thingtype.h>
#include <client/things/creature.h>

namespace {

// The map asks only of things whose isCreature() is true.
const Creature& asCreature(const Thing& thing)
{
    // The cast makes no check at run time: a thing that is not a Creature gives undefined
    // behaviour, so callers must test isCreature() first.
    return static_cast<const Creature&>(thing);
}

}

bool CreatureObjectCalls::isPassable(const Thing& creature) const
{
    return asCreature(creature).isPassable();
}

bool CreatureObjectCalls::isInvisible(const Thing& creature) const
{
    return asCreature(creature).isInvisible();
}

uint8_t CreatureObjectCalls::getHealthPercent(const Thing& creature) const
{
    return asCreature(creature).getHealthPercent();
}

void CreatureObjectCalls::onDeath(Thing& creature)
{
    static_cast<Creature&>(creature).onDeath();
}

Color CreatureObjectCalls::getColor(const Thing& creature) const
{
    return asCreature(creature).getDrawColor();
}

void CreatureObjectCalls::setColor(Thing& creature, const Color& color)
{
    static_cast<Creature&>(creature).setDrawColor(color);
}

bool CreatureObjectCalls::isWalking(const Thing& creature) const
{
    return asCreature(creature).isWalking();
}

Position CreatureObjectCalls::getLastStepFromPosition(const Thing& creature) const
{
    return asCreature(creature).getLastStepFromPosition();
}

Position CreatureObjectCalls::getStepDestination(const Thing& creature) const
{
    // The end of the last step serves as the destination, so the answer comes from the same step
    // as getLastStepFromPosition.
    return asCreature(creature).getLastStepToPosition();
}

Zmb::Direction CreatureObjectCalls::getDirection(const Thing& creature) const
{
    return asCreature(creature).getDirection();
}

float CreatureObjectCalls::getStepProgress(const Thing& creature) const
{
    return asCreature(creature).getStepProgress();
}

bool CreatureObjectCalls::containsPoint(const Thing& creature, const Point& point) const
{
    return asCreature(creature).containsPoint(point);
}

Point CreatureObjectCalls::getWalkOffset(const Thing& creature) const
{
    return asCreature(creature).getWalkOffset();
}

int CreatureObjectCalls::getDrawElevation(const Thing& creature) const
{
    return asCreature(creature).getDrawElevation();
}

int64_t CreatureObjectCalls::getDeathTime(const Thing& creature) const
{
    // Hands out the start tick of the death timer, not the time elapsed since then.
    return asCreature(creature).getDeathTimer().startTicks();
}

PointF CreatureObjectCalls::getJumpOffset(const Thing& creature) const
{
    return asCreature(creature).getJumpOffset();
}

bool CreatureObjectCalls::hasNegativeDisplacement(const Thing& creature) const
{
    const Creature& object = asCreature(creature);
    // An outfit of another category answers false before any thing type is looked at.
    if (object.getOutfit().getCategory() != ThingCategoryCreature)
        return false;
    // A missing type counts as not negative, and one axis below zero is enough: (0, -8) gives
    // true, (8, 0) gives false.
    const auto negative = [](const ThingType* type) { return type && (type->getDisplacementX() < 0 || type->getDisplacementY() < 0); };
    return negative(object.getThingType()) || negative(object.getMountType());
}
