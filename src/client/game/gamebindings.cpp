// g_game: the game session, its state and the game version it speaks.

#include "game.h"
#include "luabindings.h"
#include "luatypenames.h"
#include "sessionrecordpushes.h"

#include <client/things/container.h>
#include <client/things/localplayer.h>
#include <framework/lua/luabinder.h>

namespace {

// Feature numbers are checked whole: a script's 256 is no feature 0.
bool getFeature(int64_t number)
{
    return g_game.getFeature(GameVersion::checkedFeature(number));
}

void setFeature(int64_t number, bool enabled)
{
    g_game.setFeature(GameVersion::checkedFeature(number), enabled);
}

void enableFeature(int64_t number)
{
    setFeature(number, true);
}

void disableFeature(int64_t number)
{
    setFeature(number, false);
}

}

// The rows keep the order of the published API; the actions of the player
// take their places among them as the session learns them.
void registerGameBindings()
{
    constexpr std::string_view table = "g_game";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "loginWorld", &Game::loginWorld, &g_game);
    g_lua.bindSingletonFunction(table, "playRecord", &Game::playRecord, &g_game);
    g_lua.bindSingletonFunction(table, "cancelLogin", &Game::cancelLogin, &g_game);
    g_lua.bindSingletonFunction(table, "forceLogout", &Game::forceLogout, &g_game);
    g_lua.bindSingletonFunction(table, "safeLogout", &Game::safeLogout, &g_game);
    g_lua.bindSingletonFunction(table, "getUnjustifiedPoints", &Game::getUnjustifiedPoints, &g_game);
    g_lua.bindSingletonFunction(table, "getOpenPvpSituations", &Game::getOpenPvpSituations, &g_game);
    g_lua.bindSingletonFunction(table, "ping", &Game::ping, &g_game);
    g_lua.bindSingletonFunction(table, "setPingDelay", &Game::setPingDelay, &g_game);
    g_lua.bindSingletonFunction(table, "setNewPingDelay", &Game::setNewPingDelay, &g_game);
    g_lua.bindSingletonFunction(table, "setConnectionStabilityOptimisation", &Game::setConnectionStabilityOptimisation, &g_game);
    g_lua.bindSingletonFunction(table, "isConnectionStabilityOptimisation", &Game::isConnectionStabilityOptimisation, &g_game);
    g_lua.bindSingletonFunction(table, "changeMapAwareRange", &Game::changeMapAwareRange, &g_game);
    g_lua.bindSingletonFunction(table, "resetLootHighlightVisibilityCache", &Game::resetLootHighlightVisibilityCache, &g_game);
    g_lua.bindSingletonFunction(table, "canReportBugs", &Game::canReportBugs, &g_game);
    g_lua.bindSingletonFunction(table, "canExivaOptions", &Game::canExivaOptions, &g_game);
    g_lua.bindSingletonFunction(table, "isOnline", &Game::isOnline, &g_game);
    g_lua.bindSingletonFunction(table, "isLogging", &Game::isLogging, &g_game);
    g_lua.bindSingletonFunction(table, "isDead", &Game::isDead, &g_game);
    g_lua.bindSingletonFunction(table, "isConnectionOk", &Game::isConnectionOk, &g_game);
    g_lua.bindSingletonFunction(table, "getPing", &Game::getPing, &g_game);
    g_lua.bindSingletonFunction(table, "getRecivedPacketsCount", &Game::getRecivedPacketsCount, &g_game);
    g_lua.bindSingletonFunction(table, "getRecivedPacketsSize", &Game::getRecivedPacketsSize, &g_game);
    g_lua.bindSingletonFunction(table, "getContainer", &Game::getContainer, &g_game);
    g_lua.bindSingletonFunction(table, "getContainers", &Game::getContainers, &g_game);
    g_lua.bindSingletonFunction(table, "getServerBeat", &Game::getServerBeat, &g_game);
    g_lua.bindSingletonFunction(table, "getLocalPlayer", &Game::getLocalPlayer, &g_game);
    g_lua.bindSingletonFunction(table, "getProtocolGame", &Game::getProtocolGame, &g_game);
    g_lua.bindSingletonFunction(table, "getProtocolVersion", &Game::getProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setProtocolVersion", &Game::setProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "getClientVersion", &Game::getClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setClientVersion", &Game::setClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setCustomOs", &Game::setCustomOs, &g_game);
    g_lua.bindSingletonFunction(table, "getOs", &Game::getOs, &g_game);
    g_lua.bindSingletonFunction(table, "getCharacterName", &Game::getCharacterName, &g_game);
    g_lua.bindSingletonFunction(table, "getWorldName", &Game::getWorldName, &g_game);
    g_lua.bindSingletonFunction(table, "getGMActions", &Game::getGMActions, &g_game);
    g_lua.bindSingletonFunction(table, "getFeature", getFeature);
    g_lua.bindSingletonFunction(table, "setFeature", setFeature);
    g_lua.bindSingletonFunction(table, "enableFeature", enableFeature);
    g_lua.bindSingletonFunction(table, "disableFeature", disableFeature);
    g_lua.bindSingletonFunction(table, "isGM", &Game::isGM, &g_game);
    g_lua.bindSingletonFunction(table, "isUsingProtobuf", &Game::isUsingProtobuf, &g_game);
    g_lua.bindSingletonFunction(table, "enableTileThingLuaCallback", &Game::enableTileThingLuaCallback, &g_game);
    g_lua.bindSingletonFunction(table, "isTileThingLuaCallbackEnabled", &Game::isTileThingLuaCallbackEnabled, &g_game);
    g_lua.bindSingletonFunction(table, "getWalkMaxSteps", &Game::getWalkMaxSteps, &g_game);
    g_lua.bindSingletonFunction(table, "setWalkMaxSteps", &Game::setWalkMaxSteps, &g_game);
}
