// The aware area of the map: its range, the central position, and the
// pruning of what lies outside them.

#include "map.h"
#include "tile.h"

#include <client/things/sessionstate.h>
#include <client/things/thing.h>
#include <client/version/gameversion.h>
#include <framework/core/logger.h>
#include <framework/events/eventdispatcher.h>
#include <framework/resources/gameconfig.h>
#include <framework/sound/soundmanager.h>

#include <algorithm>
#include <cmath>

namespace {

// A step of the central position longer than this is a jump.
constexpr double kLongestStep = 1.5;

uint8_t saturatedTimesFour(uint8_t value)
{
    return static_cast<uint8_t>(std::min(255, value * 4));
}

}

void Map::setAwareRange(const AwareRange& range)
{
    m_aware.setRange(range);
    removeUnawareThings();
}

void Map::resetAwareRange()
{
    const Size& viewport = g_gameConfig.getViewport();
    setAwareRange(AwareArea::rangeOfViewport(viewport.width, viewport.height));
}

void Map::removeUnawareThings()
{
    // Scripts run while creatures leave their tiles: the loop walks a copy.
    std::vector<ThingPtr> unaware;
    for (const auto& [id, creature] : m_knownCreatures) {
        if (!isAwareOfPosition(creature->getPosition()))
            unaware.push_back(creature);
    }
    for (const ThingPtr& creature : unaware)
        removeThing(creature);

    // The area as it stands now: the prune runs later, on another thread.
    m_texts.removeUnaware([aware = m_aware](const Position& position) { return aware.isAware(position); });
    if (g_gameVersion.getFeature(Zmb::GameKeepUnawareTiles))
        return;
    dropUnawareTiles();
}

void Map::dropUnawareTiles()
{
    AwareRange range = getAwareRange();
    if (g_gameVersion.getFeature(Zmb::GameWideTileAwareRange)) {
        // NOTE: held at 255 where four times the range would wrap round to a
        // smaller one and drop the tiles the server still describes.
        range = {saturatedTimesFour(range.left), saturatedTimesFour(range.top), saturatedTimesFour(range.right),
            saturatedTimesFour(range.bottom)};
    }

    // The tiles leave their slots first and are cleaned afterwards, since a
    // clean runs scripts, which may change the blocks.
    std::vector<TilePtr> dropped;
    const auto dropFromBlock = [&](TileBlockTable::Block& block) {
        bool kept = false;
        for (TilePtr& tile : block) {
            if (!tile)
                continue;
            if (isAwareOfPosition(tile->getPosition(), range)) {
                kept = true;
                continue;
            }
            dropped.push_back(std::move(tile));
            tile.reset();
        }
        return !kept;
    };
    for (MapFloor& floor : m_floors)
        floor.blocks.eraseIf(dropFromBlock);
    for (const TilePtr& tile : dropped) {
        if (!tile->isEmpty())
            tile->clean();
        notifyTileUpdate(tile->getPosition(), nullptr, TileUpdate::Clean);
    }
    if (!dropped.empty())
        g_sounds.requestAmbienceRescan();
}

void Map::setCentralPosition(const Position& position)
{
    const Position old = getCentralPosition();
    if (position == old)
        return;
    m_aware.setCentralPosition(position);
    removeUnawareThings();

    const double distance = std::hypot(static_cast<double>(position.x) - old.x, static_cast<double>(position.y) - old.y);
    if (!old.isValid() || old.z != position.z || distance > kLongestStep)
        g_sounds.requestAmbienceRescan();

    g_dispatcher.addEvent([this] { forcePlayerPositionUpdate(); });
    for (MapListener* view : m_mapViews)
        view->onCentralPositionChange();
}

// The server may move the view without moving the player's creature (a
// teleport, a floor change described as a new map); the player then stands
// where the view is centred.
void Map::forcePlayerPositionUpdate()
{
    const ThingPtr player = g_sessionState.getLocalPlayer();
    const Position& central = getCentralPosition();
    if (!player || player->getPosition() == central)
        return;
    const TilePtr& tile = getTile(player->getPosition());
    if (tile && tile->getThingStackPos(player) != -1)
        return;
    player->onDisappear();
    player->setPosition(central);
    player->onAppear();
    g_logger.debug("forced player position update");
}
