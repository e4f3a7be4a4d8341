// Which thing of a tile a look, a use, a move, a multi-use or an attack
// means.

#include "creaturecalls.h"
#include "map.h"
#include "tile.h"

#include <client/things/sessionstate.h>
#include <client/things/thing.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// A step still counts as over its tile a little past its end.
constexpr float kStepOverlap = 1.05f;

bool isStackBase(const Thing& thing)
{
    return thing.isGround() || thing.isGroundBorder() || thing.isOnBottom() || thing.isOnTop();
}

// Passable creatures never block. Invisible ones block only if they are players.
bool blocksWay(const Thing& creature)
{
    if (creatureCalls().isPassable(creature))
        return false;
    return !(creatureCalls().isInvisible(creature) && !creature.isPlayer());
}

}

ThingPtr Tile::getTopThing() const
{
    if (m_things.empty())
        return nullptr;
    const auto common = std::find_if(m_things.begin(), m_things.end(), [](const ThingPtr& thing) { return thing->isCommon(); });
    return common != m_things.end() ? *common : m_things.back();
}

// isStackBase does not ask about creatures, so one can be the answer here. When nothing qualifies,
// the front thing is returned even if it ignores looks.
ThingPtr Tile::getTopLookThing() const
{
    if (m_things.empty())
        return nullptr;
    for (const ThingPtr& thing : m_things) {
        if (!isStackBase(*thing) && !thing->isIgnoreLook())
            return thing;
    }
    return m_things.front();
}

ThingPtr Tile::getTopUseThing() const
{
    if (m_things.empty())
        return nullptr;
    for (const ThingPtr& thing : m_things) {
        if (thing->isForceUse() || (thing->isCommon() && !thing->isSplash()))
            return thing;
    }
    // Runs from the back down to index 1: of four things it tries 3, 2 and 1, leaving 0 to the
    // final return. The empty check above keeps size() - 1 from wrapping around.
    for (size_t i = m_things.size() - 1; i > 0; --i) {
        if (!m_things[i]->isCreature() && !m_things[i]->isSplash())
            return m_things[i];
    }
    return m_things.front();
}

ThingPtr Tile::getTopMoveThing() const
{
    if (m_things.empty())
        return nullptr;
    for (size_t i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[i];
        if (!thing->isCommon())
            continue;
        // Only the first common item counts. If it cannot be moved, the thing just before it is
        // taken: a fixed item at index 2 gives index 1, whatever that is.
        return i > 0 && thing->isNotMoveable() ? m_things[i - 1] : thing;
    }
    const auto creature = std::find_if(m_things.begin(), m_things.end(), [](const ThingPtr& thing) { return thing->isCreature(); });
    return creature != m_things.end() ? *creature : m_things.front();
}

ThingPtr Tile::getTopMultiUseThing() const
{
    if (m_things.empty())
        return nullptr;
    // With the surroundings checked, this can return a creature listed on a neighbouring tile that
    // is stepping to or from this one, or the local player if no other is found.
    if (ThingPtr creature = getTopCreature(true))
        return creature;
    for (const ThingPtr& thing : m_things) {
        if (thing->isForceUse())
            return thing;
    }
    for (size_t i = 0; i < m_things.size(); ++i) {
        const ThingPtr& thing = m_things[i];
        if (isStackBase(*thing))
            continue;
        return i > 0 && thing->isSplash() ? m_things[i - 1] : thing;
    }
    // Reached only when the whole stack is base things, so this finds a ground border or a bottom
    // thing.
    for (const ThingPtr& thing : m_things) {
        if (!thing->isGround() && !thing->isOnTop())
            return thing;
    }
    return m_things.front();
}

// Prefers a creature walking on this tile, then the first in the stack that is not the local
// player, then, if asked, one stepping over from the eight neighbours. A local player in the stack
// is the last resort; null means none was found.
ThingPtr Tile::getTopCreature(bool checkAround) const
{
    if (!m_walkingCreatures.empty())
        return m_walkingCreatures.back();
    ThingPtr localPlayer;
    for (const ThingPtr& thing : m_things) {
        if (!thing->isCreature())
            continue;
        if (!thing->isLocalPlayer())
            return thing;
        localPlayer = thing;
    }
    if (!checkAround)
        return localPlayer;

    const auto stepsOverThisTile = [this](const ThingPtr& creature) {
        const CreatureCalls& calls = creatureCalls();
        // A neighbour's creature counts if its last step left this tile or its position is already
        // this tile. Progress of 1.0 still passes, 1.05 does not.
        return calls.isWalking(*creature) &&
            (calls.getLastStepFromPosition(*creature) == m_position || creature->getPosition() == m_position) &&
            calls.getStepProgress(*creature) < kStepOverlap;
    };
    for (const int dx : {-1, 0, 1}) {
        for (const int dy : {-1, 0, 1}) {
            if (dx == 0 && dy == 0)
                continue;
            const TilePtr& neighbour = g_map.getTile({m_position.x + dx, m_position.y + dy, m_position.z});
            if (!neighbour)
                continue;
            for (const ThingPtr& walker : neighbour->getWalkingCreatures()) {
                if (stepsOverThisTile(walker))
                    return walker;
            }
            for (const ThingPtr& creature : neighbour->getCreatures()) {
                if (stepsOverThisTile(creature))
                    return creature;
            }
        }
    }
    return localPlayer;
}

// Returns the id of the first blocking creature, the stack before the walkers, or 0 for none. The
// local player is left out in both.
uint32_t Tile::getCollisionCreatureId() const
{
    const auto blocking = [](const ThingPtr& thing) { return thing->isCreature() && !thing->isLocalPlayer() && blocksWay(*thing); };
    for (const ThingPtr& thing : m_things) {
        if (blocking(thing))
            return thing->getId();
    }
    for (const ThingPtr& walker : m_walkingCreatures) {
        if (blocking(walker))
            return walker->getId();
    }
    return 0;
}

bool Tile::canShoot(int distance) const
{
    const ThingPtr& player = g_sessionState.getLocalPlayer();
    if (!player)
        return false;
    const Position from = player->getPosition();
    // Zero or a negative distance means no range limit. Otherwise the larger of the two axis gaps
    // counts: gaps of 3 and 5 pass at distance 5 but not at 4. The floor is not compared here.
    if (distance > 0) {
        const int64_t apart = std::max(std::llabs(static_cast<int64_t>(from.x) - m_position.x), std::llabs(static_cast<int64_t>(from.y) - m_position.y));
        if (apart > distance)
            return false;
    }
    return g_map.isSightClear(from, m_position);
}

// Finds the creature under a point given relative to this tile. The local player is held back
// until the end, so another creature under the point wins even when its tile comes later in the
// order.
ThingPtr Tile::getTopCreatureEx(const Point& point) const
{
    // The tiles below and right of the point first: their creatures are
    // drawn over this one's.
    constexpr std::array<std::pair<int, int>, 9> kOffsets{
        {{1, 1}, {0, 1}, {1, 0}, {-1, 1}, {0, 0}, {1, -1}, {-1, 0}, {0, -1}, {-1, -1}}};
    const int spriteSize = g_gameConfig.getSpriteSize();
    ThingPtr localPlayer;
    Point playerPoint;
    for (const auto& [dx, dy] : kOffsets) {
        const TilePtr& tile = g_map.getTile({m_position.x + dx, m_position.y + dy, m_position.z});
        if (!tile)
            continue;
        // Restates the point relative to the neighbour: with 32-pixel sprites, (40, 10) becomes
        // (8, 10) for the tile at (1, 0).
        const Point moved = point - Point(dx, dy) * spriteSize;
        for (const ThingPtr& creature : tile->getCreatures()) {
            if (creature->isLocalPlayer()) {
                localPlayer = creature;
                playerPoint = moved;
            } else if (creatureCalls().containsPoint(*creature, moved)) {
                return creature;
            }
        }
    }
    if (!localPlayer)
        return nullptr;
    const int elevation = creatureCalls().getDrawElevation(*localPlayer);
    const Point offset = creatureCalls().getWalkOffset(*localPlayer);
    const Point displacement = localPlayer->getDisplacement();
    // The player is tested against one sprite-sized square, both edges included: with 32-pixel
    // sprites, a displacement of 8 and no walk offset or elevation, x runs from -8 to 23.
    const int left = offset.x - displacement.x - elevation;
    const int top = offset.y - displacement.y - elevation;
    const bool inside = playerPoint.x >= left && playerPoint.x <= left + spriteSize - 1 && playerPoint.y >= top &&
        playerPoint.y <= top + spriteSize - 1;
    return inside ? localPlayer : nullptr;
}

ThingPtr Tile::getTopLookThingEx(const Point& point) const
{
    if (ThingPtr creature = getTopCreatureEx(point))
        return creature;
    if (m_things.empty())
        return nullptr;
    // Creatures are skipped because getTopCreatureEx has just found none under the point; one can
    // still come back through the front fallback.
    for (const ThingPtr& thing : m_things) {
        if (!thing->isIgnoreLook() && !isStackBase(*thing) && !thing->isCreature())
            return thing;
    }
    return m_things.front();
}

ThingPtr Tile::getTopMultiUseThingEx(const Point& point) const
{
    if (ThingPtr creature = getTopCreatureEx(point))
        return creature;
    if (m_things.empty())
        return nullptr;
    // A forced use anywhere in the stack beats the common items, unlike in getTopUseThing, where
    // the first of either wins.
    for (const ThingPtr& thing : m_things) {
        if (!thing->isCreature() && thing->isForceUse())
            return thing;
    }
    for (size_t i = 0; i < m_things.size(); ++i) {
        if (m_things[i]->isCommon())
            return i > 0 && m_things[i]->isSplash() ? m_things[i - 1] : m_things[i];
    }
    for (size_t i = m_things.size() - 1; i > 0; --i) {
        if (!m_things[i]->isCreature())
            return m_things[i];
    }
    return m_things.front();
}
