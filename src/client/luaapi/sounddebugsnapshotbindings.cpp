// g_sounds.getDebugSnapshot: added to the framework's g_sounds table, which
// exists by the time the client registers its names.

#include "luabindings.h"

#include <client/luaapi/sounddebugsnapshotpushes.h>
#include <framework/lua/luabinder.h>
#include <framework/sound/sounddebugsnapshot.h>
#include <framework/sound/soundmanager.h>

void registerSoundDebugSnapshotBindings()
{
    g_lua.bindSingletonFunction("g_sounds", "getDebugSnapshot", &SoundManager::getDebugSnapshot, &g_sounds);
}
