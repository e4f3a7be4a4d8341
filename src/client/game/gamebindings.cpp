// g_game: so far the game version a session speaks.

#include "game.h"
#include "luabindings.h"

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

void registerGameBindings()
{
    constexpr std::string_view table = "g_game";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getProtocolVersion", &Game::getProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setProtocolVersion", &Game::setProtocolVersion, &g_game);
    g_lua.bindSingletonFunction(table, "getClientVersion", &Game::getClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "setClientVersion", &Game::setClientVersion, &g_game);
    g_lua.bindSingletonFunction(table, "getFeature", getFeature);
    g_lua.bindSingletonFunction(table, "setFeature", setFeature);
    g_lua.bindSingletonFunction(table, "enableFeature", enableFeature);
    g_lua.bindSingletonFunction(table, "disableFeature", disableFeature);
    g_lua.bindSingletonFunction(table, "isUsingProtobuf", &Game::isUsingProtobuf, &g_game);
    g_lua.bindSingletonFunction(table, "enableTileThingLuaCallback", &Game::enableTileThingLuaCallback, &g_game);
    g_lua.bindSingletonFunction(table, "isTileThingLuaCallbackEnabled", &Game::isTileThingLuaCallbackEnabled, &g_game);
}
