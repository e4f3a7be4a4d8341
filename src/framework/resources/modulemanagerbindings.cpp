// g_modules: finding, loading and reloading the modules of the work
// directory.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/resources/module.h>
#include <framework/resources/modulemanager.h>

#include <vector>

namespace {

// In load order, as an array.
std::vector<ModulePtr> getModules()
{
    // A snapshot, so a script may load or unload modules while it walks the array, although each
    // of those calls reorders the list behind it.
    const std::deque<ModulePtr>& modules = g_modules.modules();
    return {modules.begin(), modules.end()};
}

}

// Publishes the one g_modules object as a Lua table of the same name, registered before its
// functions are bound. The member functions are bound together with the object's address, so
// scripts call them without passing it.
void registerModuleManagerBindings()
{
    constexpr std::string_view table = "g_modules";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "discoverModules", &ModuleManager::discoverModules, &g_modules);
    g_lua.bindSingletonFunction(table, "autoLoadModules", &ModuleManager::autoLoadModules, &g_modules);
    g_lua.bindSingletonFunction(table, "discoverModule", &ModuleManager::discoverModule, &g_modules);
    g_lua.bindSingletonFunction(table, "ensureModuleLoaded", &ModuleManager::ensureModuleLoaded, &g_modules);
    g_lua.bindSingletonFunction(table, "unloadModules", &ModuleManager::unloadModules, &g_modules);
    g_lua.bindSingletonFunction(table, "reloadModules", &ModuleManager::reloadModules, &g_modules);
    g_lua.bindSingletonFunction(table, "getModule", &ModuleManager::getModule, &g_modules);
    // Bound to the local function above, which returns a vector where the member returns a deque.
    g_lua.bindSingletonFunction(table, "getModules", &getModules);
    // Holds a module only while a load runs, the innermost one when loads are nested.
    g_lua.bindSingletonFunction(table, "getCurrentModule", &ModuleManager::getCurrentModule, &g_modules);
    g_lua.bindSingletonFunction(table, "enableAutoReload", &ModuleManager::enableAutoReload, &g_modules);
    g_lua.bindSingletonFunction(table, "isAutoReloadEnabled", &ModuleManager::isAutoReloadEnabled, &g_modules);
}
