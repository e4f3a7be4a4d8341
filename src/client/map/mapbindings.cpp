// g_map: the tiles, things and creatures of the described world.

#include "luabindings.h"
#include "map.h"
#include "tile.h"

#include <client/things/item.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>

namespace {

TilePtr getMapTile(const Position& position)
{
    return g_map.getTile(position);
}

TilePtr createMapTile(const Position& position)
{
    return g_map.createTile(position);
}

}

void registerMapBindings()
{
    constexpr std::string_view table = "g_map";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "addThing", &Map::addThing, &g_map);
    g_lua.bindSingletonFunction(table, "getThing", &Map::getThing, &g_map);
    g_lua.bindSingletonFunction(table, "removeThingByPos", &Map::removeThingByPos, &g_map);
    g_lua.bindSingletonFunction(table, "removeThing", &Map::removeThing, &g_map);
    g_lua.bindSingletonFunction(table, "removeThingColor", &Map::removeThingColor, &g_map);
    g_lua.bindSingletonFunction(table, "colorizeThing", &Map::colorizeThing, &g_map);
    g_lua.bindSingletonFunction(table, "clean", &Map::clean, &g_map);
    g_lua.bindSingletonFunction(table, "cleanTile", &Map::cleanTile, &g_map);
    g_lua.bindSingletonFunction(table, "getTile", getMapTile);
    g_lua.bindSingletonFunction(table, "getTiles", &Map::getTiles, &g_map);
    g_lua.bindSingletonFunction(table, "setCentralPosition", &Map::setCentralPosition, &g_map);
    g_lua.bindSingletonFunction(table, "getCentralPosition", &Map::getCentralPosition, &g_map);
    g_lua.bindSingletonFunction(table, "getCreatureById", &Map::getCreatureById, &g_map);
    g_lua.bindSingletonFunction(table, "removeCreatureById", &Map::removeCreatureById, &g_map);
    g_lua.bindSingletonFunction(table, "createTile", createMapTile);
    g_lua.bindSingletonFunction(table, "setWidth", &Map::setWidth, &g_map);
    g_lua.bindSingletonFunction(table, "setHeight", &Map::setHeight, &g_map);
    g_lua.bindSingletonFunction(table, "getSize", &Map::getSize, &g_map);
    g_lua.bindSingletonFunction(table, "beginGhostMode", &Map::beginGhostMode, &g_map);
    g_lua.bindSingletonFunction(table, "endGhostMode", &Map::endGhostMode, &g_map);
    g_lua.bindSingletonFunction(table, "findItemsById", &Map::findItemsById, &g_map);
    g_lua.bindSingletonFunction(table, "setFloatingEffect", &Map::setFloatingEffect, &g_map);
    g_lua.bindSingletonFunction(table, "isDrawingFloatingEffects", &Map::isDrawingFloatingEffects, &g_map);
    g_lua.bindSingletonFunction(table, "getMinimapColor", &Map::getMinimapColor, &g_map);
}
