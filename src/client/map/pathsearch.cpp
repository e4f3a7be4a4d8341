// The auto-walk's search on the thread pool, over the known tiles and the
// minimap's memory.

#include "minimap.h"
#include "pathfinding.h"
#include "pathheap.h"

#include <framework/core/logger.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cmath>
#include <deque>

namespace {

constexpr int kSearchRounds = 50000;
constexpr float kUnreachedTotal = 10000000.0f;
constexpr float kUnseenWeight = 2000.0f;
// More never-seen tiles in a row end a route.
constexpr int kMaxUnseenRun = 50;
// An improvement smaller than this does not push a node again.
constexpr float kImprovementThreshold = 50.0f;
// The first coordinate beyond the map.
constexpr int32_t kPathMapEdge = 65535;
constexpr uint8_t kImpassableFlags = MinimapTileNotWalkable | MinimapTileNotPathable | 8;

struct AutoWalkNode
{
    // The price of entering the tile.
    float weight = 0;
    // The best accumulated cost from the start.
    float total = 0;
    Position position;
    AutoWalkNode* previous = nullptr;
    int steps = 0;
    // Never-seen tiles in a row up to this one on its best route.
    int unseen = 0;
};

struct AutoWalkKey
{
    float operator()(const AutoWalkNode* node) const { return node->total; }
};

// The squares of the map the search may step on: the map's edge is no way
// either.
bool isPathOnMap(const Position& position)
{
    return position.x >= 0 && position.y >= 0 && position.x < kPathMapEdge && position.y < kPathMapEdge;
}

float straightLine(const Position& from, const Position& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// Walks back from the goal; a never-seen tile drops the steps after it.
std::vector<Zmb::Direction> autoWalkPath(const AutoWalkNode* goal)
{
    std::vector<Zmb::Direction> path;
    for (const AutoWalkNode* node = goal; node->previous; node = node->previous) {
        if (node->unseen != 0)
            path.clear();
        else
            path.push_back(getDirectionFromPos(node->previous->position, node->position));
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

    std::deque<AutoWalkNode> nodes;
    boost::unordered_flat_map<Position, AutoWalkNode*> byPosition;
    byPosition.reserve(known.size() + 1);
    for (const KnownPathTile& tile : known) {
        if (const auto [entry, added] = byPosition.try_emplace(tile.position, nullptr); added)
            entry->second = &nodes.emplace_back(AutoWalkNode{.weight = tile.weight, .total = tile.total, .position = tile.position});
    }
    AutoWalkNode* startNode = &nodes.emplace_back(AutoWalkNode{.weight = 1.0f, .total = 0, .position = start});
    byPosition[start] = startNode;
    PathHeap<AutoWalkNode*, AutoWalkKey> open;
    open.push(startNode);

    const float limit = straightLine(start, goal) + 10000.0f;
    int budget = kSearchRounds;
    while (budget > 0 && !open.empty()) {
        --budget;
        AutoWalkNode* current = open.pop();
        if (current->position == goal) {
            result->path = autoWalkPath(current);
            result->status = Zmb::PathFindResultOk;
            break;
        }
        if (straightLine(current->position, goal) > limit)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                const Position next(current->position.x + dx, current->position.y + dy, current->position.z);
                if (!isPathOnMap(next))
                    continue;
                const auto [entry, added] = byPosition.try_emplace(next, nullptr);
                if (added) {
                    const MinimapTile tile = minimap.getTile(next);
                    if ((tile.flags & kImpassableFlags) == 0 || next == goal) {
                        const bool seen = tile.hasFlag(MinimapTileWasSeen);
                        entry->second = &nodes.emplace_back(AutoWalkNode{.weight = seen ? static_cast<float>(tile.speed) * 10.0f : kUnseenWeight,
                            .total = kUnreachedTotal,
                            .position = next,
                            .previous = current,
                            .steps = current->steps + 1,
                            .unseen = seen ? 0 : 1});
                    }
                }
                AutoWalkNode* node = entry->second;
                // A never-seen tile counts as the run that reaches it: a
                // node made just now still holds 1.
                if (!node || node->unseen > kMaxUnseenRun || (node->unseen != 0 && current->unseen + 1 > kMaxUnseenRun))
                    continue;
                const float factor = dx != 0 && dy != 0 ? diagonalFactor : 1.0f;
                const float total = (std::max(5.0f, straightLine(next, goal)) * 50.0f + node->weight) * factor + current->total;
                if (total + kImprovementThreshold >= node->total)
                    continue;
                node->total = total;
                node->previous = current;
                if (node->unseen != 0)
                    node->unseen = current->unseen + 1;
                node->steps = current->steps + 1;
                open.push(node);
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
    g_threadPool.submit([&minimap, start, goal, known = std::move(known), goalPassable, diagonalFactor, callback = std::move(callback)] {
        PathFindResultPtr result;
        try {
            result = runPathSearch(minimap, start, goal, *known, goalPassable, diagonalFactor);
        } catch (const std::exception& error) {
            g_logger.error("the path search from {} to {} failed: {}", start.toString(), goal.toString(), error.what());
            result = std::make_shared<PathFindResult>();
            result->start = start;
            result->destination = goal;
        }
        g_dispatcher.addEventEx("Event", [callback, result] { callback(result); });
    });
}
