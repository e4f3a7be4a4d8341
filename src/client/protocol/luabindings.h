#pragma once

// The game protocol's classes, registered at their places by the client's
// Lua API.

// ProtocolGame, first of the client's classes.
void registerProtocolGameBindings();
