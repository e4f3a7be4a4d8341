// g_satelliteMap: loading the picture, and the overlays scripts lay on it.

#include "luabindings.h"
#include "satellitemap.h"

#include <framework/core/color.h>
#include <framework/lua/luabinder.h>

// Most methods are bound directly to the one g_satelliteMap object, so their C++ parameters are
// what a script passes. Lambdas stand in where the script's arguments differ from the method's.
// Changing a bound method's signature therefore changes the script interface too.
void registerSatelliteMapBindings()
{
    constexpr std::string_view table = "g_satelliteMap";
    g_lua.registerSingletonClass(table);
    // The two numbers scripts pass are not used.
    g_lua.bindSingletonFunction(table, "loadFloors", [](const std::string& basePath, int, int) { return g_satelliteMap.loadFloors(basePath); });
    g_lua.bindSingletonFunction(table, "clear", &SatelliteMap::clear, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "hasChunksForView", &SatelliteMap::hasChunksForView, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "clearHighlight", &SatelliteMap::clearHighlight, &g_satelliteMap);
    // Scripts pass a corner and a size, stored as inclusive corners: x 100 with width 10 covers
    // 100 to 109. A width of 0 is still stored, with x2 one below x1.
    g_lua.bindSingletonFunction(table, "addHighlightMask", &SatelliteMap::addHighlightMask, &g_satelliteMap);
    // Scripts give the colour as text, so it is parsed here before the setter sees it.
    g_lua.bindSingletonFunction(table, "setHighlightColor", [](const std::string& text) { g_satelliteMap.setHighlightColor(Color::fromText(text)); });
    g_lua.bindSingletonFunction(table, "clearCityLabels", &SatelliteMap::clearCityLabels, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "addCityLabel", &SatelliteMap::addCityLabel, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "maskContains", &SatelliteMap::maskContains, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "clearPoiMarkers", &SatelliteMap::clearPoiMarkers, &g_satelliteMap);
    g_lua.bindSingletonFunction(table, "addPoiMarker", &SatelliteMap::addPoiMarker, &g_satelliteMap);
}
