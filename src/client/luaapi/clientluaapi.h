#pragma once

// Puts the game client's singletons, global functions and classes into the
// Lua state, once, after the framework's (registerFrameworkLuaApi) and
// before the first script runs. The client's own table (g_client) lives in
// the layer above this one, which hands in its registration to run at its
// place in the order.
void registerClientLuaApi(void (*registerClientBindings)());
