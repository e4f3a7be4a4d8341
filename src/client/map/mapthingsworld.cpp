/*
 * Lets the things reach the map without knowing its classes, by passing their calls on to g_map
 * and its tiles. Tiles travel as AttachableObjectPtr and are turned back by asTile, which yields
 * null for anything else, so calls on such an object do nothing or return a fallback. Lookups by
 * position likewise answer for a missing tile with a fixed value.
 */
#include "mapthingsworld.h"

#include "map.h"
#include "tile.h"

#include <client/things/creature.h>

namespace {

// The tiles the things hold are the map's (getTile, getOrCreateTile).
Tile* asTile(const AttachableObjectPtr& object)
{
    // The cast is unchecked, so isTile has to be asked first. The result is borrowed: it is valid
    // only while the object passed in lives.
    return object && object->isTile() ? static_cast<Tile*>(object.get()) : nullptr;
}

}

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

// Without a tile the default value is returned; hasTile is what tells that from a tile without
// hooks.
ThingsWorld::TileHooks MapThingsWorld::getTileHooks(const Position& position) const
{
    const TilePtr& tile = g_map.getTile(position);
    if (!tile)
        return {};
    return {.hasTile = true, .hookSouth = tile->hasFlag(Tile::HookSouth), .hookEast = tile->hasFlag(Tile::HookEast)};
}

// 0 stands for a missing tile, so a caller that divides by the speed has to check for it.
uint16_t MapThingsWorld::getGroundSpeed(const Position& position) const
{
    const TilePtr& tile = g_map.getTile(position);
    return tile ? tile->getGroundSpeed() : 0;
}

// -1 marks a missing tile and leaves 0 free for a tile without elevation.
int MapThingsWorld::getTileElevation(const Position& position) const
{
    const TilePtr& tile = g_map.getTile(position);
    return tile ? tile->getDrawElevation() : -1;
}

int MapThingsWorld::getElevationOfTile(const AttachableObjectPtr& object) const
{
    const Tile* tile = asTile(object);
    return tile ? tile->getDrawElevation() : -1;
}

// A missing tile cannot be shot at, whatever the distance.
bool MapThingsWorld::canShoot(const Position& position, int distance) const
{
    const TilePtr& tile = g_map.getTile(position);
    return tile && tile->canShoot(distance);
}

void MapThingsWorld::updateSelectedThing(const Position& position)
{
    if (const TilePtr& tile = g_map.getTile(position))
        tile->updateSelectedThing();
}

AttachableObjectPtr MapThingsWorld::getOrCreateTile(const Position& position)
{
    return g_map.getOrCreateTile(position);
}

void MapThingsWorld::addWalkingCreature(const AttachableObjectPtr& object, const CreaturePtr& creature)
{
    if (Tile* tile = asTile(object))
        tile->addWalkingCreature(creature);
}

void MapThingsWorld::removeWalkingCreature(const AttachableObjectPtr& object, const CreaturePtr& creature)
{
    if (Tile* tile = asTile(object))
        tile->removeWalkingCreature(creature);
}

// The position reported is the tile's own, not the thing's, and the change is always passed on as
// an Add.
void MapThingsWorld::notifyTileUpdate(const AttachableObjectPtr& object, const ThingPtr& thing)
{
    if (const Tile* tile = asTile(object))
        g_map.notifyTileUpdate(tile->getPosition(), thing, Map::TileUpdate::Add);
}

void MapThingsWorld::requestViewsRepaint()
{
    g_map.requestViewsRepaint();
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

void MapThingsWorld::findPathAsync(const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback)
{
    g_map.findPathAsync(start, goal, std::move(callback));
}

void MapThingsWorld::removeThing(const ThingPtr& thing)
{
    g_map.removeThing(thing);
}

// Works on the list directly instead of posting, so it belongs on the thread that drains the
// foreground-map dispatcher. The result is dropped: a text that has already left needs nothing
// more.
void MapThingsWorld::removeStaticText(const StaticTextPtr& text)
{
    g_map.getTexts().removeStaticText(text);
}

void MapThingsWorld::removeAnimatedText(const AnimatedTextPtr& text)
{
    g_map.getTexts().removeAnimatedText(text);
}
