#include "gamethingssession.h"

#include "game.h"

#include <framework/sound/soundmanager.h>

bool GameThingsSession::isProtocolConnected() const
{
    const SessionProtocolPtr& protocol = g_game.getProtocol();
    return protocol && protocol->isConnected();
}

void GameThingsSession::send(const OutputMessagePtr& message)
{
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

void GameThingsSession::onLocalPlayerMoved(const Position& newPosition, const Position& oldPosition)
{
    g_sounds.onLocalPlayerMoved(newPosition, oldPosition);
}
