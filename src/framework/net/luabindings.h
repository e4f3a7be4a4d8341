#pragma once

// The network layer's tables and classes, registered in order by the framework's Lua API.

void registerCryptBindings();
