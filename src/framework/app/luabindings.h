#pragma once

// The two blocks of g_app, registered at their places by the framework's Lua API.

void registerApplicationBindings();
void registerGraphicalApplicationBindings();
