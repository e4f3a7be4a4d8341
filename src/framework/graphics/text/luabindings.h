#pragma once

// The fonts' table, registered at its place by the framework's Lua API.

void registerFontManagerBindings();
