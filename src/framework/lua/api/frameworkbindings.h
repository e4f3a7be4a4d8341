#pragma once

// The registration of one bound class or singleton each, called in order by
// registerFrameworkLuaApi.

void registerGlobalBindings();
void registerPlatformBindings();
void registerApplicationBindings();
void registerCryptBindings();
void registerClockBindings();
void registerConfigManagerBindings();
void registerLoggerBindings();
void registerModuleManagerBindings();
void registerDispatcherBindings();
void registerResourceManagerBindings();
void registerStatsBindings();
void registerConfigBindings();
void registerModuleBindings();
void registerEventBindings();
void registerScheduledEventBindings();
void registerGraphicalApplicationBindings();
