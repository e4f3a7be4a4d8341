// The best-path search for scripts.

#include "pathfinding.h"
#include "minimap.h"
#include "pathheap.h"

#include <framework/resources/gameconfig.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

// One per position the search has reached. The deque in findPath owns the nodes and only grows at
// its end, so the raw pointers in previous, in the map and in the heap stay valid until findPath
// returns.
struct BestPathNode
{
    // From the start.
    float cost = 0;
    // Cost plus the straight line to the goal.
    float total = 0;
    Position position;
    BestPathNode* previous = nullptr;
    // Direction of the step that entered this node. The start keeps InvalidDirection, which is
    // where the walk back from the goal stops.
    Zmb::Direction direction = Zmb::InvalidDirection;
};

// The key is the node's total as it was at the push. A better route found later lowers the total
// in the node but not here, which is how findPath tells an outdated entry from a current one.
struct BestPathEntry
{
    BestPathNode* node;
    float key;
};

struct BestPathKey
{
    float operator()(const BestPathEntry& entry) const { return entry.key; }
};

// What the search reads of a neighbour.
struct BestPathTile
{
    // The defaults describe an aware position that holds no tile: known, but neither walkable nor
    // pathable. Short of the goal it can then be entered only with both ignore flags set.
    bool seen = true;
    bool hasCreature = false;
    bool notWalkable = true;
    bool notPathable = true;
    uint16_t speed = 100;
};

// Positions within awareness are judged by the live tile, the others by what the minimap
// remembers. The minimap branch reports no creatures.
BestPathTile judgeBestPathTile(const PathWorld& world, const Position& position, bool ignoreCreatures)
{
    BestPathTile tile;
    if (world.isAware(position)) {
        const PathTileFacts facts = world.tileFacts(position);
        if (facts.exists) {
            tile.hasCreature = facts.hasCreature && !ignoreCreatures;
            tile.notWalkable = !(ignoreCreatures ? facts.walkableIgnoringCreatures : facts.walkable);
            tile.notPathable = facts.notPathable;
            tile.speed = facts.groundSpeed;
        }
        return tile;
    }
    const MinimapTile remembered = world.minimap().getTile(position);
    tile.notWalkable = remembered.hasFlag(MinimapTileNotWalkable);
    tile.notPathable = remembered.hasFlag(MinimapTileNotPathable);
    // A blocking flag counts as knowledge even without the seen flag, so PathFindAllowUnseen does
    // not open a tile remembered as blocked.
    tile.seen = (remembered.flags & (MinimapTileWasSeen | MinimapTileNotWalkable | MinimapTileNotPathable)) != 0;
    tile.hasCreature = false;
    // The minimap holds the speed in tenths: a remembered 15 becomes 150, the unit groundSpeed
    // uses above.
    tile.speed = static_cast<uint16_t>(remembered.speed * 10);
    return tile;
}

// The goal is judged more leniently than the tiles on the way: neither a creature flag nor
// notPathable stops the last step.
bool mayEnter(const BestPathTile& tile, bool isGoal, uint32_t flags)
{
    if (isGoal) {
        if (!tile.seen)
            return (flags & Zmb::PathFindAllowUnseen) != 0;
        return !tile.notWalkable || (flags & Zmb::PathFindIgnoreNonWalkable) != 0;
    }
    if (!tile.seen)
        return (flags & Zmb::PathFindAllowUnseen) != 0;
    if (tile.hasCreature && !(flags & Zmb::PathFindAllowCreatures))
        return false;
    if (tile.notPathable && !(flags & Zmb::PathFindIgnoreNonPathable))
        return false;
    return !tile.notWalkable || (flags & Zmb::PathFindIgnoreNonWalkable) != 0;
}

bool isDiagonal(Zmb::Direction direction)
{
    return direction == Zmb::NorthEast || direction == Zmb::SouthEast || direction == Zmb::SouthWest || direction == Zmb::NorthWest;
}

} // namespace

float PathWorld::diagonalWalkFactor() const
{
    return static_cast<float>(g_gameConfig.getPlayerDiagonalWalkSpeed());
}

bool isPathGoalPassable(const PathWorld& world, const Position& goal, bool ignoreCreatures)
{
    if (world.isAware(goal)) {
        const PathTileFacts facts = world.tileFacts(goal);
        return facts.exists && (ignoreCreatures ? facts.walkableIgnoringCreatures : facts.walkable);
    }
    return !world.minimap().getTile(goal).hasFlag(MinimapTileNotWalkable);
}

// Best-first search over the eight neighbours, ordered by cost so far plus the straight line to
// the goal. The directions are filled only with PathFindResultOk and run from the start to the
// goal.
std::pair<std::vector<Zmb::Direction>, Zmb::PathFindResult> findPath(const PathWorld& world, const Position& start, const Position& goal,
    int maxComplexity, uint32_t flags)
{
    std::vector<Zmb::Direction> directions;
    if (start == goal)
        return {directions, Zmb::PathFindResultSamePosition};
    if (start.z != goal.z)
        return {directions, Zmb::PathFindResultImpossible};
    const bool ignoreCreatures = (flags & Zmb::PathFindIgnoreCreatures) != 0;
    if (!isPathGoalPassable(world, goal, ignoreCreatures))
        return {directions, Zmb::PathFindResultNoWay};

    // The nodes live until the search ends; the map finds them by position.
    std::deque<BestPathNode> nodes;
    boost::unordered_flat_map<Position, BestPathNode*> byPosition;
    PathHeap<BestPathEntry, BestPathKey> open;
    BestPathNode* current = &nodes.emplace_back(BestPathNode{.position = start});
    byPosition.emplace(start, current);

    Zmb::PathFindResult result = Zmb::PathFindResultNoWay;
    BestPathNode* found = nullptr;
    while (true) {
        // Counts the positions reached, the start included, not the nodes expanded. A
        // maxComplexity of 0 therefore ends in TooFar at once.
        if (static_cast<int64_t>(byPosition.size()) > maxComplexity) {
            result = Zmb::PathFindResultTooFar;
            break;
        }
        if (current->position == goal && (!found || found->cost > current->cost))
            found = current;
        // At the goal the straight line is zero, so its total equals its cost and the search ends
        // as soon as the goal is taken from the heap.
        if (found && found->cost <= current->total)
            break;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                const Position next(current->position.x + dx, current->position.y + dy, current->position.z);
                if (next.x < 0 || next.y < 0)
                    continue;
                const BestPathTile tile = judgeBestPathTile(world, next, ignoreCreatures);
                if (!mayEnter(tile, next == goal, flags))
                    continue;
                const Zmb::Direction direction = neighbourDirection(dx, dy);
                // At speed 100 a straight step costs 1 and a diagonal one 3. Going round the
                // corner in two straight steps costs 2, so on even ground a diagonal is used only
                // where that detour is blocked.
                const float factor = isDiagonal(direction) ? 0.03f : 0.01f;
                const float cost = current->cost + static_cast<float>(tile.speed) * factor;
                // A new position gets a null slot here. The reference must be filled before the
                // next insertion, which may rehash the flat map and move its slots.
                BestPathNode*& node = byPosition[next];
                // An equal cost keeps the older route. The start has cost 0 and step costs are not
                // negative, so it never gains a predecessor and the links cannot form a loop.
                if (node && node->cost <= cost)
                    continue;
                if (!node)
                    node = &nodes.emplace_back(BestPathNode{.position = next});
                node->previous = current;
                node->cost = cost;
                const double toGoalX = goal.x - next.x;
                const double toGoalY = goal.y - next.y;
                node->total = static_cast<float>(cost + std::sqrt(toGoalX * toGoalX + toGoalY * toGoalY));
                node->direction = direction;
                open.push({node, node->total});
            }
        }
        // An entry pushed before its node improved would expand the node
        // again with the same cost and change nothing: it is passed over.
        current = nullptr;
        while (!open.empty() && !current) {
            const BestPathEntry entry = open.pop();
            if (entry.key <= entry.node->total)
                current = entry.node;
        }
        if (!current)
            break;
    }

    if (found) {
        // The links lead from the goal to the start, so the steps are gathered backwards and then
        // reversed.
        for (const BestPathNode* node = found; node && node->direction != Zmb::InvalidDirection; node = node->previous)
            directions.push_back(node->direction);
        std::reverse(directions.begin(), directions.end());
        result = Zmb::PathFindResultOk;
    }
    return {directions, result};
}
