// What the map view asks of a tile while it collects the tiles it draws:
// whether there is anything to draw, whether the floors above hide it,
// whether it hides what lies below, and which neighbours a large corpse
// draws over.

#include "map.h"
#include "tile.h"

#include <client/assets/thingtype.h>
#include <client/things/item.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>

namespace {

constexpr int64_t kHighestCoordinate = 65535;

const std::vector<TilePtr> kNoNeighbours;

// The tile of the map at (x, y, z), null off the map.
const TilePtr* mapTileAt(int64_t x, int64_t y, int z)
{
    if (x < 0 || y < 0 || x > kHighestCoordinate || y > kHighestCoordinate || z < 0)
        return nullptr;
    const TilePtr& tile = g_map.getTile(Position(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint8_t>(z)));
    return tile ? &tile : nullptr;
}

// The floors seen diagonally up from a tile, one square down-right per
// floor, down to the first visible floor: k = 1, 2, ... while the square
// stays on the map.
int lastStepUp(const Position& position, int firstFloor)
{
    const int byCoordinate = static_cast<int>(std::min(kHighestCoordinate - position.x, kHighestCoordinate - position.y));
    const int byFloor = position.z - 1 > g_gameConfig.getMaxZ() ? 0 : position.z - firstFloor;
    return std::min(byCoordinate, byFloor);
}

}

bool Tile::isDrawable() const
{
    return !m_things.empty() || !m_walkingCreatures.empty() || !m_dyingCreatures.empty() || (m_effects && !m_effects->empty()) ||
        !getAttachedEffects().empty();
}

bool Tile::hasLoadingThing() const
{
    return std::any_of(m_things.begin(), m_things.end(), [](const ThingPtr& thing) {
        const ThingType* type = thing->getThingType();
        return type && type->isLoadingTextures();
    });
}

bool Tile::isCovered(int8_t firstFloor)
{
    // Below floor 0 the walk is the one from floor 0.
    const auto floor = static_cast<uint8_t>(std::max<int8_t>(firstFloor, 0));
    if (m_position.z == 0 || m_position.z <= floor)
        return false;
    if (m_coveredCache.isComputed(floor))
        return m_coveredCache.isCovered(floor);
    m_coveredCache.setComputed(floor, true);

    const int steps = lastStepUp(m_position, floor);
    for (int k = 1; k <= steps; ++k) {
        const int64_t x = static_cast<int64_t>(m_position.x) + k;
        const int64_t y = static_cast<int64_t>(m_position.y) + k;
        const int z = m_position.z - k;
        if (const TilePtr* above = mapTileAt(x, y, z)) {
            if ((*above)->hasLoadingThing()) {
                m_coveredCache.setComputed(floor, false);
                m_coveredCache.setCovered(floor, false);
                return false;
            }
            if ((*above)->isFullyOpaque()) {
                m_coveredCache.setCovered(floor, true);
                return true;
            }
        }
        if (const TilePtr* beside = mapTileAt(x + 1, y + 1, z); beside && (*beside)->hasLargeGround()) {
            m_coveredCache.setCovered(floor, true);
            return true;
        }
    }
    return m_coveredCache.isCovered(floor);
}

bool Tile::isCompletelyCovered(uint8_t firstFloor, bool resetCache)
{
    // NOTE: reset before the early answers, so that a tile on the first
    // floor forgets too.
    if (resetCache) {
        m_completelyCoveredCache.clear();
        m_coveredCache.clear();
    }
    if (m_position.z == 0 || m_position.z <= firstFloor)
        return false;
    if (hasFlag(HasCreature) || !m_walkingCreatures.empty() || hasFlag(HasLight))
        return false;
    if (m_completelyCoveredCache.isComputed(firstFloor))
        return m_completelyCoveredCache.isCovered(firstFloor);
    m_completelyCoveredCache.setComputed(firstFloor, true);
    if (!isCompletelyCoveredFrom(firstFloor))
        return m_completelyCoveredCache.isCovered(firstFloor);
    m_completelyCoveredCache.setCovered(firstFloor, true);
    m_coveredCache.setComputed(firstFloor, true);
    m_coveredCache.setCovered(firstFloor, true);
    return true;
}

bool Tile::isCompletelyCoveredFrom(uint8_t firstFloor)
{
    // A single square may be hidden by the one tile diagonally above it;
    // anything wider needs the four tiles its drawing may reach.
    const bool singleSquare = !hasFlag(NotSingleDimension) && m_walkingCreatures.empty();
    const int steps = lastStepUp(m_position, firstFloor);
    for (int k = 1; k <= steps; ++k) {
        const int64_t baseX = static_cast<int64_t>(m_position.x) + k;
        const int64_t baseY = static_cast<int64_t>(m_position.y) + k;
        const int z = m_position.z - k;

        bool largeGrounds = true;
        for (int i = 0; i <= 1 && largeGrounds; ++i) {
            for (int j = 0; j <= 1 && largeGrounds; ++j) {
                const TilePtr* tile = mapTileAt(baseX + i, baseY + j, z);
                largeGrounds = tile && (*tile)->hasLargeGround();
            }
        }
        if (largeGrounds)
            return true;

        bool allCover = true;
        for (int i = 0; i <= 1; ++i) {
            for (int j = 0; j <= 1; ++j) {
                const TilePtr* tile = mapTileAt(baseX - i, baseY - j, z);
                if (tile && (*tile)->hasLoadingThing()) {
                    m_coveredCache.setComputed(firstFloor, false);
                    m_coveredCache.setCovered(firstFloor, false);
                    m_completelyCoveredCache.setCovered(firstFloor, false);
                    return false;
                }
                const bool covers = tile && (*tile)->isFullyOpaque();
                if (covers && i == 0 && j == 0 && singleSquare)
                    return true;
                allCover = allCover && covers;
            }
        }
        if (allCover)
            return true;
    }
    return false;
}

void Tile::onCollectedByMapView(std::vector<TilePtr>& clearedTops)
{
    m_drawsOwnTop = true;
    if (m_neighbourTiles)
        m_neighbourTiles->clear();
    if (!hasFlag(LyingCorpse))
        return;
    if (!m_neighbourTiles)
        m_neighbourTiles = std::make_unique<std::vector<TilePtr>>();

    int reachX = 0;
    int reachY = 0;
    for (const ThingPtr& thing : m_things) {
        const ThingType* type = thing->getThingType();
        if (!type || !type->isLyingCorpse())
            continue;
        reachX = std::max(reachX, type->getWidth() - 1);
        reachY = std::max(reachY, type->getHeight() - 1);
    }
    for (int dx = -reachX; dx <= 0; ++dx) {
        for (int dy = -reachY; dy <= 0; ++dy) {
            if (dx == 0 && dy == 0)
                continue;
            const TilePtr* neighbour =
                mapTileAt(static_cast<int64_t>(m_position.x) + dx, static_cast<int64_t>(m_position.y) + dy, m_position.z);
            if (!neighbour)
                continue;
            m_neighbourTiles->push_back(*neighbour);
            clearedTops.push_back(*neighbour);
        }
    }
}

const std::vector<TilePtr>& Tile::getNeighbourTiles() const
{
    return m_neighbourTiles ? *m_neighbourTiles : kNoNeighbours;
}

bool Tile::isDrawableAt(uint32_t& drawMask, const Position& camera, uint32_t viewMargins) const
{
    const int left = static_cast<int>(viewMargins & 0xFFu);
    const int top = static_cast<int>((viewMargins >> 8) & 0xFFu);
    const int right = static_cast<int>((viewMargins >> 16) & 0xFFu);
    const int bottom = static_cast<int>((viewMargins >> 24) & 0xFFu);
    // A tile of another floor is seen one square diagonally per floor.
    const auto floorShift = static_cast<int8_t>(static_cast<int>(m_position.z) - camera.z);
    const int64_t dx = static_cast<int64_t>(m_position.x) + floorShift - camera.x;
    const int64_t dy = static_cast<int64_t>(m_position.y) + floorShift - camera.y;

    const bool walkers = !m_walkingCreatures.empty();
    const bool elevated = hasFlag(AboveElevation) && m_elevatedCount >= 1;
    const bool reachesRight = hasFlag(WidthAbove1) || hasFlag(HasDisplacement) || walkers || elevated;
    const bool reachesDown = hasFlag(WidthAbove2) || hasFlag(HeightAbove1) || hasFlag(HasDisplacement) || walkers || elevated;

    // Squares at the right and bottom edges are drawn only for what reaches
    // into the view from them.
    bool drawable = false;
    if (-dx >= left || (dx == right && !reachesRight) || -dy >= top || (dy == bottom && !reachesDown))
        drawable = false;
    else if (dy <= bottom && (dx <= right || (hasFlag(WidthAbove1) && hasFlag(HasDisplacement) && elevated)))
        drawable = true;
    else
        drawable = hasFlag(HeightAbove2);
    if (!drawable) {
        // Past the range the tile may still light what is in range, and its
        // creatures still show their information.
        drawMask &= ~static_cast<uint32_t>(DrawThings);
        if (!hasFlag(HasLight))
            drawMask &= ~static_cast<uint32_t>(DrawLights);
        if (!hasFlag(HasCreature))
            drawMask &= ~static_cast<uint32_t>(DrawCreatureInformation);
    }
    return drawMask != 0;
}

bool Tile::isFullyOpaque() const
{
    if (isFullGround())
        return true;
    for (const ThingPtr& thing : m_things) {
        if (const ThingType* type = thing->getThingType(); type && type->isOpaque())
            return true;
    }
    return false;
}

bool Tile::hasLargeGround() const
{
    if (hasFlag(LargeGroundBorder))
        return true;
    const ItemPtr ground = getGround();
    const ThingType* type = ground ? ground->getThingType() : nullptr;
    return type && type->getWidth() + type->getHeight() == 4;
}

bool Tile::hidesUpperFloors(bool anyOnBottom) const
{
    for (const ThingPtr& thing : m_things) {
        const bool bottomLayer =
            thing->isGround() || thing->isGroundBorder() || thing->isOnTop() || thing->isCreature() || thing->isOnBottom();
        // The first common item ends the bottom of the stack.
        if (!bottomLayer)
            return false;
        const ThingType* type = thing->getThingType();
        if (type && type->isDontHide())
            continue;
        if (thing->isGround())
            return true;
        if (thing->isOnBottom() && (anyOnBottom || (type && type->blockProjectile())))
            return true;
    }
    return false;
}
