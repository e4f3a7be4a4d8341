// g_gameConfig: the drawing switches, the nameplate and bar animation of the
// game configuration, and the fonts it loads for texts on the map and in
// widgets.

#include "gameconfig.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>

// Publishes selected GameConfig members to scripts under one table name. Each entry pairs a member
// function with the address of the global object, so a script passes no instance and acts on the
// same configuration the C++ code reads.
void registerGameConfigBindings()
{
    constexpr std::string_view table = "g_gameConfig";
    g_lua.registerSingletonClass(table);
    // The four font-name getters below return empty strings until this has run, so they give a
    // usable name only afterwards.
    g_lua.bindSingletonFunction(table, "loadFonts", &GameConfig::loadFonts, &g_gameConfig);
    // Gives the scaled size, not the base one: a base of 32 at scale 2 reads as 64, and the result
    // stops at 255.
    g_lua.bindSingletonFunction(table, "getSpriteSize", &GameConfig::getSpriteSize, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "isDrawingInformationByWidget", &GameConfig::isDrawingInformationByWidget, &g_gameConfig);
    g_lua.bindSingletonFunction(
        table, "isAdjustCreatureInformationBasedCropSize", &GameConfig::isAdjustCreatureInformationBasedCropSize, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "isUseCropSizeForUIDraw", &GameConfig::isUseCropSizeForUIDraw, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "isExtendedViewUI", &GameConfig::isExtendedViewUI, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "setAnimateNameplateHealth", &GameConfig::setAnimateNameplateHealth, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "setAnimateNameplateMana", &GameConfig::setAnimateNameplateMana, &g_gameConfig);
    // A script may pass zero or a negative speed; the setter takes either as 1.
    g_lua.bindSingletonFunction(table, "setUiBarAnimationSpeed", &GameConfig::setUiBarAnimationSpeed, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "setShowDeathAnimation", &GameConfig::setShowDeathAnimation, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "getShieldBlinkTicks", &GameConfig::getShieldBlinkTicks, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "getCreatureNameFontName", &GameConfig::getCreatureNameFontName, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "getAnimatedTextFontName", &GameConfig::getAnimatedTextFontName, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "getStaticTextFontName", &GameConfig::getStaticTextFontName, &g_gameConfig);
    g_lua.bindSingletonFunction(table, "getWidgetTextFontName", &GameConfig::getWidgetTextFontName, &g_gameConfig);
}
