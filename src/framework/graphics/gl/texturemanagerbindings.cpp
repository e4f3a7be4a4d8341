// g_textures: what scripts may do with the texture cache.

#include "luabindings.h"

#include <framework/graphics/gl/texturemanager.h>
#include <framework/lua/luabinder.h>

// Registers the g_textures table for scripts and then binds three of the manager's methods to it,
// each called on the one global manager; the table has to exist before its functions.
void registerTextureManagerBindings()
{
    constexpr std::string_view table = "g_textures";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "preload", &TextureManager::preload, &g_textures);
    g_lua.bindSingletonFunction(table, "clearCache", &TextureManager::clearCache, &g_textures);
    g_lua.bindSingletonFunction(table, "liveReload", &TextureManager::liveReload, &g_textures);
}
