// The flood of every position reachable within a step budget.

#include "pathfinding.h"
#include "pathheap.h"

#include <client/map/minimap/minimap.h>
#include <framework/core/exception.h>
#include <framework/core/string.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <charconv>
#include <cmath>
#include <deque>
#include <optional>

namespace {

// The total of a node no route has reached yet; only a route cheaper than this can open it.
constexpr float kFloodUnreachedTotal = 10000000.0f;
// The weight of a tile nothing is known of.
constexpr float kFloodUnknownWeight = 1000.0f;
// The minimap colours of stairs and ladders.
constexpr uint8_t kFirstStairsColor = 210;
constexpr uint8_t kLastStairsColor = 213;
// With a margin the flood goes this many steps past the destination.
constexpr int kDestinationMargin = 4;

// One reached position: weight is the cost of stepping onto it, total the cheapest cost known from
// the start, and previous and steps describe the route that gave that total.
struct FloodNode
{
    float weight = 0;
    float total = 0;
    Position position;
    FloodNode* previous = nullptr;
    int steps = 0;
    int unseen = 0;
};

struct FloodKey
{
    float operator()(const FloodNode* node) const { return node->total; }
};

struct FloodOptions
{
    bool ignoreLastCreature = false;
    bool ignoreCreatures = false;
    bool ignoreNonPathable = false;
    bool ignoreNonWalkable = false;
    bool ignoreStairs = false;
    bool ignoreCost = false;
    bool allowUnseen = false;
    bool allowOnlyVisibleTiles = false;
    bool margin = false;
    Position destination;
    std::optional<std::pair<Position, int>> maxDistanceFrom;
};

// The numbers of a comma-separated option; a piece that is not one throws.
std::vector<int> optionNumbers(const std::string& text)
{
    std::vector<int> numbers;
    // The whole piece must be a number: "12a", " 12" and an empty piece throw, as does a value too
    // large for int.
    for (const std::string& piece : stdext::split(text, ",")) {
        int value = 0;
        const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (error != std::errc() || end != piece.data() + piece.size()) {
            stdext::cast_exception exception;
            exception.setText(fmt::format("failed to cast '{}' to int", piece));
            throw exception;
        }
        numbers.push_back(value);
    }
    return numbers;
}

FloodOptions readFloodOptions(const std::map<std::string, std::string>& options)
{
    // A switch is on for any text but an empty one or "0", so even "false" turns it on.
    const auto on = [&options](const char* key) {
        const auto found = options.find(key);
        return found != options.end() && !found->second.empty() && found->second != "0";
    };
    // The margin depends on the presence of either key; their values are not read.
    FloodOptions read{
        .ignoreLastCreature = on("ignoreLastCreature"),
        .ignoreCreatures = on("ignoreCreatures"),
        .ignoreNonPathable = on("ignoreNonPathable"),
        .ignoreNonWalkable = on("ignoreNonWalkable"),
        .ignoreStairs = on("ignoreStairs"),
        .ignoreCost = on("ignoreCost"),
        .allowUnseen = on("allowUnseen"),
        .allowOnlyVisibleTiles = on("allowOnlyVisibleTiles"),
        .margin = options.contains("marginMin") || options.contains("marginMax"),
    };
    if (const auto found = options.find("destination"); found != options.end()) {
        // A list of the wrong length is ignored, while a piece that is no number throws: "100,200"
        // leaves the destination unset, "100,x,7" ends the search.
        if (const std::vector<int> numbers = optionNumbers(found->second); numbers.size() == 3)
            read.destination = Position(numbers[0], numbers[1], static_cast<uint8_t>(numbers[2]));
    }
    if (const auto found = options.find("maxDistanceFrom"); found != options.end()) {
        if (const std::vector<int> numbers = optionNumbers(found->second); numbers.size() == 4)
            read.maxDistanceFrom.emplace(Position(numbers[0], numbers[1], static_cast<uint8_t>(numbers[2])), numbers[3]);
    }
    return read;
}

// The defaults describe a tile that blocks: unseen, neither walkable nor pathable. judgeFloodTile
// returns them unchanged where there is nothing to judge.
struct FloodTile
{
    bool seen = false;
    bool notWalkable = true;
    bool notPathable = true;
    bool stairs = false;
    bool blockedByCreature = false;
    float weight = kFloodUnknownWeight;
};

bool isStairsColor(uint8_t color)
{
    return color >= kFirstStairsColor && color <= kLastStairsColor;
}

// Asks the world about positions it is aware of and the minimap's memory about the rest. An aware
// position without a tile counts as empty, and the memory is not consulted for it.
FloodTile judgeFloodTile(const PathWorld& world, const Position& position, bool onlyVisible)
{
    FloodTile tile;
    const bool aware = world.isAware(position);
    if (aware) {
        const PathTileFacts facts = world.tileFacts(position);
        if (!facts.exists)
            return tile;
        tile.seen = true;
        tile.blockedByCreature = facts.blockedByCreature;
        tile.notWalkable = !facts.walkableIgnoringCreatures;
        tile.notPathable = facts.notPathable;
        // The colour alone is not enough: a pathable tile in a stairs colour is treated as
        // ordinary ground.
        tile.stairs = tile.notPathable && isStairsColor(facts.minimapColor);
        tile.weight = facts.groundSpeed;
        return tile;
    }
    if (onlyVisible)
        return tile;
    const MinimapTile remembered = world.minimap().getTile(position);
    // A tile known only from an imported image has no flags, so it counts as unseen although it
    // has a colour, and needs allowUnseen to be entered.
    tile.seen = (remembered.flags & (MinimapTileWasSeen | MinimapTileNotPathable | MinimapTileNotWalkable)) != 0;
    tile.notPathable = remembered.hasFlag(MinimapTileNotPathable);
    tile.notWalkable = remembered.hasFlag(MinimapTileNotWalkable);
    tile.stairs = tile.notPathable && isStairsColor(remembered.color);
    // The minimap keeps a tenth of the speed, so a stored 15 weighs 150, on the same scale as
    // groundSpeed above.
    tile.weight = static_cast<float>(remembered.speed) * 10.0f;
    return tile;
}

float floodDistance(const Position& from, const Position& to)
{
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    return static_cast<float>(std::sqrt(dx * dx + dy * dy));
}

// The destination may be stairs or not pathable, so that a route can end there, but it must still
// be seen and walkable unless the options lift that.
bool isImpassable(const FloodTile& tile, const Position& position, const FloodOptions& options)
{
    const bool isDestination = position == options.destination;
    if (!tile.seen && !options.allowUnseen)
        return true;
    if (tile.stairs && !options.ignoreStairs && !isDestination)
        return true;
    if (tile.notPathable && !options.ignoreNonPathable && !isDestination)
        return true;
    if (tile.notWalkable && !options.ignoreNonWalkable)
        return true;
    if (options.maxDistanceFrom) {
        const auto& [centre, distance] = *options.maxDistanceFrom;
        // A distance of 0 sets no limit. The limit is a circle, not a square, and compares x and y
        // without the floor.
        if (centre.isValid() && distance != 0 && floodDistance(centre, position) > static_cast<float>(distance))
            return true;
    }
    return false;
}

} // namespace

// A Dijkstra search that spreads from the start in order of total cost. Each result is keyed by
// the position's text and holds the cost, the steps, the direction of the last step and the
// position before it; following those back leads to the start, which has direction -1 and an empty
// predecessor.
EveryPathResult findEveryPath(const PathWorld& world, const Position& start, int maxDistance, const std::map<std::string, std::string>& options)
{
    const FloodOptions read = readFloodOptions(options);
    const float diagonalFactor = world.diagonalWalkFactor();
    EveryPathResult result;

    // A deque, because the map, the heap and previous hold pointers to nodes, and appending to a
    // deque does not move them as a growing vector would.
    std::deque<FloodNode> nodes;
    boost::unordered_flat_map<Position, FloodNode*> byPosition;
    PathHeap<FloodNode*, FloodKey> open;
    FloodNode* startNode = &nodes.emplace_back(FloodNode{.weight = 1.0f, .total = 0, .position = start});
    byPosition.emplace(start, startNode);
    open.push(startNode);

    while (!open.empty()) {
        FloodNode* current = open.pop();
        result[current->position.toString()] = {static_cast<int>(current->total), current->steps,
            current->previous ? static_cast<int>(getDirectionFromPos(current->previous->position, current->position)) : -1,
            current->previous ? current->previous->position.toString() : std::string()};
        if (current->position == read.destination) {
            if (!read.margin)
                break;
            // Reaching the destination only shortens the budget: with 20 steps allowed and the
            // destination 7 away, the flood goes on to 11. It never lengthens it.
            maxDistance = std::min(maxDistance, current->steps + kDestinationMargin);
        }
        // A node at the budget is already in the result but opens no neighbours.
        if (current->steps >= maxDistance)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                // Checked on wide sums before the Position is built, so a step over the map's edge
                // never becomes a node.
                if (!isPathSquareOnMap(int64_t{current->position.x} + dx, int64_t{current->position.y} + dy))
                    continue;
                const Position next(current->position.x + dx, current->position.y + dy, current->position.z);
                // The null entry records that the tile has been judged. A blocked tile keeps it,
                // so later neighbours skip it without asking the world again.
                const auto [entry, added] = byPosition.try_emplace(next, nullptr);
                if (added) {
                    const FloodTile tile = judgeFloodTile(world, next, read.allowOnlyVisibleTiles);
                    if (isImpassable(tile, next, read))
                        continue;
                    if (tile.blockedByCreature && !read.ignoreCreatures) {
                        // The occupied tile gets a result, with a flat 100 added to the cost, but
                        // no node: a route can end on the creature and not pass through it. The
                        // first neighbour to meet it decides its entry.
                        if (read.ignoreLastCreature) {
                            result[next.toString()] = {static_cast<int>(current->total + 100), current->steps + 1,
                                static_cast<int>(neighbourDirection(dx, dy)), current->position.toString()};
                        }
                        continue;
                    }
                    entry->second = &nodes.emplace_back(FloodNode{.weight = tile.weight,
                        .total = kFloodUnreachedTotal,
                        .position = next,
                        .previous = current,
                        .steps = current->steps + 1,
                        .unseen = tile.seen ? 0 : 1});
                }
                FloodNode* node = entry->second;
                if (!node)
                    continue;
                // The tile being entered sets the cost: with a weight of 150 and a diagonal factor
                // of 3, a diagonal step costs 450. With ignoreCost a diagonal costs 1 like any
                // other step, so the route with the fewest steps wins.
                const float stepCost = read.ignoreCost ? 1.0f : (dx != 0 && dy != 0 ? diagonalFactor : 1.0f) * node->weight;
                const float total = stepCost + current->total;
                if (total >= node->total)
                    continue;
                node->total = total;
                node->previous = current;
                if (node->unseen != 0)
                    node->unseen = current->unseen + 1;
                // Counts along the cheapest route, not the shortest, so a cheap detour uses up
                // more of the step budget.
                node->steps = current->steps + 1;
                // Pushed only after total is set, because FloodKey reads the heap's order from the
                // node.
                open.push(node);
            }
        }
    }
    return result;
}
