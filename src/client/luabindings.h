#pragma once

// The client's own table. The client sits above its Lua API's layer, so it
// hands this registration to the list (registerClientLuaApi), which runs it
// at its place.

// g_client, after g_gameConfig.
void registerClientBindings();
