// g_minimap: the minimap's file, its image import and its clean-up.

#include "luabindings.h"
#include "minimap.h"

#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

// The member functions are bound to the one g_minimap object, so scripts change the same blocks as
// C++ code that uses it. A failed load or save reaches them as false, not as an exception.
void registerMinimapBindings()
{
    constexpr std::string_view table = "g_minimap";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "clean", &Minimap::clean, &g_minimap);
    g_lua.bindSingletonFunction(table, "loadImage", &Minimap::loadImage, &g_minimap);
    // Takes a name and a rectangle but only logs a warning.
    g_lua.bindSingletonFunction(table, "saveImage", [](const std::string& fileName, const Rect&) {
        g_logger.warning("g_minimap.saveImage is not supported: '{}' is not written", fileName);
    });
    g_lua.bindSingletonFunction(table, "loadZbmm", &Minimap::loadZbmm, &g_minimap);
    g_lua.bindSingletonFunction(table, "saveZbmm", &Minimap::saveZbmm, &g_minimap);
}
