#pragma once

// The path searches (client/map/path, below the store): the best path on
// one floor, the asynchronous auto-walk search on the thread pool, and the
// flood of every reachable position, each over a PathWorld: the world a
// search walks, the map's tiles inside its aware area (the store fills it,
// MapPathWorld) and the minimap's memory beyond.

#include <client/things/pathfindresult.h>
#include <framework/core/position.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class Minimap;

namespace Zmb {

enum PathFindFlag : uint32_t {
    // A never-seen tile may be crossed, and may be the goal.
    PathFindAllowUnseen = 1,
    PathFindAllowCreatures = 2,
    PathFindIgnoreNonPathable = 4,
    PathFindIgnoreNonWalkable = 8,
    // Creatures neither block a tile nor mark it as holding one.
    PathFindIgnoreCreatures = 16,
};

}

// What a search reads of a tile of the map, for a position inside the aware
// area. The map fills it from its tile; a position without a tile has
// exists false and the rest unread.
struct PathTileFacts
{
    bool exists = false;
    // The tile's has-creature flag.
    bool hasCreature = false;
    // Tile::isWalkable(false) and Tile::isWalkable(true).
    bool walkable = false;
    bool walkableIgnoringCreatures = false;
    bool notPathable = false;
    // A creature of the stack that is neither passable nor the local player.
    bool blockedByCreature = false;
    uint8_t minimapColor = 255;
    uint16_t groundSpeed = 100;
};

// The world a search walks: the map's tiles inside its aware area, the
// minimap's memory elsewhere.
class PathWorld
{
public:
    virtual ~PathWorld() = default;

    virtual bool isAware(const Position& position) const = 0;
    // Only asked for aware positions.
    virtual PathTileFacts tileFacts(const Position& position) const = 0;
    // Every tile the map holds on the floor.
    virtual void forEachTile(uint8_t z, const std::function<void(const Position&, const PathTileFacts&)>& visit) const = 0;
    virtual const Minimap& minimap() const = 0;
    // The player's "diagonal-walk-speed" of the game configuration: the
    // price of a diagonal step against a straight one, for the auto-walk and
    // the flood.
    virtual float diagonalWalkFactor() const;
};

// A tile the map holds, as the asynchronous search starts from it: the price
// of entering it, and a total of 1e7 for a tile that may be entered, 0 for
// one that may not (a total of 0 is never improved).
struct KnownPathTile
{
    Position position;
    float weight = 0;
    float total = 0;
};

using KnownPathTiles = std::vector<KnownPathTile>;

// The best path from start to goal on one floor, at most maxComplexity
// nodes judged, under the Zmb::PathFindFlag flags. A straight step costs the
// tile's speed x 0.01, a diagonal one three times that.
std::pair<std::vector<Zmb::Direction>, Zmb::PathFindResult> findPath(const PathWorld& world, const Position& start, const Position& goal,
    int maxComplexity, uint32_t flags);

// Whether a path may end on the goal: a walkable tile inside the aware
// area, a tile not remembered as not walkable outside it.
bool isPathGoalPassable(const PathWorld& world, const Position& goal, bool ignoreCreatures);

// The tiles of the floor for the asynchronous search; the start's excluded.
std::shared_ptr<const KnownPathTiles> listKnownPathTiles(const PathWorld& world, const Position& start, const Position& goal);

// The asynchronous search itself, on any thread: the known tiles, and the
// minimap (under its lock) beyond them, toward the goal within 50,000
// rounds, crossing at most 50 never-seen tiles in a row. The path ends
// before the first never-seen tile of the route. goalPassable is the goal
// check, made on the logic thread.
PathFindResultPtr runPathSearch(const Minimap& minimap, const Position& start, const Position& goal, const KnownPathTiles& known,
    bool goalPassable, float diagonalFactor);

// On the logic thread: lists the known tiles, checks the goal, and runs the
// search on the thread pool; the callback gets the record on the logic
// thread through a posted event, a complete record even when the search
// failed.
void findPathAsync(const PathWorld& world, const Position& start, const Position& goal,
    std::function<void(const PathFindResultPtr&)> callback);

// Every position reachable from start within maxDistance steps, keyed by
// Position::toString: (cost, steps, arrival direction or -1, predecessor
// or ""). The options are those of the script's table (flags "1"-like,
// "destination" and "maxDistanceFrom" as comma-separated numbers, which
// throw stdext::cast_exception when one is not a number).
using EveryPathResult = std::map<std::string, std::tuple<int, int, int, std::string>>;
EveryPathResult findEveryPath(const PathWorld& world, const Position& start, int maxDistance, const std::map<std::string, std::string>& options);
