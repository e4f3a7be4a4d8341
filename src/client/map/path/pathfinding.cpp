// The best-path search for scripts.

#include "pathfinding.h"
#include "pathcellgrid.h"
#include "pathheap.h"
#include "pathscratch.h"

#include <client/map/minimap/minimap.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Finds a route between two squares of one floor with a best-first search ordered by cost so far
// plus the straight line to the goal. findPath takes the start as node 0 and then, round by round,
// prices the neighbours of the current node, pushes those that are new or became cheaper, and pops
// the next node to expand. A square's facts are read from the world once and then kept in the
// square grid, whose marks lead to the node pool. Nodes refer to each other by index, because the
// pool may move as it grows. When the goal is expanded, the route is read backwards through the
// predecessors and reversed.
constexpr uint32_t kNoBestPathNode = UINT32_MAX;

struct BestPathNode
{
    // From the start.
    float cost = 0;
    // Cost plus the straight line to the goal.
    float total = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t previous = kNoBestPathNode;
    // Only the start keeps InvalidDirection, which is what ends the walk back over the route.
    Zmb::Direction direction = Zmb::InvalidDirection;
};

// What a square holds: not judged yet, judged closed, or its node's index
// + 1 with the node's cost and the price of entering it, so that a step
// that improves nothing reads no node.
struct BestPathSquare
{
    int32_t mark = 0;
    float cost = 0;
    uint16_t speed = 0;
};

// The key is the node's total copied at push time, so a later improvement of the node leaves the
// heap order intact. The improved node is pushed again, and the older entry is recognised by its
// larger key.
struct BestPathEntry
{
    uint32_t node;
    float key;
};

struct BestPathKey
{
    float operator()(const BestPathEntry& entry) const { return entry.key; }
};

// Has to be 0, since the grid hands out zeroed cells. For the same reason node 0 is stored as mark
// 1.
constexpr int32_t kUnjudgedSquare = 0;
constexpr int32_t kClosedSquare = -1;

struct BestPathScratch
{
    // What is kept between searches: 3 MB of nodes, 2 MB of open list and
    // 3 MB of squares.
    static constexpr size_t kKeptNodes = size_t{1} << 17;
    static constexpr size_t kKeptEntries = size_t{1} << 18;
    // 64 chunks of 64 x 64 squares, 262,144 squares in all.
    static constexpr size_t kKeptChunks = 64;

    // Run by the lease when a search ends, so the next search on the thread finds everything
    // empty. Swapping with an empty vector frees the memory, which nodes.clear() alone would keep.
    void clear()
    {
        if (nodes.capacity() > kKeptNodes)
            std::vector<BestPathNode>().swap(nodes);
        nodes.clear();
        if (open.capacity() > kKeptEntries)
            open.releaseMemory();
        open.clear();
        squares.clear(kKeptChunks);
    }

    std::vector<BestPathNode> nodes;
    PathCellGrid<BestPathSquare> squares;
    PathHeap<BestPathEntry, BestPathKey> open;
};

// What the search reads of a neighbour.
struct BestPathTile
{
    // The defaults describe an aware position without a tile: known, but neither walkable nor
    // pathable. As it counts as seen, PathFindAllowUnseen does not open it.
    bool seen = true;
    bool hasCreature = false;
    bool notWalkable = true;
    bool notPathable = true;
    uint16_t speed = 100;
};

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
    // A remembered obstacle counts as seen even without the was-seen flag, so it is judged by the
    // obstacle rules and not by PathFindAllowUnseen.
    tile.seen = (remembered.flags & (MinimapTileWasSeen | MinimapTileNotWalkable | MinimapTileNotPathable)) != 0;
    tile.hasCreature = false;
    // Brings the remembered speed to the scale of groundSpeed: 12 becomes 120.
    tile.speed = static_cast<uint16_t>(remembered.speed * 10);
    return tile;
}

bool mayEnter(const BestPathTile& tile, bool isGoal, uint32_t flags)
{
    // The goal is spared the creature and non-pathable checks, so a route may end on a square it
    // could not cross.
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

// Inside the aware area the map alone decides, and a position without a tile fails. Outside it a
// never-seen position passes here; findPath still refuses it later unless PathFindAllowUnseen is
// set.
bool isPathGoalPassable(const PathWorld& world, const Position& goal, bool ignoreCreatures)
{
    if (world.isAware(goal)) {
        const PathTileFacts facts = world.tileFacts(goal);
        return facts.exists && (ignoreCreatures ? facts.walkableIgnoringCreatures : facts.walkable);
    }
    return !world.minimap().getTile(goal).hasFlag(MinimapTileNotWalkable);
}

// The directions are empty for every result but PathFindResultOk.
std::pair<std::vector<Zmb::Direction>, Zmb::PathFindResult> findPath(const PathWorld& world, const Position& start, const Position& goal,
    int maxComplexity, uint32_t flags)
{
    std::vector<Zmb::Direction> directions;
    if (start == goal)
        return {directions, Zmb::PathFindResultSamePosition};
    if (start.z != goal.z)
        return {directions, Zmb::PathFindResultImpossible};
    const bool ignoreCreatures = (flags & Zmb::PathFindIgnoreCreatures) != 0;
    // Checked before searching, since a blocked goal would otherwise be noticed only after the
    // reachable squares or maxComplexity had run out.
    if (!isPathGoalPassable(world, goal, ignoreCreatures))
        return {directions, Zmb::PathFindResultNoWay};

    // The nodes live until the search ends; each square is judged once.
    const PathScratchLease<BestPathScratch> scratch;
    std::vector<BestPathNode>& nodes = scratch->nodes;
    PathCellGrid<BestPathSquare>& squares = scratch->squares;
    PathHeap<BestPathEntry, BestPathKey>& open = scratch->open;
    nodes.push_back(BestPathNode{.x = start.x, .y = start.y});
    squares.at(start.x, start.y).mark = 1;

    Zmb::PathFindResult result = Zmb::PathFindResultNoWay;
    // The start is expanded first without passing through the open list.
    uint32_t current = 0;
    uint32_t found = kNoBestPathNode;
    while (true) {
        // Counts nodes made, the start included, not rounds; closed squares make none. The check
        // comes once per round, so a round may overshoot the limit by up to eight nodes.
        if (static_cast<int64_t>(nodes.size()) > maxComplexity) {
            result = Zmb::PathFindResultTooFar;
            break;
        }
        // Copies: a node made below may move the others.
        const BestPathNode at = nodes[current];
        if (at.x == goal.x && at.y == goal.y && (found == kNoBestPathNode || nodes[found].cost > at.cost))
            found = current;
        // The goal's straight line is 0, so its total equals its cost and the search stops in the
        // round that expands it. Merely reaching the goal as a neighbour does not stop it, as a
        // cheaper way in may still turn up.
        if (found != kNoBestPathNode && nodes[found].cost <= at.total)
            break;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                // Must precede the grid lookup, which takes no negative coordinates. The sum is
                // made in 64 bits so that it cannot overflow.
                if (!isPathSquareOnMap(int64_t{at.x} + dx, int64_t{at.y} + dy))
                    continue;
                const int32_t nextX = at.x + dx;
                const int32_t nextY = at.y + dy;
                // The reference outlives nodes.push_back below: cells stay in place, unlike nodes.
                BestPathSquare& square = squares.at(nextX, nextY);
                if (square.mark == kClosedSquare)
                    continue;
                const bool judged = square.mark != kUnjudgedSquare;
                if (!judged) {
                    const Position next(nextX, nextY, start.z);
                    const BestPathTile tile = judgeBestPathTile(world, next, ignoreCreatures);
                    if (!mayEnter(tile, next == goal, flags)) {
                        square.mark = kClosedSquare;
                        continue;
                    }
                    square.speed = tile.speed;
                }
                const Zmb::Direction direction = neighbourDirection(dx, dy);
                // At speed 100 a straight step costs 1 and a diagonal one 3, so two straight steps
                // round a corner (2) beat the diagonal.
                const float factor = isDiagonal(direction) ? 0.03f : 0.01f;
                const float cost = at.cost + static_cast<float>(square.speed) * factor;
                // A new square skips the cost comparison, because its zeroed cost would pass for a
                // cheaper route. For a known square an equal cost keeps the earlier predecessor.
                if (!judged) {
                    // Read before the push, the size is the index the new node will get: with 5
                    // nodes the mark is 6, for index 5.
                    square.mark = static_cast<int32_t>(nodes.size()) + 1;
                    nodes.push_back(BestPathNode{.x = nextX, .y = nextY});
                } else if (square.cost <= cost) {
                    continue;
                }
                // Kept equal to the node's cost, since the comparison above reads only the square.
                square.cost = cost;
                const auto index = static_cast<uint32_t>(square.mark - 1);
                // Taken after the push, which may have moved the pool.
                BestPathNode& node = nodes[index];
                node.previous = current;
                node.cost = cost;
                const double toGoalX = goal.x - nextX;
                const double toGoalY = goal.y - nextY;
                node.total = static_cast<float>(cost + std::sqrt(toGoalX * toGoalX + toGoalY * toGoalY));
                node.direction = direction;
                open.push({index, node.total});
            }
        }
        // An entry pushed before its node improved would expand the node
        // again with the same cost and change nothing: it is passed over.
        current = kNoBestPathNode;
        while (!open.empty() && current == kNoBestPathNode) {
            const BestPathEntry entry = open.pop();
            if (entry.key <= nodes[entry.node].total)
                current = entry.node;
        }
        // The open list ran dry without the goal being expanded, so the result stays
        // PathFindResultNoWay.
        if (current == kNoBestPathNode)
            break;
    }

    if (found != kNoBestPathNode) {
        // Collects the steps from the goal back to the start, hence the reversal.
        for (uint32_t node = found; node != kNoBestPathNode && nodes[node].direction != Zmb::InvalidDirection; node = nodes[node].previous)
            directions.push_back(nodes[node].direction);
        std::reverse(directions.begin(), directions.end());
        result = Zmb::PathFindResultOk;
    }
    return {directions, result};
}
