#include "thingssession.h"

#include "creature.h"
#include "sessionstate.h"

#include <framework/core/standin.h>

namespace {

ThingsSession* g_thingsSession = nullptr;

}

CreaturePtr ThingsSession::getLocalPlayer() const
{
    // The cast gives null both when no player is set and when the stored object is not a Creature.
    return std::dynamic_pointer_cast<Creature>(g_sessionState.getLocalPlayer());
}

bool ThingsSession::isProtocolConnected() const
{
    return false;
}

void ThingsSession::send(const OutputMessagePtr& message)
{
    (void)message;
}

CreaturePtr ThingsSession::getAttackingCreature() const
{
    return nullptr;
}

CreaturePtr ThingsSession::getFollowingCreature() const
{
    return nullptr;
}

void ThingsSession::attack(const CreaturePtr& creature)
{
    (void)creature;
}

void ThingsSession::follow(const CreaturePtr& creature)
{
    (void)creature;
}

void ThingsSession::autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start)
{
    (void)directions;
    (void)start;
}

void ThingsSession::stop() {}

void ThingsSession::onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition)
{
    (void)newPosition;
    (void)oldPosition;
}

ThingsSession& thingsSession()
{
    return g_thingsSession ? *g_thingsSession : standIn<ThingsSession>();
}

void setThingsSession(ThingsSession* session)
{
    // The pointer is not owned: pass null before the session is destroyed.
    g_thingsSession = session;
}
