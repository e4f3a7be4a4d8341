#pragma once

// Puts the framework's functions, singletons and classes into the Lua state,
// once, right after g_lua.init() and before any script runs. The client adds
// its own afterwards (registerClientLuaApi).
void registerFrameworkLuaApi();
