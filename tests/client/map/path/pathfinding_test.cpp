// The three path searches over a small world of their own: tiles inside an
// aware rectangle, the minimap's memory outside it.

#include <client/map/minimap/minimap.h>
#include <client/map/path/pathfinding.h>
#include <client/map/path/pathheap.h>
#include <framework/core/exception.h>
#include <framework/core/threadpool.h>
#include <framework/events/eventdispatcher.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <queue>
#include <random>
#include <thread>
#include <utility>

namespace {

using Path = std::vector<Zmb::Direction>;

// Tiles of one floor inside the aware rectangle; the minimap beyond it.
class GridPathWorld : public PathWorld
{
public:
    // Rect bounds are inclusive, so Rect(90, 90, 21, 21) spans 90 to 110 on both axes, and Rect(0,
    // 0, 0, 0) contains no position at all, which leaves every question to the minimap.
    GridPathWorld(const Rect& aware, uint8_t z) : m_aware(aware), m_z(z) {}

    // The floor is tested apart because the rectangle is flat: a position straight above or below
    // an aware tile is not aware.
    bool isAware(const Position& position) const override { return position.z == m_z && m_aware.contains(Point(position.x, position.y)); }
    PathTileFacts tileFacts(const Position& position) const override
    {
        // A position without an entry answers with default facts, so a test makes a hole in the
        // ground by erasing the entry.
        const auto found = tiles.find(position);
        return found == tiles.end() ? PathTileFacts{} : found->second;
    }
    void forEachTile(uint8_t z, const std::function<void(const Position&, const PathTileFacts&)>& visit) const override
    {
        for (const auto& [position, facts] : tiles) {
            if (position.z == z)
                visit(position, facts);
        }
    }
    // The global minimap itself, not a copy: what a test writes to g_minimap is what the searches
    // over this world remember.
    const Minimap& minimap() const override { return g_minimap; }

    // Ground of that speed on every aware position.
    void fillGround(uint16_t speed = 100)
    {
        for (int y = m_aware.y1; y <= m_aware.y2; ++y) {
            for (int x = m_aware.x1; x <= m_aware.x2; ++x)
                tiles[Position(x, y, m_z)] = ground(speed);
        }
    }
    static PathTileFacts ground(uint16_t speed = 100)
    {
        return {.exists = true, .walkable = true, .walkableIgnoringCreatures = true, .groundSpeed = speed};
    }
    static PathTileFacts wall() { return {.exists = true, .walkable = false, .walkableIgnoringCreatures = false, .notPathable = true}; }
    static PathTileFacts creature()
    {
        // Not walkable as it stands, yet walkable once creatures are ignored; a wall is false in
        // both. The ground speed stays at its default.
        return {.exists = true, .hasCreature = true, .walkable = false, .walkableIgnoringCreatures = true, .blockedByCreature = true};
    }

    struct PositionOrder
    {
        // Order and equality both come from the hash: two positions with the same hash would share
        // one entry of the map.
        bool operator()(const Position& a, const Position& b) const { return a.hash() < b.hash(); }
    };
    std::map<Position, PathTileFacts, PositionOrder> tiles;

private:
    Rect m_aware;
    uint8_t m_z;
};

// The minimap is one global shared by all tests of the process, so it is emptied on both sides of
// each test; tiles left behind would count as remembered ground in the next search.
class PathFindingTest : public testing::Test
{
protected:
    void SetUp() override { g_minimap.clean(); }
    void TearDown() override { g_minimap.clean(); }
};

const Position kPathOrigin(100, 100, 7);

Position pathOffset(int dx, int dy)
{
    // Positive dx leads east and positive dy leads south, so (0, -2) is two tiles north of the
    // origin.
    return Position(kPathOrigin.x + dx, kPathOrigin.y + dy, kPathOrigin.z);
}

TEST(PathNeighbourDirection, IsTheDirectionOfTheStep)
{
    for (int dx = -1; dx <= 1; ++dx) {
        for (int dy = -1; dy <= 1; ++dy) {
            if (dx != 0 || dy != 0) {
                // neighbourDirection() takes the bare step, so it is held against
                // getDirectionFromPos() for each of the eight neighbours; the zero step has no
                // direction and is left out above.
                EXPECT_EQ(neighbourDirection(dx, dy), getDirectionFromPos(kPathOrigin, pathOffset(dx, dy))) << dx << "," << dy;
            }
        }
    }
}

TEST_F(PathFindingTest, BestPathEdgeCases)
{
    // The origin is the centre of 90 to 110, so ten aware tiles lie on each side of it.
    GridPathWorld world(Rect(90, 90, 21, 21), 7);
    world.fillGround();
    world.tiles.erase(pathOffset(0, 5)); // no ground
    world.tiles[pathOffset(1, 0)] = GridPathWorld::creature();
    // Walkable ground that reports a creature, unlike creature(), which is not walkable either.
    // Such a tile is closed on the way but open as the goal.
    PathTileFacts goalWithCreature = GridPathWorld::ground();
    goalWithCreature.hasCreature = true;
    world.tiles[pathOffset(0, -2)] = goalWithCreature;
    PathTileFacts notPathable = GridPathWorld::ground();
    notPathable.notPathable = true;
    world.tiles[pathOffset(0, 1)] = notPathable;

    using namespace Zmb;
    struct Case
    {
        const char* name;
        Position goal;
        int maxComplexity;
        uint32_t flags;
        Path path;
        Zmb::PathFindResult result;
    };
    // All rows run over the same world and differ in goal, limit and flags. The last goal is x
    // 115, past the aware edge at 110; the minimap is empty and no flag admits never-seen ground,
    // so even a limit of 100000 finds no way.
    const Case cases[] = {
        {"start is the goal", kPathOrigin, 1000, 0, {}, PathFindResultSamePosition},
        {"another floor", Position(100, 100, 6), 1000, 0, {}, PathFindResultImpossible},
        {"a goal without ground", pathOffset(0, 5), 1000, PathFindIgnoreNonWalkable, {}, PathFindResultNoWay},
        {"two east over a creature when creatures are ignored", pathOffset(2, 0), 1000, PathFindIgnoreCreatures, {East, East}, PathFindResultOk},
        {"two east through a creature when creatures and not-walkable tiles are allowed", pathOffset(2, 0), 1000,
            PathFindAllowCreatures | PathFindIgnoreNonWalkable, {East, East}, PathFindResultOk},
        {"two south through a not-pathable tile when told", pathOffset(0, 2), 1000, PathFindIgnoreNonPathable, {South, South}, PathFindResultOk},
        {"two west", pathOffset(-2, 0), 1000, 0, {West, West}, PathFindResultOk},
        {"onto a tile that holds a creature", pathOffset(0, -2), 1000, 0, {North, North}, PathFindResultOk},
        {"maximum complexity 1", pathOffset(2, 0), 1, 0, {}, PathFindResultTooFar},
        {"off the aware area, unseen", pathOffset(15, 0), 100000, 0, {}, PathFindResultNoWay},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const auto [path, result] = findPath(world, kPathOrigin, row.goal, row.maxComplexity, row.flags);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(path, row.path);
    }

    // Two north-east: four straight steps (cost 4) beat two diagonal ones (6).
    world.tiles[pathOffset(1, 0)] = GridPathWorld::ground();
    // Several orders of two norths and two easts cost the same 4, so only the counts are checked.
    // The order that starts with two norths is closed, because the tile at (0, -2) still holds its
    // creature.
    const auto [northEast, reached] = findPath(world, kPathOrigin, pathOffset(2, -2), 1000, 0);
    EXPECT_EQ(reached, PathFindResultOk);
    EXPECT_EQ(northEast.size(), 4u);
    EXPECT_EQ(std::count(northEast.begin(), northEast.end(), North), 2);
    EXPECT_EQ(std::count(northEast.begin(), northEast.end(), East), 2);

    // A creature beside the way: around it, by four straight steps.
    world.tiles[pathOffset(1, 0)] = GridPathWorld::creature();
    // North, east, east, south costs 4, against 6 for the two diagonals around the creature. The
    // mirrored way to the south is closed by the not-pathable tile at (0, 1).
    const auto [around, aroundResult] = findPath(world, kPathOrigin, pathOffset(2, 0), 1000, 0);
    EXPECT_EQ(aroundResult, PathFindResultOk);
    // The path is replayed from the start below, as it holds directions and no positions.
    ASSERT_EQ(around.size(), 4u);
    Position at = kPathOrigin;
    for (const Direction direction : around) {
        at = at.translatedToDirection(direction);
        EXPECT_NE(at, pathOffset(1, 0));
    }
}

TEST_F(PathFindingTest, TheMinimapAnswersOutsideTheAwareArea)
{
    // With no aware tile, every fact of this search has to come from the minimap.
    GridPathWorld world(Rect(0, 0, 0, 0), 7);
    for (int x = 100; x <= 103; ++x)
        g_minimap.updateTile(Position(x, 100, 7), {MinimapTileWasSeen, 30, 10});
    // The minimap stores speed in tens, so the 10 here means ground speed 100, the same as
    // fillGround() lays down.
    g_minimap.updateTile(Position(104, 100, 7), {MinimapTileNotWalkable, 30, 10});
    const auto [path, result] = findPath(world, kPathOrigin, pathOffset(3, 0), 1000, 0);
    EXPECT_EQ(result, Zmb::PathFindResultOk);
    EXPECT_EQ(path, (Path{Zmb::East, Zmb::East, Zmb::East}));
    // A remembered wall is no goal; never-seen ground only with the flag.
    EXPECT_EQ(findPath(world, kPathOrigin, pathOffset(4, 0), 1000, 0).second, Zmb::PathFindResultNoWay);
    // (103, 101) was never written, so it is closed here; the next line repeats the search with
    // PathFindAllowUnseen and gets through.
    EXPECT_EQ(findPath(world, kPathOrigin, pathOffset(3, 1), 1000, 0).second, Zmb::PathFindResultNoWay);
    EXPECT_EQ(findPath(world, kPathOrigin, pathOffset(3, 1), 1000, Zmb::PathFindAllowUnseen).second, Zmb::PathFindResultOk);
}

// The price of entering a square under the rules of findPath without
// flags; none for a square that may not be entered.
using PathPrice = std::function<std::optional<double>(const Position&)>;

// The cheapest cost by Dijkstra; infinity when there is no way.
double pathOracleCost(const PathPrice& priceOf, const Position& start, const Position& goal)
{
    // A closed goal is answered before the search. The start is never priced, so a search may
    // begin on a square that could not be entered.
    if (!priceOf(goal))
        return INFINITY;
    // Keyed by the position's hash; a missing key means that no way to the square is known yet.
    std::map<size_t, double> best;
    using Entry = std::pair<double, Position>;
    // priority_queue hands out its largest element, so the comparison is turned round to bring the
    // cheapest entry to the top.
    const auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    open.push({0.0, start});
    best[start.hash()] = 0.0;
    while (!open.empty()) {
        const auto [cost, at] = open.top();
        open.pop();
        // A square is pushed again whenever a cheaper way to it turns up, and the older entry
        // stays in the queue. Such a leftover costs more than the recorded best and is dropped
        // here.
        if (cost > best[at.hash()])
            continue;
        // The goal counts only when it is taken from the queue. When it is first pushed, a cheaper
        // way may still be waiting.
        if (at == goal)
            return cost;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const Position next(at.x + dx, at.y + dy, at.z);
                // Only the negative side is cut here. On the other sides the price function has to
                // close the squares beyond the map, or the search would not end when the goal
                // cannot be reached.
                if ((dx == 0 && dy == 0) || next.x < 0 || next.y < 0)
                    continue;
                const std::optional<double> speed = priceOf(next);
                if (!speed)
                    continue;
                // A diagonal step costs three straight ones: at speed 150 a straight step is 1.5
                // and a diagonal 4.5. On even ground two straight steps therefore beat the
                // diagonal.
                const double step = *speed * (dx != 0 && dy != 0 ? 0.03 : 0.01);
                const auto found = best.find(next.hash());
                // The margin of 1e-9 keeps rounding noise between equally cheap ways from pushing
                // a square again and again.
                if (found == best.end() || cost + step < found->second - 1e-9) {
                    best[next.hash()] = cost + step;
                    open.push({cost + step, next});
                }
            }
        }
    }
    return INFINITY;
}

// The cost of a path as the squares it enters price it.
double pathStepsCost(const PathPrice& priceOf, const Position& start, const Path& path)
{
    double cost = 0;
    Position at = start;
    for (const Zmb::Direction direction : path) {
        at = at.translatedToDirection(direction);
        // Relies on the order of the enumeration: NorthEast and everything after it is taken as a
        // diagonal.
        const bool diagonal = direction >= Zmb::NorthEast;
        // A closed square adds infinity, so a path through a wall fails the comparison of costs
        // instead of looking cheap.
        cost += priceOf(at).value_or(INFINITY) * (diagonal ? 0.03 : 0.01);
    }
    return cost;
}

// The aware world's tiles as findPath prices them.
PathPrice awarePrices(const GridPathWorld& world, const Position& goal)
{
    // The goal is captured by value, as the returned function may outlive the caller's argument.
    // The world is captured by reference and has to outlive the function.
    return [&world, goal](const Position& position) -> std::optional<double> {
        if (!world.isAware(position))
            return std::nullopt;
        const PathTileFacts facts = world.tileFacts(position);
        // Being the goal lifts only the creature and not-pathable bars. A tile that is not
        // walkable stays closed, so a goal made by creature() is still out of reach.
        if (!facts.exists || !facts.walkable || (position != goal && (facts.hasCreature || facts.notPathable)))
            return std::nullopt;
        return facts.groundSpeed;
    };
}

// The minimap's memory as findPath prices it: never-seen squares closed.
PathPrice minimapPrices(const Position& goal)
{
    return [goal](const Position& position) -> std::optional<double> {
        const MinimapTile tile = g_minimap.getTile(position);
        // Flags of 0 mean never seen. As in awarePrices(), the goal may be not pathable, but it
        // may not be a wall.
        if (tile.flags == 0 || tile.hasFlag(MinimapTileNotWalkable) || (position != goal && tile.hasFlag(MinimapTileNotPathable)))
            return std::nullopt;
        // Back from the minimap's tens to a ground speed: 18 becomes 180.
        return tile.speed * 10.0;
    };
}

// The same random maps in the aware area and, ground speeds rounded to the
// minimap's tens and creatures forgotten, in the minimap's memory.
TEST_F(PathFindingTest, PathsCostWhatTheCheapestWayCostsOnRandomMaps)
{
    constexpr int kSize = 64;
    // The fixed seed gives the same maps on each run, so the map number in a failure's trace is
    // enough to find the case again.
    std::mt19937 random(2024);
    for (int map = 0; map < 200; ++map) {
        SCOPED_TRACE(map);
        GridPathWorld aware(Rect(0, 0, kSize, kSize), 7);
        GridPathWorld remembered(Rect(0, 0, 0, 0), 7);
        g_minimap.clean();
        for (int y = 0; y < kSize; ++y) {
            for (int x = 0; x < kSize; ++x) {
                const int roll = static_cast<int>(random() % 100);
                // Speeds run from 100 to 250. The minimap keeps the whole tens: 187 is stored as
                // 18 and priced as 180, so the two variants can have different cheapest ways.
                const auto speed = static_cast<uint16_t>(100 + random() % 151);
                PathTileFacts facts = GridPathWorld::ground(speed);
                MinimapTile tile{MinimapTileWasSeen, 30, static_cast<uint8_t>(speed / 10)};
                // Of 100 rolls, 0 to 19 give a wall, 20 to 23 a creature, 24 to 26 a not-pathable
                // tile, and the other 73 plain ground.
                if (roll < 20) {
                    facts = GridPathWorld::wall();
                    tile.flags = MinimapTileWasSeen | MinimapTileNotWalkable | MinimapTileNotPathable;
                } else if (roll < 24) {
                    // Only the aware tile changes. The minimap keeps its open ground here, so the
                    // remembered variant may walk where the aware one may not.
                    facts = GridPathWorld::creature();
                } else if (roll < 27) {
                    facts.notPathable = true;
                    tile.flags |= MinimapTileNotPathable;
                }
                aware.tiles[Position(x, y, 7)] = facts;
                g_minimap.updateTile(Position(x, y, 7), tile);
            }
        }
        const Position start(static_cast<int>(random() % kSize), static_cast<int>(random() % kSize), 7);
        const Position goal(static_cast<int>(random() % kSize), static_cast<int>(random() % kSize), 7);
        // Only the aware world gets ground under the start. The minimap may still hold a wall
        // there, which the oracle does not mind, since it never prices the start.
        aware.tiles[start] = GridPathWorld::ground();
        // With start and goal the same, findPath would answer PathFindResultSamePosition, which
        // neither branch below expects.
        if (start == goal)
            continue;
        // The aware prices keep a reference to the world of this round, so the pair must not
        // outlive the loop body.
        const std::pair<const GridPathWorld*, PathPrice> variants[] = {{&aware, awarePrices(aware, goal)}, {&remembered, minimapPrices(goal)}};
        for (const auto& [world, prices] : variants) {
            SCOPED_TRACE(world == &aware ? "aware" : "minimap");
            const double cheapest = pathOracleCost(prices, start, goal);
            // The limit is far above the 4096 squares of the map; a search cut short by it would
            // not return the Ok or NoWay expected below.
            const auto [path, result] = findPath(*world, start, goal, 1000000, 0);
            if (std::isinf(cheapest)) {
                EXPECT_EQ(result, Zmb::PathFindResultNoWay);
                EXPECT_TRUE(path.empty());
            } else {
                ASSERT_EQ(result, Zmb::PathFindResultOk);
                // Costs are compared and not the steps, as several ways can be equally cheap.
                // Speeds are whole numbers, so two different costs lie at least 0.01 apart, and
                // 1e-3 forgives rounding without hiding a dearer path.
                EXPECT_NEAR(pathStepsCost(prices, start, path), cheapest, 1e-3);
            }
        }
    }
}

// Positions come from scripts and the server: a search neither steps off
// the map nor wraps around a coordinate's end.
TEST_F(PathFindingTest, NoSearchStepsOffTheMap)
{
    const GridPathWorld nothingAware(Rect(0, 0, 0, 0), 7);
    const Position edge(65534, 100, 7);
    const EveryPathResult around = findEveryPath(nothingAware, edge, 1, {{"allowUnseen", "1"}});
    // Of the nine squares in reach of one step, the three at x 65535 are left out: 9 - 3 = 6, the
    // start included.
    EXPECT_EQ(around.size(), 6u);
    EXPECT_FALSE(around.contains("65535,100,7"));

    const PathFindResultPtr beyond = runPathSearch(g_minimap, edge, Position(65535, 100, 7), {}, true, 3.0f);
    EXPECT_EQ(beyond->status, Zmb::PathFindResultNoWay);
    // A complexity of 0 shows that the destination off the map was turned down before any square
    // was looked at.
    EXPECT_EQ(beyond->complexity, 0);

    // At the largest int32_t even x + 1 would overflow, so this start checks that neighbours are
    // not computed blindly.
    constexpr int32_t kLast = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(findPath(nothingAware, Position(kLast, 100, 7), Position(kLast - 2, 100, 7), 1000, Zmb::PathFindAllowUnseen).second,
        Zmb::PathFindResultNoWay);
}

// The asynchronous search.

void readyPathDispatcher()
{
    // Several tests need the global dispatcher, and in any order; the flag lets the first of them
    // initialise it and the others pass through.
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

TEST_F(PathFindingTest, TheAutoWalkSearchRecordsWhatItWasAsked)
{
    const KnownPathTiles none;
    // Another floor is NoWay here, while findPath() calls the same request Impossible. Start and
    // destination are filled in even though no search took place.
    const PathFindResultPtr otherFloor = runPathSearch(g_minimap, kPathOrigin, Position(100, 100, 6), none, true, 3.0f);
    EXPECT_EQ(otherFloor->status, Zmb::PathFindResultNoWay);
    EXPECT_EQ(otherFloor->complexity, 0);
    EXPECT_EQ(otherFloor->start, kPathOrigin);
    EXPECT_EQ(otherFloor->destination, Position(100, 100, 6));
    EXPECT_EQ(runPathSearch(g_minimap, kPathOrigin, kPathOrigin, none, true, 3.0f)->status, Zmb::PathFindResultSamePosition);
    // With the fifth argument false, never-seen ground is closed. The minimap is empty, so the way
    // ends at the first step.
    EXPECT_EQ(runPathSearch(g_minimap, kPathOrigin, pathOffset(2, 0), none, false, 3.0f)->status, Zmb::PathFindResultNoWay);
}

TEST_F(PathFindingTest, TheAutoWalkPathEndsBeforeTheFirstNeverSeenTile)
{
    for (int x = 101; x <= 102; ++x)
        g_minimap.updateTile(Position(x, 100, 7), {MinimapTileWasSeen, 30, 10});
    const KnownPathTiles none;
    // Tiles 101 and 102 are seen, 103 to 106 are not. The search reaches the destination across
    // the unseen ground, but the path it hands out keeps only the two steps onto seen tiles.
    const PathFindResultPtr across = runPathSearch(g_minimap, kPathOrigin, pathOffset(6, 0), none, true, 3.0f);
    EXPECT_EQ(across->status, Zmb::PathFindResultOk);
    EXPECT_EQ(across->path, (Path{Zmb::East, Zmb::East}));
    EXPECT_GT(across->complexity, 0);

    // Never-seen ground only: the way may cross 50 such tiles in a row, not 60.
    g_minimap.clean();
    // Already the first tile to the east is unseen, so a search that succeeds still has no step to
    // hand out: Ok with an empty path.
    const PathFindResultPtr near = runPathSearch(g_minimap, kPathOrigin, pathOffset(40, 0), none, true, 3.0f);
    EXPECT_EQ(near->status, Zmb::PathFindResultOk);
    EXPECT_TRUE(near->path.empty());
    EXPECT_EQ(runPathSearch(g_minimap, kPathOrigin, pathOffset(60, 0), none, true, 3.0f)->status, Zmb::PathFindResultNoWay);
}

TEST_F(PathFindingTest, KnownTilesSteerTheAutoWalk)
{
    GridPathWorld world(Rect(95, 95, 11, 11), 7);
    world.fillGround();
    // A wall east of the start, two tiles high: the search walks around it.
    world.tiles[pathOffset(1, 0)] = GridPathWorld::wall();
    world.tiles[pathOffset(1, 1)] = GridPathWorld::wall();
    // The world has 11 x 11 = 121 tiles and the list carries 120 of them.
    const auto known = listKnownPathTiles(world, kPathOrigin, pathOffset(2, 0));
    EXPECT_EQ(known->size(), world.tiles.size() - 1);
    // The minimap is empty and the search gets no world, so the list is its only source for the
    // walls and for the ground that counts as seen.
    const PathFindResultPtr result = runPathSearch(g_minimap, kPathOrigin, pathOffset(2, 0), *known, true, 3.0f);
    ASSERT_EQ(result->status, Zmb::PathFindResultOk);
    Position at = kPathOrigin;
    for (const Zmb::Direction direction : result->path) {
        at = at.translatedToDirection(direction);
        EXPECT_TRUE(world.tileFacts(at).walkable) << at.toString();
    }
    // Ending on the destination also shows that the path was not cut short before a tile taken for
    // never seen.
    EXPECT_EQ(at, pathOffset(2, 0));
}

TEST_F(PathFindingTest, TheAsyncSearchAnswersOnTheLogicThread)
{
    readyPathDispatcher();
    GridPathWorld world(Rect(95, 95, 11, 11), 7);
    world.fillGround();
    PathFindResultPtr received;
    std::thread::id ranOn;
    // The callback writes to locals of this test by reference, which works because it runs inside
    // poll() below, on this same thread.
    findPathAsync(world, kPathOrigin, pathOffset(2, 0), [&](const PathFindResultPtr& result) {
        received = result;
        ranOn = std::this_thread::get_id();
    });
    // The deadline turns an answer that never comes into a failed assertion instead of a test that
    // hangs.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!received && std::chrono::steady_clock::now() < deadline) {
        g_dispatcher.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(received, nullptr);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(received->status, Zmb::PathFindResultOk);
    EXPECT_EQ(received->path, (Path{Zmb::East, Zmb::East}));
}

// A capture of a callback that notes where each of its copies is let go.
class ReleaseWitness
{
public:
    // Shared by all copies of one witness. The home thread is the one that creates the record, so
    // it has to be made on the logic thread; the counters are atomic because copies may be
    // destroyed on others.
    struct Record
    {
        std::thread::id home = std::this_thread::get_id();
        std::atomic<int> alive = 0;
        std::atomic<int> releasedElsewhere = 0;
    };

    explicit ReleaseWitness(std::shared_ptr<Record> record) : m_record(std::move(record)) { ++m_record->alive; }
    // A copy counts as one more holder only if its source still counted; copying a moved-from
    // witness adds nothing.
    ReleaseWitness(const ReleaseWitness& other) : m_record(other.m_record), m_live(other.m_live)
    {
        if (m_live)
            ++m_record->alive;
    }
    // A move hands over the count, so alive stays as it is. The record pointer is copied and not
    // moved, which leaves it valid in the source too.
    ReleaseWitness(ReleaseWitness&& other) noexcept : m_record(other.m_record), m_live(std::exchange(other.m_live, false)) {}
    ReleaseWitness& operator=(const ReleaseWitness&) = delete;
    ~ReleaseWitness()
    {
        // A moved-from shell no longer holds anything, so it may be destroyed on any thread
        // without being noted.
        if (!m_live)
            return;
        // Noted before alive goes down: whoever then sees alive at 0 also sees each release that
        // happened elsewhere.
        if (std::this_thread::get_id() != m_record->home)
            ++m_record->releasedElsewhere;
        --m_record->alive;
    }

private:
    std::shared_ptr<Record> m_record;
    bool m_live = true;
};

// What the callback holds (the local player) dies where it lives.
TEST_F(PathFindingTest, TheAsyncCallbackIsLetGoOfOnTheLogicThread)
{
    readyPathDispatcher();
    GridPathWorld world(Rect(95, 95, 11, 11), 7);
    world.fillGround();
    const auto record = std::make_shared<ReleaseWitness::Record>();
    bool received = false;
    findPathAsync(world, kPathOrigin, pathOffset(2, 0), [witness = ReleaseWitness(record), &received](const PathFindResultPtr&) { received = true; });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Waiting for the answer alone is not enough, as copies of the callback can outlive its call.
    // The loop goes on until the last one is gone.
    while ((!received || record->alive != 0) && std::chrono::steady_clock::now() < deadline) {
        g_dispatcher.poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(received);
    EXPECT_EQ(record->alive, 0);
    EXPECT_EQ(record->releasedElsewhere, 0);
}

// Four searches on the thread pool while the logic thread writes the
// minimap: colours along their way, and new blocks far off.
TEST_F(PathFindingTest, SearchesRunAtOnceWhileTheMinimapChanges)
{
    readyPathDispatcher();
    GridPathWorld world(Rect(95, 95, 11, 11), 7);
    world.fillGround();
    // Seen ground of 46 columns by 21 rows, far wider than the aware tiles, so that the searches
    // have to read the minimap on their way to x 135.
    for (int y = 95; y <= 115; ++y) {
        for (int x = 95; x <= 140; ++x)
            g_minimap.updateTile(Position(x, y, 7), {MinimapTileWasSeen, 30, 10});
    }
    constexpr int kSearches = 4;
    std::vector<PathFindResultPtr> received;
    // The destinations are (135, 100), (135, 102), (135, 104) and (135, 106), all on seen ground.
    // The vector needs no lock, since the callbacks run in poll() on this thread.
    for (int search = 0; search < kSearches; ++search)
        findPathAsync(world, kPathOrigin, pathOffset(35, 2 * search), [&](const PathFindResultPtr& result) { received.push_back(result); });

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int round = 0; received.size() < kSearches && std::chrono::steady_clock::now() < deadline; ++round) {
        // 46 and 21 share no factor, so the rounds pass over all 966 tiles before they repeat.
        // Only the colour changes, from 0 to 199; flags and speed stay, so no write can alter a
        // route.
        g_minimap.updateTile(Position(95 + round % 46, 95 + round % 21, 7), {MinimapTileWasSeen, static_cast<uint8_t>(round % 200), 10});
        // Steps of 64 tiles from x 1000 to 32936, on a row no search comes near.
        g_minimap.updateTile(Position(1000 + 64 * (round % 500), 2000, 7), {MinimapTileWasSeen, 30, 10});
        g_dispatcher.poll();
    }
    ASSERT_EQ(received.size(), static_cast<size_t>(kSearches));
    for (const PathFindResultPtr& result : received) {
        // Answers may arrive in any order, so each is checked against the destination it carries
        // and not against its index.
        SCOPED_TRACE(result->destination.toString());
        EXPECT_EQ(result->status, Zmb::PathFindResultOk);
        Position at = result->start;
        for (const Zmb::Direction direction : result->path)
            at = at.translatedToDirection(direction);
        EXPECT_EQ(at, result->destination);
    }
}

// Set when the process begins to end; trivially destroyed, so that the
// workers still read it while the globals go.
constinit std::atomic<bool> g_exitBegun{false};

// Ends the process while searches wait for the workers, held busy until the
// exit begins: every search then runs during the exit, reading the minimap
// and answering through the logic thread's dispatcher.
[[noreturn]] void exitDuringSearches()
{
    readyPathDispatcher();
    GridPathWorld world(Rect(95, 95, 11, 11), 7);
    world.fillGround();
    // Covers x 60 to 180 and y 60 to 140, which takes in every destination below: x 180 with y
    // from 80 to 119.
    for (int y = 60; y <= 140; ++y) {
        for (int x = 60; x <= 180; ++x)
            g_minimap.updateTile(Position(x, y, 7), {MinimapTileWasSeen, 30, 10});
    }
    const unsigned workers = g_threadPool.getThreadCount();
    // One spinning task for each worker keeps the whole pool occupied, so the searches submitted
    // afterwards can only queue.
    for (unsigned i = 0; i < workers; ++i) {
        g_threadPool.submit([] {
            while (!g_exitBegun.load(std::memory_order_acquire))
                std::this_thread::yield();
        });
    }
    // Exit handlers and the destructors of globals run in reverse order of registration and
    // construction. This one is registered last, so the workers are let go before globals built
    // earlier are destroyed; otherwise a pool waiting for its threads would wait for ever.
    std::atexit([] { g_exitBegun.store(true, std::memory_order_release); });
    for (unsigned search = 0; search < 4 * workers; ++search)
        findPathAsync(world, kPathOrigin, pathOffset(80, static_cast<int>(search % 40) - 20), [](const PathFindResultPtr&) {});
    // std::exit does not unwind the stack, so the local world is not destroyed while searches are
    // pending.
    std::exit(0);
}

TEST_F(PathFindingTest, TheProcessEndsCleanlyWhileSearchesRun)
{
    // The statement runs in a child process, so its exit does not end the test run. A crash or a
    // code other than 0 fails the test.
    EXPECT_EXIT(exitDuringSearches(), testing::ExitedWithCode(0), "");
}

// The flood.

TEST_F(PathFindingTest, TheFloodListsEveryPositionWithinTheSteps)
{
    GridPathWorld world(Rect(90, 90, 21, 21), 7);
    world.fillGround();
    const EveryPathResult one = findEveryPath(world, kPathOrigin, 1, {});
    ASSERT_EQ(one.size(), 9u);
    // An entry holds the cost, the number of steps, the direction of the last step and the
    // position it came from. The start has no last step, hence -1 and no position.
    EXPECT_EQ(one.at("100,100,7"), std::make_tuple(0, 0, -1, std::string()));
    EXPECT_EQ(one.at("101,100,7"), std::make_tuple(100, 1, static_cast<int>(Zmb::East), std::string("100,100,7")));
    // A diagonal costs three times the ground speed here as well: 3 x 100 = 300 for a single step.
    EXPECT_EQ(one.at("99,99,7"), std::make_tuple(300, 1, static_cast<int>(Zmb::NorthWest), std::string("100,100,7")));

    // An entries value of 0 does not mean an empty result: it asks for fewer than the nine squares
    // that a flood of one step lists.
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> options;
        int maxDistance;
        size_t entries;
    };
    // Two steps list 21 squares, the 5 x 5 square without its corners; with ignoreCost the corners
    // come back and make 25. The four-number limit leaves the start and its four straight
    // neighbours, 5 in all.
    const Case cases[] = {
        {"destination ends the flood when reached", {{"destination", "101,100,7"}}, 5, 0},
        // Steps follow the cheapest route, and two straight steps beat a
        // diagonal one: the corners of the square are not reached.
        {"a margin floods four steps past it", {{"destination", "101,100,7"}, {"marginMin", ""}}, 10, 81},
        {"maxDistanceFrom with three numbers has no effect", {{"maxDistanceFrom", "100,100,7"}}, 2, 21},
        {"maxDistanceFrom with four numbers keeps the straight neighbours", {{"maxDistanceFrom", "100,100,7,1"}}, 3, 5},
        {"ignoreCost counts steps", {{"ignoreCost", "1"}}, 2, 25},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const EveryPathResult result = findEveryPath(world, kPathOrigin, row.maxDistance, row.options);
        if (row.entries != 0) {
            EXPECT_EQ(result.size(), row.entries);
        } else {
            EXPECT_LT(result.size(), 9u);
        }
    }
    // A coordinate that is not a number raises the exception to the caller instead of being
    // ignored.
    EXPECT_THROW(findEveryPath(world, kPathOrigin, 1, {{"destination", "1,x,7"}}), stdext::cast_exception);
}

TEST_F(PathFindingTest, TheFloodStopsAtCreaturesAndStairsUnlessTold)
{
    GridPathWorld world(Rect(90, 90, 21, 21), 7);
    world.fillGround();
    // Creature to the east and stairs to the west, so each barrier shows up under its own key in
    // the same flood.
    world.tiles[pathOffset(1, 0)] = GridPathWorld::creature();
    PathTileFacts stairs = GridPathWorld::ground();
    stairs.notPathable = true;
    stairs.minimapColor = 211;
    world.tiles[pathOffset(-1, 0)] = stairs;

    // Without options the barriers are missing from the result altogether; they are not listed as
    // blocked squares.
    const EveryPathResult plain = findEveryPath(world, kPathOrigin, 1, {});
    EXPECT_FALSE(plain.contains("101,100,7"));
    EXPECT_FALSE(plain.contains("99,100,7"));
    // The stairs are also not pathable, so this call sets ignoreStairs and ignoreNonPathable
    // together.
    const EveryPathResult told = findEveryPath(world, kPathOrigin, 1, {{"ignoreLastCreature", "1"}, {"ignoreStairs", "1"}, {"ignoreNonPathable", "1"}});
    EXPECT_EQ(told.at("101,100,7"), std::make_tuple(100, 1, static_cast<int>(Zmb::East), std::string("100,100,7")));
    EXPECT_TRUE(told.contains("99,100,7"));
}

} // namespace
