// g_things: loading thing definitions and looking up thing types and races.

#include "assetrecordpushes.h"
#include "luabindings.h"
#include "luatypenames.h"
#include "thingtype.h"
#include "thingtypemanager.h"

#include <framework/lua/luabinder.h>

// Each call pairs a script name with a method and the address of the one global manager, so
// scripts pass no object.
void registerThingTypeManagerBindings()
{
    constexpr std::string_view table = "g_things";
    // The table is registered before functions are bound to it.
    g_lua.registerSingletonClass(table);
    // The loaders report failure differently: this one throws, while loadStaticData and loadDat
    // log and answer false.
    g_lua.bindSingletonFunction(table, "loadAppearances", &ThingTypeManager::loadAppearances, &g_things);
    g_lua.bindSingletonFunction(table, "loadStaticData", &ThingTypeManager::loadStaticData, &g_things);
    g_lua.bindSingletonFunction(table, "loadDat", &ThingTypeManager::loadDat, &g_things);
    g_lua.bindSingletonFunction(table, "loadZbml", &ThingTypeManager::loadZbml, &g_things);
    g_lua.bindSingletonFunction(table, "isDatLoaded", &ThingTypeManager::isDatLoaded, &g_things);
    g_lua.bindSingletonFunction(table, "getDatSignature", &ThingTypeManager::getDatSignature, &g_things);
    g_lua.bindSingletonFunction(table, "getContentRevision", &ThingTypeManager::getContentRevision, &g_things);
    g_lua.bindSingletonFunction(table, "getThingType", &ThingTypeManager::getThingType, &g_things);
    // The script name differs from the method on purpose of lifetime: the C++ getThingTypes()
    // gives plain pointers that end with the next load, so scripts get the shared list.
    g_lua.bindSingletonFunction(table, "getThingTypes", &ThingTypeManager::shareThingTypes, &g_things);
    g_lua.bindSingletonFunction(table, "findThingTypeByAttr", &ThingTypeManager::findThingTypeByAttr, &g_things);
    g_lua.bindSingletonFunction(table, "getCyclopediaItemName", &ThingTypeManager::getCyclopediaItemName, &g_things);
    g_lua.bindSingletonFunction(table, "getRaceData", &ThingTypeManager::getRaceData, &g_things);
    g_lua.bindSingletonFunction(table, "getRacesByName", &ThingTypeManager::getRacesByName, &g_things);
}
