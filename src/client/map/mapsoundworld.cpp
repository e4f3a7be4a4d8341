/*
 * Answers the sound system from g_gameVersion, g_sessionState and g_map at each call and keeps no
 * state of its own.
 */
#include "mapsoundworld.h"

#include "map.h"
#include "tile.h"

#include <client/things/item.h>
#include <client/things/sessionstate.h>
#include <client/version/gameversion.h>

uint16_t MapSoundWorld::getProtocolVersion() const
{
    return g_gameVersion.getProtocolVersion();
}

uint16_t MapSoundWorld::getClientVersion() const
{
    return g_gameVersion.getClientVersion();
}

std::optional<Position> MapSoundWorld::getLocalPlayerPosition() const
{
    const ThingPtr& player = g_sessionState.getLocalPlayer();
    // No player means no position at all, which the caller can tell from a real one.
    if (!player)
        return std::nullopt;
    return player->getPosition();
}

// Two items of one kind give their id twice; a missing tile gives an empty list.
std::vector<uint32_t> MapSoundWorld::getItemIdsAt(const Position& position) const
{
    std::vector<uint32_t> ids;
    if (const TilePtr& tile = g_map.getTile(position)) {
        for (const ItemPtr& item : tile->getItems())
            ids.push_back(item->getId());
    }
    return ids;
}
