// g_sprites: the sprite file of the client version and the sprite scale.

#include "luabindings.h"
#include "spritemanager.h"

#include <framework/lua/luabinder.h>

// Scripts work on the one global g_sprites object, so what they load, unload or scale is the same
// state the C++ side reads. The table is registered first and then named by each binding. Reading
// sprite images and reopening the streams are not bound here.
void registerSpriteManagerBindings()
{
    constexpr std::string_view table = "g_sprites";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "loadSpr", &SpriteManager::loadSpr, &g_sprites);
    g_lua.bindSingletonFunction(table, "unload", &SpriteManager::unload, &g_sprites);
    g_lua.bindSingletonFunction(table, "isLoaded", &SpriteManager::isLoaded, &g_sprites);
    g_lua.bindSingletonFunction(table, "getSprSignature", &SpriteManager::getSprSignature, &g_sprites);
    g_lua.bindSingletonFunction(table, "getSpritesCount", &SpriteManager::getSpritesCount, &g_sprites);
    g_lua.bindSingletonFunction(table, "setScaleFactor", &SpriteManager::setScaleFactor, &g_sprites);
    g_lua.bindSingletonFunction(table, "getScaleFactor", &SpriteManager::getScaleFactor, &g_sprites);
}
