/*
 * Passes the world hooks to the global map stores and wraps the game map widget for the client.
 */
#include "clientworld.h"

#include "clientmapwidget.h"

#include <client/map/map.h>
#include <client/map/minimap/minimap.h>
#include <client/map/satellite/satellitemap.h>
#include <client/ui/uimap.h>
#include <framework/ui/uimanager.h>

void ClientWorld::init()
{
    g_map.init();
}

void ClientWorld::clean()
{
    g_map.clean();
    g_minimap.clean();
    g_satelliteMap.clear();
}

MapWidgetPtr ClientWorld::findMapWidget(std::string_view id) const
{
    const UIWidgetPtr& root = g_ui.getRootWidget();
    if (!root)
        return nullptr;
    // The cast yields null both for an unknown id and for a widget that is no UIMap.
    UIMapPtr widget = std::dynamic_pointer_cast<UIMap>(root->recursiveGetChildById(id));
    if (!widget || widget->isDestroyed())
        return nullptr;
    return std::make_shared<ClientMapWidget>(widget);
}
