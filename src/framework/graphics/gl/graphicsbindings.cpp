// g_graphics: what scripts may know of the GL context.

#include "luabindings.h"

#include <framework/graphics/gl/graphics.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

// Each entry ties a script name to a getter and the one g_graphics object, so scripts read the
// values as they stand at the call; the driver strings are empty until init() finds a context.
void registerGraphicsBindings()
{
    constexpr std::string_view table = "g_graphics";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getViewportSize", &Graphics::getViewportSize, &g_graphics);
    g_lua.bindSingletonFunction(table, "getVendor", &Graphics::getVendor, &g_graphics);
    g_lua.bindSingletonFunction(table, "getRenderer", &Graphics::getRenderer, &g_graphics);
    g_lua.bindSingletonFunction(table, "getVersion", &Graphics::getVersion, &g_graphics);
}
