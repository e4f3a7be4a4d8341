// g_shaders: the scripts' shader programs. Everything that compiles or links
// runs later on the main thread, so the calls return before it is done.

#include "luabindings.h"

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/lua/luabinder.h>

void registerShaderManagerBindings()
{
    constexpr std::string_view table = "g_shaders";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "createShader", &ShaderManager::createShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "createFragmentShader", &ShaderManager::createFragmentShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "createFragmentShaderFromCode", &ShaderManager::createFragmentShaderFromCode, &g_shaders);
    g_lua.bindSingletonFunction(table, "setupMapShader", &ShaderManager::setupMapShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "setupTextShader", &ShaderManager::setupTextShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "setupItemShader", &ShaderManager::setupItemShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "setupOutfitShader", &ShaderManager::setupOutfitShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "setupMountShader", &ShaderManager::setupMountShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "addMultiTexture", &ShaderManager::addMultiTexture, &g_shaders);
    g_lua.bindSingletonFunction(table, "setScreenShader", &ShaderManager::setScreenShader, &g_shaders);
    g_lua.bindSingletonFunction(table, "getShader", &ShaderManager::getShader, &g_shaders);
    // The programs own GL objects, which are released on the main thread.
    g_lua.bindSingletonFunction(table, "clear", [] { g_mainThreadDispatcher.addEvent([] { g_shaders.clear(); }); });
}
