// The map's side of its views: the tile changes, walks and Shift presses
// they hear of, and the tiles they hold without a count of their own.

#include "map.h"
#include "tile.h"

#include <client/assets/thingtype.h>
#include <client/map/minimap/minimap.h>
#include <client/things/thing.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/window/platformwindow.h>

#include <algorithm>

void Map::addMapView(MapListener& view)
{
    if (std::find(m_mapViews.begin(), m_mapViews.end(), &view) == m_mapViews.end())
        m_mapViews.push_back(&view);
}

void Map::removeMapView(MapListener& view)
{
    std::erase(m_mapViews, &view);
}

void Map::notifyTileUpdate(const Position& position, const ThingPtr& thing, TileUpdate operation)
{
    if (!isStorable(position))
        return;
    const ThingType* type = thing ? thing->getThingType() : nullptr;
    const bool opaque = type && type->isOpaque();
    for (MapListener* view : m_mapViews)
        view->onTileUpdate(position, opaque, operation);
    if (thing && thing->isItem()) {
        const TilePtr& tile = getTile(position);
        g_minimap.updateTile(position, tile ? tile->getMinimapTile() : kNoMapTileMinimapTile);
    }
}

void Map::requestViewsRepaint()
{
    g_drawPool.repaint(DrawPoolType::CreatureInformation);
    g_drawPool.repaint(DrawPoolType::ForegroundMap);
    for (MapListener* view : m_mapViews)
        view->onViewsRepaint();
}

void Map::notifyWorldLightChange()
{
    for (MapListener* view : m_mapViews)
        view->onWorldLightChange();
}

void Map::listenToShift()
{
    if (m_listeningToShift)
        return;
    m_listeningToShift = true;
    g_window.addInputListener(makeShiftListener());
}

std::function<void(const InputEvent&)> Map::makeShiftListener()
{
    // NOTE: the window calls its listeners on the main thread, while the
    // logic thread changes the tiles that the views highlight and asks the
    // cursor table: the listener only tells the logic thread of a change.
    return [this, held = false](const InputEvent& event) mutable {
        const bool shift = (event.keyboardModifiers & Fw::KeyboardShiftModifier) != 0;
        if (shift == held)
            return;
        held = shift;
        g_dispatcher.addEvent([this, shift] { setShiftHeld(shift); });
    };
}

void Map::setShiftHeld(bool held)
{
    m_shiftHeld = held;
    for (MapListener* view : m_mapViews)
        view->onShiftChange(held);
}

void Map::releaseViewTiles()
{
    for (MapListener* view : m_mapViews)
        view->onTilesReleased();
}
