// g_map: the tiles, things and creatures of the described world.

#include "luabindings.h"
#include "map.h"
#include "tile.h"

#include <client/things/animatedtext.h>
#include <client/things/item.h>
#include <client/things/luatypenames.h>
#include <client/things/statictext.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/lua/luainterface.h>

// The options table of g_map.findEveryPath, read as strings.
struct EveryPathOptions
{
    // Option names to their text, handed on to Map::findEveryPath as they were read; an option the
    // script left out has no entry here.
    std::map<std::string, std::string> values;
};

ZB_TYPE_NAME(EveryPathOptions, "class std::map<std::string,std::string>");

// NOTE: a boolean reads as "1" or "0": as a plain string it would read as
// "", and `true` would switch its option off.
bool luavalue_cast(int index, EveryPathOptions& options);

// Gives false with options untouched when the value is no table. Otherwise each entry is written
// over whatever options already holds, and the Lua stack ends at the height it had on entry. Keys
// are kept as text, so the number 1 and the string "1" land on the same entry.
bool luavalue_cast(int index, EveryPathOptions& options)
{
    if (!g_lua.isTable(index))
        return false;
    // The walk pushes values, which would make a relative index such as -1 point at something
    // else, so the table is pinned by its absolute index first.
    const int table = g_lua.absoluteIndex(index);
    // A nil key starts the walk at the first entry. Each next takes the key from the top and
    // pushes the following key and its value; at the end it pushes nothing, which leaves the stack
    // balanced.
    g_lua.pushNil();
    while (g_lua.next(table)) {
        // A copy of the key is read, since reading a number as a string
        // would change the key the walk goes on from.
        g_lua.pushValue(-2);
        const std::string key = g_lua.toString(-1);
        g_lua.pop();
        // With the key's copy popped, -1 is the value again. A table {a = true, b = "x"} yields
        // "1" for a and "x" for b.
        options.values[key] = g_lua.isBoolean(-1) ? (g_lua.toBoolean(-1) ? "1" : "0") : g_lua.toString(-1);
        // Drops the value only: the key stays on top, where next expects it.
        g_lua.pop();
    }
    return true;
}

namespace {

// Returned by value, so the caller holds a count of its own even if the tile leaves its slot in
// the map.
TilePtr getMapTile(const Position& position)
{
    return g_map.getTile(position);
}

TilePtr createMapTile(const Position& position)
{
    return g_map.createTile(position);
}

// The parameter type leads the options argument through the luavalue_cast above, while
// Map::findEveryPath takes the bare map of strings.
EveryPathResult findEveryMapPath(const Position& start, int maxDistance, const EveryPathOptions& options)
{
    return g_map.findEveryPath(start, maxDistance, options.values);
}

}

// The member functions are bound together with &g_map, so a script calls g_map.clean() without
// passing an object. The table is registered before anything is bound to it.
void registerMapBindings()
{
    constexpr std::string_view table = "g_map";
    g_lua.registerSingletonClass(table);
    g_lua.bindSingletonFunction(table, "isLookPossible", &Map::isLookPossible, &g_map);
    g_lua.bindSingletonFunction(table, "addThing", &Map::addThing, &g_map);
    g_lua.bindSingletonFunction(table, "addStaticText", &Map::addStaticText, &g_map);
    g_lua.bindSingletonFunction(table, "addAnimatedText", &Map::addAnimatedText, &g_map);
    g_lua.bindSingletonFunction(table, "getThing", &Map::getThing, &g_map);
    g_lua.bindSingletonFunction(table, "removeThingByPos", &Map::removeThingByPos, &g_map);
    g_lua.bindSingletonFunction(table, "removeThing", &Map::removeThing, &g_map);
    g_lua.bindSingletonFunction(table, "removeThingColor", &Map::removeThingColor, &g_map);
    g_lua.bindSingletonFunction(table, "colorizeThing", &Map::colorizeThing, &g_map);
    g_lua.bindSingletonFunction(table, "clean", &Map::clean, &g_map);
    g_lua.bindSingletonFunction(table, "cleanTexts", &Map::cleanTexts, &g_map);
    g_lua.bindSingletonFunction(table, "endGhostMode", &Map::endGhostMode, &g_map);
    g_lua.bindSingletonFunction(table, "cleanTile", &Map::cleanTile, &g_map);
    g_lua.bindSingletonFunction(table, "setCentralPosition", &Map::setCentralPosition, &g_map);
    // A free function that reaches g_map itself, so no instance is given; createTile and
    // findEveryPath below are bound the same way.
    g_lua.bindSingletonFunction(table, "getTile", getMapTile);
    g_lua.bindSingletonFunction(table, "createTile", createMapTile);
    g_lua.bindSingletonFunction(table, "getTiles", &Map::getTiles, &g_map);
    g_lua.bindSingletonFunction(table, "getCentralPosition", &Map::getCentralPosition, &g_map);
    g_lua.bindSingletonFunction(table, "getCreatureById", &Map::getCreatureById, &g_map);
    g_lua.bindSingletonFunction(table, "removeCreatureById", &Map::removeCreatureById, &g_map);
    g_lua.bindSingletonFunction(table, "getSpectators", &Map::getSpectators, &g_map);
    g_lua.bindSingletonFunction(table, "getSpectatorsInRange", &Map::getSpectatorsInRange, &g_map);
    g_lua.bindSingletonFunction(table, "getSpectatorsInRangeEx", &Map::getSpectatorsInRangeEx, &g_map);
    g_lua.bindSingletonFunction(table, "findPath", &Map::findPath, &g_map);
    g_lua.bindSingletonFunction(table, "setWidth", &Map::setWidth, &g_map);
    g_lua.bindSingletonFunction(table, "setHeight", &Map::setHeight, &g_map);
    g_lua.bindSingletonFunction(table, "getSize", &Map::getSize, &g_map);
    g_lua.bindSingletonFunction(table, "beginGhostMode", &Map::beginGhostMode, &g_map);
    g_lua.bindSingletonFunction(table, "findItemsById", &Map::findItemsById, &g_map);
    g_lua.bindSingletonFunction(table, "setFloatingEffect", &Map::setFloatingEffect, &g_map);
    g_lua.bindSingletonFunction(table, "isDrawingFloatingEffects", &Map::isDrawingFloatingEffects, &g_map);
    g_lua.bindSingletonFunction(table, "getMinimapColor", &Map::getMinimapColor, &g_map);
    g_lua.bindSingletonFunction(table, "isSightClear", &Map::isSightClear, &g_map);
    g_lua.bindSingletonFunction(table, "findEveryPath", findEveryMapPath);
    g_lua.bindSingletonFunction(table, "getSpectatorsByPattern", &Map::getSpectatorsByPattern, &g_map);
}
