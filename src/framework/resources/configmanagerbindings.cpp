// g_configs: the settings document and the further configuration documents
// scripts load and create by file name.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/resources/configmanager.h>

// Gives scripts the g_configs table, whose functions all act on the one global ConfigManager.
// Scripts get their Config documents from it and can drop them or choose the render backend by
// name. Starting and ending the manager, reading the ini file, and the atlas size and font getters
// are not bound, so they stay with the C++ side.
void registerConfigManagerBindings()
{
    constexpr std::string_view table = "g_configs";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "getSettings", &ConfigManager::getSettings, &g_configs);
    g_lua.bindSingletonFunction(table, "get", &ConfigManager::get, &g_configs);
    g_lua.bindSingletonFunction(table, "loadSettings", &ConfigManager::loadSettings, &g_configs);
    g_lua.bindSingletonFunction(table, "load", &ConfigManager::load, &g_configs);
    g_lua.bindSingletonFunction(table, "unload", &ConfigManager::unload, &g_configs);
    g_lua.bindSingletonFunction(table, "setRenderBackend", &ConfigManager::setRenderBackend, &g_configs);
    g_lua.bindSingletonFunction(table, "getRenderBackend", &ConfigManager::getRenderBackend, &g_configs);
    g_lua.bindSingletonFunction(table, "create", &ConfigManager::create, &g_configs);
    g_lua.bindSingletonFunction(table, "saveSettings", &ConfigManager::saveSettings, &g_configs);
}
