/*
 * Starts Lua and its bindings before setting the versions, and on the way out clears them to 0
 * before ending Lua. The log level returns to info, whatever it was before.
 */
#include "gamesession.h"

#include <client/client.h>
#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>

BenchGameSession::BenchGameSession(uint16_t version)
{
    g_logger.setLevel(Fw::LogError);
    g_lua.init();
    registerFrameworkLuaApi();
    Client::registerLuaFunctions();
    g_game.setClientVersion(version);
    g_game.setProtocolVersion(version);
}

BenchGameSession::~BenchGameSession()
{
    g_game.setClientVersion(0);
    g_game.setProtocolVersion(0);
    g_lua.terminate();
    g_logger.setLevel(Fw::LogInfo);
}
