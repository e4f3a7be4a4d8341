#include "creaturecalls.h"

namespace {

CreatureCalls g_standInCreatureCalls;
CreatureCalls* g_creatureCalls = &g_standInCreatureCalls;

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

void CreatureCalls::setColor(Thing& creature, const Color& color)
{
    (void)creature;
    (void)color;
}

CreatureCalls& creatureCalls()
{
    return *g_creatureCalls;
}

void setCreatureCalls(CreatureCalls* calls)
{
    g_creatureCalls = calls ? calls : &g_standInCreatureCalls;
}
