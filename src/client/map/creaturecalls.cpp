/*
 * Holds the default answers to questions about creatures and the pointer through which another
 * implementation is installed. Callers go through creatureCalls(), which picks the installed
 * object or falls back to the defaults.
 */
#include "creaturecalls.h"

#include <framework/core/standin.h>

namespace {

// Not owned: nothing here deletes it, so an installed object must outlive its use or be removed by
// setting null.
CreatureCalls* g_creatureCalls = nullptr;

}

bool CreatureCalls::isPassable(const Thing& creature) const
{
    (void)creature;
    return false;
}

bool CreatureCalls::isInvisible(const Thing& creature) const
{
    (void)creature;
    return false;
}

uint8_t CreatureCalls::getHealthPercent(const Thing& creature) const
{
    (void)creature;
    // Full health, so by default no creature looks hurt.
    return 100;
}

void CreatureCalls::onDeath(Thing& creature)
{
    (void)creature;
}

Color CreatureCalls::getColor(const Thing& creature) const
{
    (void)creature;
    return Color::white;
}

// The colour is dropped, so getColor still answers white afterwards.
void CreatureCalls::setColor(Thing& creature, const Color& color)
{
    (void)creature;
    (void)color;
}

bool CreatureCalls::isWalking(const Thing& creature) const
{
    (void)creature;
    return false;
}

Position CreatureCalls::getLastStepFromPosition(const Thing& creature) const
{
    (void)creature;
    return {};
}

Position CreatureCalls::getStepDestination(const Thing& creature) const
{
    (void)creature;
    return {};
}

Zmb::Direction CreatureCalls::getDirection(const Thing& creature) const
{
    (void)creature;
    return Zmb::South;
}

float CreatureCalls::getStepProgress(const Thing& creature) const
{
    (void)creature;
    // Agrees with isWalking, which is false by default.
    return 0;
}

bool CreatureCalls::containsPoint(const Thing& creature, const Point& point) const
{
    (void)creature;
    (void)point;
    return false;
}

Point CreatureCalls::getWalkOffset(const Thing& creature) const
{
    (void)creature;
    return {};
}

int CreatureCalls::getDrawElevation(const Thing& creature) const
{
    (void)creature;
    return 0;
}

int64_t CreatureCalls::getDeathTime(const Thing& creature) const
{
    (void)creature;
    return 0;
}

PointF CreatureCalls::getJumpOffset(const Thing& creature) const
{
    (void)creature;
    return {};
}

CreatureCalls& creatureCalls()
{
    // Looked up on each call, so a reference kept from earlier does not follow a later
    // setCreatureCalls.
    return g_creatureCalls ? *g_creatureCalls : standIn<CreatureCalls>();
}

void setCreatureCalls(CreatureCalls* calls)
{
    // Replaces the previous object; null brings the defaults back.
    g_creatureCalls = calls;
}
