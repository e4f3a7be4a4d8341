#pragma once

// The resource layer's tables and classes, registered in order by the framework's Lua API.

void registerConfigManagerBindings();
void registerModuleManagerBindings();
void registerResourceManagerBindings();
void registerConfigBindings();
void registerModuleBindings();

// g_gameConfig belongs to the game client's tables: the client's Lua API
// registers it, after g_game.
void registerGameConfigBindings();
