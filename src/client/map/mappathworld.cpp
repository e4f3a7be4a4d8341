/*
 * Turns the map's tiles into the plain facts a path search works with. A single lookup and the
 * walk over a floor both go through factsOf, which copies what matters into a value, so a search
 * can keep the facts without holding the tile.
 */
#include "mappathworld.h"

#include "creaturecalls.h"
#include "map.h"
#include "tile.h"

#include <client/map/minimap/minimap.h>
#include <client/things/thing.h>

#include <algorithm>

bool MapPathWorld::isAware(const Position& position) const
{
    return m_map.isAwareOfPosition(position);
}

PathTileFacts MapPathWorld::factsOf(const Tile& tile)
{
    const ThingList& things = tile.getThings();
    // The local player never blocks its own path, and neither does a creature that counts as
    // passable; one other creature is enough to block.
    const bool blocked = std::any_of(things.begin(), things.end(), [](const ThingPtr& thing) {
        return thing->isCreature() && !thing->isLocalPlayer() && !creatureCalls().isPassable(*thing);
    });
    return {
        .exists = true,
        .hasCreature = tile.hasCreatures(),
        .walkable = tile.isWalkable(false),
        .walkableIgnoringCreatures = tile.isWalkable(true),
        .notPathable = !tile.isPathable(),
        .blockedByCreature = blocked,
        .minimapColor = tile.getMinimapColorByte(),
        .groundSpeed = tile.getGroundSpeed(),
    };
}

PathTileFacts MapPathWorld::tileFacts(const Position& position) const
{
    const TilePtr& tile = m_map.getTile(position);
    return tile ? factsOf(*tile) : PathTileFacts{};
}

void MapPathWorld::forEachTile(uint8_t z, const std::function<void(const Position&, const PathTileFacts&)>& visit) const
{
    for (const TilePtr& tile : m_map.getTiles(z))
        visit(tile->getPosition(), factsOf(*tile));
}

const Minimap& MapPathWorld::minimap() const
{
    return g_minimap;
}
