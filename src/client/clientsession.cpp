/*
 * Forwards to g_game without state; version and feature queries stay with the base.
 */
#include "clientsession.h"

#include <client/game/game.h>

bool ClientSession::isOnline() const
{
    return g_game.isOnline();
}

void ClientSession::resetGameStates()
{
    g_game.resetGameStates();
}

void ClientSession::releaseProtocol()
{
    g_game.releaseProtocol();
}
