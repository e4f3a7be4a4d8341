#pragma once

// The registration of one bound class or singleton each, called in order by
// registerFrameworkLuaApi.

void registerGlobalBindings();
void registerPlatformBindings();
void registerApplicationBindings();
void registerClockBindings();
void registerLoggerBindings();
void registerDispatcherBindings();
void registerEventBindings();
void registerScheduledEventBindings();
void registerGraphicalApplicationBindings();
