/*
 * Passes the game objects' calls on to g_game and g_sounds and holds no state of its own. The
 * protocol is fetched anew on each use, so a session that starts or ends between two calls is
 * noticed.
 */
#include "gamethingssession.h"

#include "game.h"

#include <framework/sound/soundmanager.h>

bool GameThingsSession::isProtocolConnected() const
{
    // A missing protocol counts as not connected.
    const SessionProtocolPtr& protocol = g_game.getProtocol();
    return protocol && protocol->isConnected();
}

void GameThingsSession::send(const OutputMessagePtr& message)
{
    // Without a protocol the message is dropped silently; whether the connection is up is not
    // tested here.
    if (const SessionProtocolPtr& protocol = g_game.getProtocol())
        protocol->sendMessage(message);
}

CreaturePtr GameThingsSession::getAttackingCreature() const
{
    return g_game.getAttackingCreature();
}

CreaturePtr GameThingsSession::getFollowingCreature() const
{
    return g_game.getFollowingCreature();
}

void GameThingsSession::attack(const CreaturePtr& creature)
{
    g_game.attack(creature);
}

void GameThingsSession::follow(const CreaturePtr& creature)
{
    g_game.follow(creature);
}

void GameThingsSession::autoWalk(const std::vector<Zmb::Direction>& directions, const Position& start)
{
    g_game.autoWalk(directions, start);
}

void GameThingsSession::stop()
{
    g_game.stop();
}

void GameThingsSession::onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition)
{
    g_sounds.onLocalPlayerMoved(newPosition, oldPosition);
}
