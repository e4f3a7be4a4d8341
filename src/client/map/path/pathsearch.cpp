// The auto-walk's search on the thread pool, over the known tiles and the
// minimap's memory.

#include "pathcellgrid.h"
#include "pathfinding.h"
#include "pathheap.h"
#include "pathscratch.h"

#include <client/map/minimap/minimap.h>
#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kSearchRounds = 50000;
constexpr float kUnreachedTotal = 10000000.0f;
constexpr float kUnseenWeight = 2000.0f;
// More never-seen tiles in a row end a route.
constexpr int kMaxUnseenRun = 50;
// An improvement smaller than this does not push a node again.
constexpr float kImprovementThreshold = 50.0f;
constexpr uint8_t kImpassableFlags = MinimapTileNotWalkable | MinimapTileNotPathable | 8;

constexpr uint32_t kNoAutoWalkNode = UINT32_MAX;

struct AutoWalkNode
{
    // The price of entering the tile.
    float weight = 0;
    // The straight line to the goal, which each relaxation reads.
    float toGoal = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint32_t previous = kNoAutoWalkNode;
    // Never-seen tiles in a row up to this one on its best route.
    int unseen = 0;
};

// The heap holds node indexes, ordered by the node's total as it is when
// compared. The totals lie apart from the nodes, densely, for the heap.
struct AutoWalkKey
{
    const std::vector<float>* totals;
    float operator()(uint32_t node) const { return (*totals)[node]; }
};

// A square's mark: not looked up yet, closed, or its node's index + 1.
constexpr int32_t kUnknownSquare = 0;
constexpr int32_t kClosedAutoWalkSquare = -1;

struct AutoWalkScratch
{
    // What is kept between searches: 3.5 MB of nodes and their totals, 2 MB
    // of open list and 1 MB of marks.
    static constexpr size_t kKeptNodes = size_t{1} << 17;
    static constexpr size_t kKeptEntries = size_t{1} << 19;
    static constexpr size_t kKeptChunks = 64;

    AutoWalkScratch() = default;
    AutoWalkScratch(const AutoWalkScratch&) = delete;
    AutoWalkScratch& operator=(const AutoWalkScratch&) = delete;

    void clear()
    {
        if (nodes.capacity() > kKeptNodes) {
            std::vector<AutoWalkNode>().swap(nodes);
            std::vector<float>().swap(totals);
        }
        nodes.clear();
        totals.clear();
        if (open.capacity() > kKeptEntries)
            open.releaseMemory();
        open.clear();
        squares.clear(kKeptChunks);
    }

    std::vector<AutoWalkNode> nodes;
    // The best accumulated cost of each node from the start.
    std::vector<float> totals;
    PathCellGrid<int32_t> squares;
    PathHeap<uint32_t, AutoWalkKey> open{AutoWalkKey{&totals}};
};

float straightLine(int32_t fromX, int32_t fromY, const Position& to)
{
    const double dx = to.x - fromX;
    const double dy = to.y - fromY;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Walks back from the goal; a never-seen tile drops the steps after it.
std::vector<Zmb::Direction> autoWalkPath(const std::vector<AutoWalkNode>& nodes, uint32_t goal, uint8_t z)
{
    std::vector<Zmb::Direction> path;
    for (uint32_t index = goal; nodes[index].previous != kNoAutoWalkNode; index = nodes[index].previous) {
        const AutoWalkNode& node = nodes[index];
        if (node.unseen != 0) {
            path.clear();
        } else {
            const AutoWalkNode& previous = nodes[node.previous];
            path.push_back(getDirectionFromPos(Position(previous.x, previous.y, z), Position(node.x, node.y, z)));
        }
    }
    std::reverse(path.begin(), path.end());
    return path;
}

} // namespace

std::shared_ptr<const KnownPathTiles> listKnownPathTiles(const PathWorld& world, const Position& start, const Position& goal)
{
    auto known = std::make_shared<KnownPathTiles>();
    world.forEachTile(start.z, [&](const Position& position, const PathTileFacts& facts) {
        if (position == start)
            return;
        const bool enterable = (facts.walkable && !facts.notPathable) || position == goal;
        known->push_back({position, static_cast<float>(facts.groundSpeed), enterable ? kUnreachedTotal : 0.0f});
    });
    return known;
}

PathFindResultPtr runPathSearch(const Minimap& minimap, const Position& start, const Position& goal, const KnownPathTiles& known,
    bool goalPassable, float diagonalFactor)
{
    auto result = std::make_shared<PathFindResult>();
    result->start = start;
    result->destination = goal;
    if (start == goal) {
        result->status = Zmb::PathFindResultSamePosition;
        return result;
    }
    // NOTE: positions come from scripts and the server; one off the map is
    // no way, not a search.
    if (start.z != goal.z || !goalPassable || !start.isValid() || !goal.isValid())
        return result;

    const PathScratchLease<AutoWalkScratch> scratch;
    std::vector<AutoWalkNode>& nodes = scratch->nodes;
    std::vector<float>& totals = scratch->totals;
    PathCellGrid<int32_t>& squares = scratch->squares;
    PathHeap<uint32_t, AutoWalkKey>& open = scratch->open;
    const auto addNode = [&nodes, &totals](const AutoWalkNode& node, float total) {
        nodes.push_back(node);
        totals.push_back(total);
        return static_cast<int32_t>(nodes.size());
    };
    // The first tile listed for a square wins; one that no step can reach
    // (another floor, off the map) is left out.
    for (const KnownPathTile& tile : known) {
        if (tile.position.z != start.z || !isPathSquareOnMap(tile.position.x, tile.position.y))
            continue;
        int32_t& square = squares.at(tile.position.x, tile.position.y);
        if (square == kUnknownSquare) {
            square = addNode({.weight = tile.weight,
                                 .toGoal = straightLine(tile.position.x, tile.position.y, goal),
                                 .x = tile.position.x,
                                 .y = tile.position.y},
                tile.total);
        }
    }
    const int32_t startSquare = addNode({.weight = 1.0f, .toGoal = straightLine(start.x, start.y, goal), .x = start.x, .y = start.y}, 0.0f);
    squares.at(start.x, start.y) = startSquare;
    open.push(static_cast<uint32_t>(startSquare - 1));

    const float limit = straightLine(start.x, start.y, goal) + 10000.0f;
    int budget = kSearchRounds;
    while (budget > 0 && !open.empty()) {
        --budget;
        const uint32_t currentIndex = open.pop();
        // A copy: a node made below may move the others.
        const AutoWalkNode current = nodes[currentIndex];
        const float currentTotal = totals[currentIndex];
        if (current.x == goal.x && current.y == goal.y) {
            result->path = autoWalkPath(nodes, currentIndex, start.z);
            result->status = Zmb::PathFindResultOk;
            break;
        }
        if (current.toGoal > limit)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                if (!isPathSquareOnMap(int64_t{current.x} + dx, int64_t{current.y} + dy))
                    continue;
                const int32_t nextX = current.x + dx;
                const int32_t nextY = current.y + dy;
                int32_t& square = squares.at(nextX, nextY);
                if (square == kUnknownSquare) {
                    const Position next(nextX, nextY, start.z);
                    const MinimapTile tile = minimap.getTile(next);
                    if ((tile.flags & kImpassableFlags) == 0 || next == goal) {
                        const bool seen = tile.hasFlag(MinimapTileWasSeen);
                        square = addNode({.weight = seen ? static_cast<float>(tile.speed) * 10.0f : kUnseenWeight,
                                             .toGoal = straightLine(nextX, nextY, goal),
                                             .x = nextX,
                                             .y = nextY,
                                             .previous = currentIndex,
                                             .unseen = seen ? 0 : 1},
                            kUnreachedTotal);
                    } else {
                        square = kClosedAutoWalkSquare;
                    }
                }
                if (square == kClosedAutoWalkSquare)
                    continue;
                const auto index = static_cast<uint32_t>(square - 1);
                AutoWalkNode& node = nodes[index];
                // A never-seen tile counts as the run that reaches it: a
                // node made just now still holds 1.
                if (node.unseen > kMaxUnseenRun || (node.unseen != 0 && current.unseen + 1 > kMaxUnseenRun))
                    continue;
                const float factor = dx != 0 && dy != 0 ? diagonalFactor : 1.0f;
                const float total = (std::max(5.0f, node.toGoal) * 50.0f + node.weight) * factor + currentTotal;
                if (total + kImprovementThreshold >= totals[index])
                    continue;
                totals[index] = total;
                node.previous = currentIndex;
                if (node.unseen != 0)
                    node.unseen = current.unseen + 1;
                open.push(index);
            }
        }
    }
    result->complexity = kSearchRounds - budget;
    return result;
}

void findPathAsync(const PathWorld& world, const Position& start, const Position& goal, std::function<void(const PathFindResultPtr&)> callback)
{
    // The worker never reads the map: the goal is checked and the tiles are
    // listed here, on the logic thread.
    std::shared_ptr<const KnownPathTiles> known = listKnownPathTiles(world, start, goal);
    const bool goalPassable = start == goal || start.z != goal.z || isPathGoalPassable(world, goal, false);
    const float diagonalFactor = world.diagonalWalkFactor();
    const Minimap& minimap = world.minimap();
    g_threadPool.submit([&minimap, start, goal, known = std::move(known), goalPassable, diagonalFactor, callback = std::move(callback)]() mutable {
        PathFindResultPtr result;
        try {
            result = runPathSearch(minimap, start, goal, *known, goalPassable, diagonalFactor);
        } catch (const std::exception& error) {
            g_logger.error("the path search from {} to {} failed: {}", start.toString(), goal.toString(), error.what());
            result = std::make_shared<PathFindResult>();
            result->start = start;
            result->destination = goal;
        }
        // NOTE: the callback moves on with the event: what it holds (the
        // local player) must not be let go of on a worker, which a copy left
        // here would do when the event had already run.
        g_dispatcher.addEventEx("Event", [callback = std::move(callback), result = std::move(result)] { callback(result); });
    });
}
