#pragma once

// The map layer's tables, registered at their places by the client's Lua API.

// g_map, after g_spriteAppearances.
void registerMapBindings();
// g_minimap, after g_map.
void registerMinimapBindings();
// g_satelliteMap, after g_minimap.
void registerSatelliteMapBindings();
// The class Tile, after LocalPlayer.
void registerTileBindings();
