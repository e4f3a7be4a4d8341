#pragma once

// The map store's tables, registered at their places by the client's Lua API.

// g_map, after g_spriteAppearances.
void registerMapBindings();
// The class Tile, after LocalPlayer.
void registerTileBindings();
