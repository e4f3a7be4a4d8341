#pragma once

// The registration of one bound class or singleton each, called in order by
// registerFrameworkLuaApi.

void registerApplicationBindings();
void registerLoggerBindings();
void registerDispatcherBindings();
void registerEventBindings();
void registerScheduledEventBindings();
