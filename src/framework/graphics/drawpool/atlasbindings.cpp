// g_atlas: how full the atlases are that the draw pools draw into. Scripts
// ask the draw pools, which know which atlas each of them uses.

#include "luabindings.h"

#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/lua/luabinder.h>

void registerAtlasBindings()
{
    constexpr std::string_view table = "g_atlas";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getStats", &DrawPoolManager::getStats, &g_drawPool);
}
