#pragma once

// The platform's table, registered in order by the framework's Lua API.

void registerPlatformBindings();
