#pragma once

// g_minimap, after g_map: registered at its place by the client's Lua API.
void registerMinimapBindings();
