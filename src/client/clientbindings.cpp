// g_client: the opacity of effects and missiles, and of spell effects by
// whom they come from. The values are stored as given, outside 0..1 too.

#include "client.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>

// Each entry pairs a member function with the address of the one global g_client, so scripts call
// it on the table without holding an object. The quoted names are what scripts use: changing one
// breaks its callers, even where the C++ method stays the same.
void registerClientBindings()
{
    constexpr std::string_view table = "g_client";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "setEffectAlpha", &Client::setEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "setMissileAlpha", &Client::setMissileAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "setOwnSpellEffectAlpha", &Client::setOwnSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "setOtherPlayerSpellEffectAlpha", &Client::setOtherPlayerSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "setCreatureSpellEffectAlpha", &Client::setCreatureSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "setBossAreaCreatureEffectAlpha", &Client::setBossAreaCreatureEffectAlpha, &g_client);
    // Only the four spell-effect opacities can be read back through this table; the values given
    // to setEffectAlpha and setMissileAlpha have no getter here.
    g_lua.bindSingletonFunction(table, "getOwnSpellEffectAlpha", &Client::getOwnSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "getOtherPlayerSpellEffectAlpha", &Client::getOtherPlayerSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "getCreatureSpellEffectAlpha", &Client::getCreatureSpellEffectAlpha, &g_client);
    g_lua.bindSingletonFunction(table, "getBossAreaCreatureEffectAlpha", &Client::getBossAreaCreatureEffectAlpha, &g_client);
}
