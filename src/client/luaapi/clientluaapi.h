#pragma once

// Puts the game client's singletons, global functions and classes into the
// Lua state, once, after the framework's (registerFrameworkLuaApi) and
// before the first script runs.
void registerClientLuaApi();
