#include "mapthingsworld.h"

#include "map.h"
#include "tile.h"

void MapThingsWorld::addAttachedWidget(const UIWidgetPtr& widget, const AttachableObjectPtr& owner)
{
    g_map.addAttachedWidget(widget, owner);
}

bool MapThingsWorld::isWidgetAttached(const UIWidgetPtr& widget) const
{
    return g_map.isWidgetAttached(widget);
}

bool MapThingsWorld::removeAttachedWidget(const UIWidgetPtr& widget)
{
    return g_map.removeAttachedWidget(widget);
}

AttachableObjectPtr MapThingsWorld::getTile(const Position& position) const
{
    return g_map.getTile(position);
}

ThingsWorld::TileHooks MapThingsWorld::getTileHooks(const Position& position) const
{
    const TilePtr& tile = g_map.getTile(position);
    if (!tile)
        return {};
    return {.hasTile = true, .hookSouth = tile->hasFlag(Tile::HookSouth), .hookEast = tile->hasFlag(Tile::HookEast)};
}

Position MapThingsWorld::getCentralPosition() const
{
    return g_map.getCentralPosition();
}

ThingsWorld::AwareExtents MapThingsWorld::getAwareExtents() const
{
    const AwareRange& range = g_map.getAwareRange();
    return {.left = range.left, .top = range.top};
}

void MapThingsWorld::removeThing(const ThingPtr& thing)
{
    g_map.removeThing(thing);
}
