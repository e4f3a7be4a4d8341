#pragma once

// The names the client's own Lua registration adds to the framework's tables.

// g_sounds.getDebugSnapshot.
void registerSoundDebugSnapshotBindings();
