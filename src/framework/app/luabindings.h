#pragma once

// The application layer's tables, registered at their places by the framework's Lua API.

// The two blocks of g_app.
void registerApplicationBindings();
void registerGraphicalApplicationBindings();
// g_window and g_mouse, right after the second block of g_app.
void registerWindowBindings();
void registerMouseBindings();
// The client update's entries of g_resources, after the table exists.
void registerClientUpdateBindings();
