// The player's walk requests: steps, predicted where the map allows, sent
// alone where only the server knows, or waiting for the running step; paths;
// turns and the stop.

#include "game.h"

#include "gamecallbacks.h"

#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/things/localplayer.h>
#include <framework/core/logger.h>
#include <framework/resources/gameconfig.h>

namespace {

bool isDirection(Zmb::Direction direction)
{
    return direction < Zmb::InvalidDirection;
}

// A step the player cannot be seen to take may still be one the server
// allows: down or up a floor, onto a square the map does not know, or onto
// one that holds nothing yet.
bool mayStepUnpredicted(const Position& from, const Position& target, const TilePtr& targetTile)
{
    if (target.z + 1 <= g_gameConfig.getMaxZ()) {
        const TilePtr& below = g_map.getTile(Position(target.x, target.y, static_cast<uint8_t>(target.z + 1)));
        if (below && below->hasElevation(3))
            return true;
    }
    const TilePtr& standing = g_map.getTile(from);
    if (standing && standing->hasElevation(3) && target.z > 0) {
        const TilePtr& above = g_map.getTile(Position(target.x, target.y, static_cast<uint8_t>(target.z - 1)));
        if (above && above->isWalkable(false))
            return true;
    }
    return !targetTile || targetTile->isEmpty();
}

}

bool Game::walk(Zmb::Direction direction, bool schedule)
{
    if (!canPerformGameAction() || !isDirection(direction))
        return false;
    const LocalPlayerPtr player = getLocalPlayer();
    if (!player)
        return false;

    if (player->isAutoWalking()) {
        m_protocol->sendStop();
        player->autoWalk(player->getPosition().translatedToDirection(direction), false);
        return false;
    }
    if (!player->canWalk(false))
        return scheduleWalk(*player, direction, schedule);

    m_walkSchedule.cancel();
    const Position target = player->getPosition().translatedToDirection(direction);
    const TilePtr& tile = g_map.getTile(target);
    if (tile && tile->isWalkable(false)) {
        player->preWalk(direction);
    } else if (mayStepUnpredicted(player->getPosition(), target, tile)) {
        player->lockWalk(kUnpredictedStepLockMs);
    } else {
        return false;
    }

    if (isFollowing())
        follow(nullptr);
    raiseGameCallback("onWalk", direction);
    forceWalk(direction);
    m_lastWalkDirection = direction;
    return true;
}

bool Game::scheduleWalk(LocalPlayer& player, Zmb::Direction direction, bool schedule)
{
    if (direction == m_walkSchedule.getDirection())
        return false;
    const double remaining = static_cast<double>(player.getStepDuration()) - static_cast<double>(player.getWalkTicksElapsed());
    const int delay = WalkSchedule::delayFor(remaining);
    if (!schedule)
        return false;
    // A step that still cannot start when it fires is not scheduled again.
    m_walkSchedule.schedule(direction, delay, [this](Zmb::Direction step) { walk(step, false); });
    return false;
}

void Game::forceWalk(Zmb::Direction direction)
{
    if (!canPerformGameAction())
        return;
    SessionProtocol& protocol = *m_protocol;
    switch (direction) {
    case Zmb::North: protocol.sendWalkNorth(); break;
    case Zmb::East: protocol.sendWalkEast(); break;
    case Zmb::South: protocol.sendWalkSouth(); break;
    case Zmb::West: protocol.sendWalkWest(); break;
    case Zmb::NorthEast: protocol.sendWalkNorthEast(); break;
    case Zmb::SouthEast: protocol.sendWalkSouthEast(); break;
    case Zmb::SouthWest: protocol.sendWalkSouthWest(); break;
    case Zmb::NorthWest: protocol.sendWalkNorthWest(); break;
    default: break;
    }
    raiseGameCallback("onForceWalk", direction);
}

void Game::autoWalk(const std::vector<Zmb::Direction>& directions, const Position& startPosition)
{
    if (!canPerformGameAction() || directions.empty())
        return;
    if (directions.size() > LocalPlayer::kMaxAutoWalkSteps) {
        g_logger.error("Auto walk path too great");
        return;
    }
    if (isFollowing())
        follow(nullptr);

    const Zmb::Direction first = directions.front();
    const TilePtr& tile = g_map.getTile(startPosition.translatedToDirection(first));
    const LocalPlayerPtr player = getLocalPlayer();
    if (player && tile && player->isPreWalking() && player->getPosition() == startPosition && tile->isWalkable(false) &&
        !player->isWalking() && player->canWalk(true))
        player->preWalk(first);

    raiseGameCallback("onAutoWalk", directions);
    // A script may have ended the session.
    if (canPerformGameAction())
        m_protocol->sendAutoWalk(directions);
}

void Game::turn(Zmb::Direction direction)
{
    if (!canPerformGameAction())
        return;
    switch (direction) {
    case Zmb::North: m_protocol->sendTurnNorth(); break;
    case Zmb::East: m_protocol->sendTurnEast(); break;
    case Zmb::South: m_protocol->sendTurnSouth(); break;
    case Zmb::West: m_protocol->sendTurnWest(); break;
    default: break;
    }
}

void Game::stop()
{
    if (!canPerformGameAction())
        return;
    // Held: the scripts that hear of the follow's end may end the session.
    const SessionProtocolPtr protocol = m_protocol;
    if (isFollowing())
        follow(nullptr);
    protocol->sendStop();
}
