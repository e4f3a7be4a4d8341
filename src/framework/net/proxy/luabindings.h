#pragma once

// The proxy layer's table, registered at its place by the framework's Lua API.

void registerProxyBindings();
