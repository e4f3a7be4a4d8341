#pragma once

// The tables of the layers below the Lua engine, which cannot bind
// themselves: the global functions and the core's singletons.

void registerGlobalBindings();
void registerClockBindings();
void registerLoggerBindings();
void registerStatsBindings();
