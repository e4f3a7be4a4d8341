#pragma once

// The draw pools' atlas table, registered at its place by the framework's Lua API.

void registerAtlasBindings();
