#pragma once

// The event layer's tables and classes, registered in order by the framework's Lua API.

void registerDispatcherBindings();
void registerEventBindings();
void registerScheduledEventBindings();
