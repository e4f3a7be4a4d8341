#pragma once

// g_satelliteMap, after g_minimap: registered at its place by the client's Lua API.
void registerSatelliteMapBindings();
