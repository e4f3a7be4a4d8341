// g_paperdolls: the paperdoll definitions that scripts register.

#include "luabindings.h"
#include "paperdoll.h"
#include "paperdollmanager.h"

#include <framework/lua/luabinder.h>

// Puts the methods of the one g_paperdolls object within reach of scripts, with registerPaperdoll
// under the shorter name "register". The table is registered first, then the functions are bound
// to it; size() stays on the C++ side.
void registerPaperdollManagerBindings()
{
    constexpr std::string_view table = "g_paperdolls";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "register", &PaperdollManager::registerPaperdoll, &g_paperdolls);
    g_lua.bindSingletonFunction(table, "getById", &PaperdollManager::getById, &g_paperdolls);
    g_lua.bindSingletonFunction(table, "remove", &PaperdollManager::remove, &g_paperdolls);
    g_lua.bindSingletonFunction(table, "clear", &PaperdollManager::clear, &g_paperdolls);
}
