#pragma once

// The game session's table, registered at its place by the client's Lua API.

// g_game, after g_satelliteMap.
void registerGameBindings();
