// UIMap: the widget that shows the game world through its map view.

#include "luabindings.h"
#include "luatypenames.h"

#include "uimap.h"

#include <client/map/tile.h>
#include <client/map/view/mapviewgeometry.h>
#include <client/map/view/visiblefloors.h>
#include <client/things/creature.h>
#include <framework/graphics/gl/paintershaderprogram.h>
#include <framework/lua/luabinder.h>
#include <framework/ui/nativewidgetcreates.h>

#include <string_view>

// Gives scripts the UIMap class: the class itself first, then the maker for new widgets, then the
// methods one by one. The quoted names are what scripts call, so a renamed C++ method needs only
// its pointer changed here, while a changed quoted name breaks the scripts that use it.
void registerUIMapBindings()
{
    g_lua.registerClass<UIMap, UIWidget>();
    // Each call makes a new widget through the default constructor, and the returned shared
    // pointer carries its ownership. UIMinimap, by contrast, has to be made through its create().
    NativeWidgetCreates::bind<UIMap>([] { return std::make_shared<UIMap>(); });
    // The widget's own override runs: the call goes through the virtual slot.
    g_lua.bindClassMemberFunction<UIMap>("drawSelf", &UIWidget::drawSelf);
    // A bare member address compiles only while the method has a single overload, since the binder
    // takes the signature from the pointer. A second overload of a method listed this way makes
    // its line ambiguous until a static_cast picks one, as is done for setShader. A changed
    // parameter or return type likewise changes what scripts pass or get, with no edit here.
    g_lua.bindClassMemberFunction<UIMap>("movePixels", &UIMap::movePixels);
    g_lua.bindClassMemberFunction<UIMap>("setZoom", &UIMap::setZoom);
    g_lua.bindClassMemberFunction<UIMap>("zoomIn", &UIMap::zoomIn);
    g_lua.bindClassMemberFunction<UIMap>("zoomOut", &UIMap::zoomOut);
    g_lua.bindClassMemberFunction<UIMap>("followCreature", &UIMap::followCreature);
    g_lua.bindClassMemberFunction<UIMap>("setCameraPosition", &UIMap::setCameraPosition);
    // The zoom limits go by direction here, setMaxZoomIn and setMaxZoomOut, where UIMinimap has
    // setMixZoom and setMaxZoom, so a script can't set the limits of both widgets with the same
    // calls.
    g_lua.bindClassMemberFunction<UIMap>("setMaxZoomIn", &UIMap::setMaxZoomIn);
    g_lua.bindClassMemberFunction<UIMap>("setMaxZoomOut", &UIMap::setMaxZoomOut);
    g_lua.bindClassMemberFunction<UIMap>("lockVisibleFloor", &UIMap::lockVisibleFloor);
    g_lua.bindClassMemberFunction<UIMap>("unlockVisibleFloor", &UIMap::unlockVisibleFloor);
    g_lua.bindClassMemberFunction<UIMap>("setVisibleDimension", &UIMap::setVisibleDimension);
    g_lua.bindClassMemberFunction<UIMap>("setFloorViewMode", &UIMap::setFloorViewMode);
    g_lua.bindClassMemberFunction<UIMap>("setDrawNames", &UIMap::setDrawNames);
    g_lua.bindClassMemberFunction<UIMap>("setDrawHealthBars", &UIMap::setDrawHealthBars);
    g_lua.bindClassMemberFunction<UIMap>("setDrawLights", &UIMap::setDrawLights);
    g_lua.bindClassMemberFunction<UIMap>("setLimitVisibleDimension", &UIMap::setLimitVisibleDimension);
    g_lua.bindClassMemberFunction<UIMap>("setDrawManaBar", &UIMap::setDrawManaBar);
    g_lua.bindClassMemberFunction<UIMap>("setDrawPartyManaBar", &UIMap::setDrawPartyManaBar);
    g_lua.bindClassMemberFunction<UIMap>("setDrawPlayerBars", &UIMap::setDrawPlayerBars);
    g_lua.bindClassMemberFunction<UIMap>("setDrawPlayerNames", &UIMap::setDrawPlayerNames);
    g_lua.bindClassMemberFunction<UIMap>("setKeepAspectRatio", &UIMap::setKeepAspectRatio);
    // The name is read as a text view: nil or a table gives the empty name.
    g_lua.bindClassMemberFunction<UIMap>(
        "setShader", static_cast<void (UIMap::*)(std::string_view, float, float)>(&UIMap::setShader));
    g_lua.bindClassMemberFunction<UIMap>("getShader", &UIMap::getShader);
    g_lua.bindClassMemberFunction<UIMap>("getNextShader", &UIMap::getNextShader);
    g_lua.bindClassMemberFunction<UIMap>("isSwitchingShader", &UIMap::isSwitchingShader);
    g_lua.bindClassMemberFunction<UIMap>("setMinimumAmbientLight", &UIMap::setMinimumAmbientLight);
    // This list has no reader for the value, nor for setDrawViewportEdge below, so a script that
    // means to put an old value back has to remember what it last set.
    g_lua.bindClassMemberFunction<UIMap>("setShadowFloorIntensity", &UIMap::setShadowFloorIntensity);
    g_lua.bindClassMemberFunction<UIMap>("setLimitVisibleRange", &UIMap::setLimitVisibleRange);
    g_lua.bindClassMemberFunction<UIMap>("setDrawViewportEdge", &UIMap::setDrawViewportEdge);
    // The readers don't follow one naming pattern: setDrawNames pairs with isDrawingNames,
    // setLimitVisibleDimension with isLimitedVisibleDimension, and setLimitVisibleRange with
    // isLimitVisibleRangeEnabled. A reader's name can't be built from its setter's by one rule.
    g_lua.bindClassMemberFunction<UIMap>("isDrawingNames", &UIMap::isDrawingNames);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingHealthBars", &UIMap::isDrawingHealthBars);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingLights", &UIMap::isDrawingLights);
    g_lua.bindClassMemberFunction<UIMap>("isLimitedVisibleDimension", &UIMap::isLimitedVisibleDimension);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingManaBar", &UIMap::isDrawingManaBar);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingPartyManaBar", &UIMap::isDrawingPartyManaBar);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingHarmony", &UIMap::isDrawingHarmony);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingPlayerBars", &UIMap::isDrawingPlayerBars);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingPlayerNames", &UIMap::isDrawingPlayerNames);
    g_lua.bindClassMemberFunction<UIMap>("isLimitVisibleRangeEnabled", &UIMap::isLimitVisibleRangeEnabled);
    g_lua.bindClassMemberFunction<UIMap>("isKeepAspectRatioEnabled", &UIMap::isKeepAspectRatioEnabled);
    g_lua.bindClassMemberFunction<UIMap>("isInRange", &UIMap::isInRange);
    g_lua.bindClassMemberFunction<UIMap>("getVisibleDimension", &UIMap::getVisibleDimension);
    g_lua.bindClassMemberFunction<UIMap>("getFloorViewMode", &UIMap::getFloorViewMode);
    g_lua.bindClassMemberFunction<UIMap>("getFollowingCreature", &UIMap::getFollowingCreature);
    g_lua.bindClassMemberFunction<UIMap>("getCameraPosition", &UIMap::getCameraPosition);
    g_lua.bindClassMemberFunction<UIMap>("getTilePoint", &UIMap::getTilePoint);
    g_lua.bindClassMemberFunction<UIMap>("getTileRect", &UIMap::getTileRect);
    g_lua.bindClassMemberFunction<UIMap>("getPosition", &UIMap::getPosition);
    g_lua.bindClassMemberFunction<UIMap>("getPositionOffset", &UIMap::getPositionOffset);
    g_lua.bindClassMemberFunction<UIMap>("getTile", &UIMap::getTile);
    g_lua.bindClassMemberFunction<UIMap>("getMaxZoomIn", &UIMap::getMaxZoomIn);
    g_lua.bindClassMemberFunction<UIMap>("getMaxZoomOut", &UIMap::getMaxZoomOut);
    g_lua.bindClassMemberFunction<UIMap>("getZoom", &UIMap::getZoom);
    g_lua.bindClassMemberFunction<UIMap>("getMinimumAmbientLight", &UIMap::getMinimumAmbientLight);
    g_lua.bindClassMemberFunction<UIMap>("getSpectators", &UIMap::getSpectators);
    g_lua.bindClassMemberFunction<UIMap>("getSightSpectators", &UIMap::getSightSpectators);
    // From here to setFloorFading the entries are setters with no reader in this list.
    g_lua.bindClassMemberFunction<UIMap>("setCrosshairTexture", &UIMap::setCrosshairTexture);
    g_lua.bindClassMemberFunction<UIMap>("setDrawHighlightTarget", &UIMap::setDrawHighlightTarget);
    g_lua.bindClassMemberFunction<UIMap>("setCursorAnimations", &UIMap::setCursorAnimations);
    g_lua.bindClassMemberFunction<UIMap>("setAntiAliasingMode", &UIMap::setAntiAliasingMode);
    g_lua.bindClassMemberFunction<UIMap>("setFloorFading", &UIMap::setFloorFading);
    g_lua.bindClassMemberFunction<UIMap>("clearTiles", &UIMap::clearTiles);
    // This name and setDrawOwnHarmonyBar call the same C++ setter, as isDrawingHarmony and
    // isDrawingOwnHarmonyBar call the same reader. The two pairs are one setting: after a call
    // through either name the last value wins, and scripts can't set them apart. A change to the
    // method reaches both names.
    g_lua.bindClassMemberFunction<UIMap>("setDrawHarmony", &UIMap::setDrawHarmony);
    g_lua.bindClassMemberFunction<UIMap>("setDrawOwnHarmonyBar", &UIMap::setDrawHarmony);
    g_lua.bindClassMemberFunction<UIMap>("isDrawingOwnHarmonyBar", &UIMap::isDrawingHarmony);
}
