#pragma once

// The HTTP client's table, registered at its place by the framework's Lua API.

void registerHttpBindings();
