#include "clientservices.h"

#include <client/game/game.h>

bool GameSession::getFeature(Zmb::GameFeature feature) const
{
    return g_game.getFeature(feature);
}
