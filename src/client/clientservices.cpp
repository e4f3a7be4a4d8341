/*
 * Answers the version and feature queries from g_game, even for the base session.
 */
#include "clientservices.h"

#include <client/game/game.h>

bool GameSession::getFeature(Zmb::GameFeature feature) const
{
    return g_game.getFeature(feature);
}

uint16_t GameSession::getProtocolVersion() const
{
    return g_game.getProtocolVersion();
}
