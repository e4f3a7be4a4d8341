// The path searches beside textbook twins on the same maps: an A* with
// std::priority_queue (stale entries skipped) and std::unordered_map of costs
// and parents, judging tiles through the same world calls with the same
// costs, estimate and node limit; and the auto-walk's relaxation in the same
// textbook form.

#include <client/map/minimap/minimap.h>
#include <client/map/path/pathfinding.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <queue>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

// Times findPath and runPathSearch against plain searches written out here, each pair on identical
// input. The findPath pair reads a 200 x 200 grid through the PathWorld interface; benchWorld
// builds its three variants once and hands out references, so both benchmarks share them. The
// auto-walk pair works on the global g_minimap instead, which each benchmark fills before its
// timed loop and cleans after it. Fixed random seeds keep the maps the same from run to run, and
// results go through DoNotOptimize so the searches are not optimised away.
constexpr int kBenchGridSize = 200;
constexpr uint8_t kBenchFloor = 7;

// An aware square of tiles held in an array.
class BenchPathWorld : public PathWorld
{
public:
    BenchPathWorld() : m_tiles(static_cast<size_t>(kBenchGridSize) * kBenchGridSize) {}

    // This is the bounds check for the whole class, since index() makes none. Ask it before
    // tileFacts: x = 200, y = 0 would give index 200, which is the tile (0, 1), and a negative
    // coordinate would land far outside the vector.
    bool isAware(const Position& position) const override
    {
        return position.z == kBenchFloor && position.x >= 0 && position.y >= 0 && position.x < kBenchGridSize && position.y < kBenchGridSize;
    }
    PathTileFacts tileFacts(const Position& position) const override { return m_tiles[index(position.x, position.y)]; }
    void forEachTile(uint8_t, const std::function<void(const Position&, const PathTileFacts&)>&) const override {}
    const Minimap& minimap() const override { return g_minimap; }

    PathTileFacts& at(int x, int y) { return m_tiles[index(x, y)]; }

private:
    // Row by row: (3, 2) is at 2 * 200 + 3 = 403.
    static size_t index(int x, int y) { return static_cast<size_t>(y) * kBenchGridSize + static_cast<size_t>(x); }
    std::vector<PathTileFacts> m_tiles;
};

PathTileFacts benchGround(uint16_t speed)
{
    return {.exists = true, .walkable = true, .walkableIgnoringCreatures = true, .groundSpeed = speed};
}

enum class BenchMap { Open, Walls, Enclosed };

const BenchPathWorld& benchWorld(BenchMap kind)
{
    // Built on the first call only. The benchmarks fetch their reference before the timed loop, so
    // this work is not measured. All three maps draw from one generator, so adding or moving a
    // draw changes every tile after it.
    static const std::array<BenchPathWorld, 3> worlds = [] {
        std::array<BenchPathWorld, 3> made;
        std::mt19937 random(17);
        for (int y = 0; y < kBenchGridSize; ++y) {
            for (int x = 0; x < kBenchGridSize; ++x) {
                // 100 to 250, so a straight step costs at least 1.0 in the textbook search, which
                // its estimate relies on.
                const auto speed = static_cast<uint16_t>(100 + random() % 151);
                made[0].at(x, y) = benchGround(speed);
                made[1].at(x, y) = random() % 100 < 30 ? PathTileFacts{.exists = true, .notPathable = true} : benchGround(speed);
                made[2].at(x, y) = benchGround(speed);
            }
        }
        // The corners are the start and the goal of this map, and the roll above may have made
        // either a wall.
        made[1].at(0, 0) = benchGround(100);
        made[1].at(kBenchGridSize - 1, kBenchGridSize - 1) = benchGround(100);
        // A ring of walls around the goal.
        const int goal = kBenchGridSize - 3;
        // The goal is (197, 197), so the ring covers 196 to 198 both ways. Each d writes one tile
        // on each of the four sides; corners are written twice, and the goal itself stays ground.
        for (int d = -1; d <= 1; ++d) {
            for (const auto& [x, y] : {std::pair{goal + d, goal - 1}, {goal + d, goal + 1}, {goal - 1, goal + d}, {goal + 1, goal + d}})
                made[2].at(x, y) = PathTileFacts{.exists = true, .notPathable = true};
        }
        return made;
    }();
    // The enumerators' order has to match the order in which the array is filled.
    return worlds[static_cast<size_t>(kind)];
}

Position benchGoal(BenchMap kind)
{
    // The enclosed goal must stay the centre of the ring that benchWorld builds, at kBenchGridSize
    // - 3.
    return kind == BenchMap::Enclosed ? Position(kBenchGridSize - 3, kBenchGridSize - 3, kBenchFloor)
                                      : Position(kBenchGridSize - 1, kBenchGridSize - 1, kBenchFloor);
}

// More than the 40,000 tiles of the grid, so the textbook search cannot hit the limit here. On the
// enclosed map it runs until its queue is empty.
constexpr int kBenchMaxComplexity = 50000;

void BM_FindPath(benchmark::State& state, BenchMap kind)
{
    const BenchPathWorld& world = benchWorld(kind);
    const Position start(0, 0, kBenchFloor);
    for (auto _ : state)
        benchmark::DoNotOptimize(findPath(world, start, benchGoal(kind), kBenchMaxComplexity, 0));
}
BENCHMARK_CAPTURE(BM_FindPath, Open200, BenchMap::Open)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPath, Walls200, BenchMap::Walls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FindPath, Enclosed200, BenchMap::Enclosed)->Unit(benchmark::kMillisecond);

// The textbook A*: the same judging of tiles, costs, estimate and limit.
std::vector<Zmb::Direction> textbookAStar(const PathWorld& world, const Position& start, const Position& goal, int maxComplexity)
{
    // Gives the ground speed, or -1 for a tile that may not be entered. Awareness comes first
    // because tileFacts reads the array unchecked. The goal may hold a creature or be not
    // pathable, but it must still exist and be walkable.
    const auto passable = [&](const Position& position) -> int {
        if (!world.isAware(position))
            return -1;
        const PathTileFacts facts = world.tileFacts(position);
        if (!facts.exists || !facts.walkable || (position != goal && (facts.hasCreature || facts.notPathable)))
            return -1;
        return facts.groundSpeed;
    };
    using Entry = std::pair<float, Position>;
    // std::priority_queue puts the largest entry on top, so the comparison is turned round to pop
    // the smallest total. Positions are not compared.
    const auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    std::unordered_map<Position, float> cost;
    std::unordered_map<Position, Position> parent;
    cost[start] = 0;
    open.push({0, start});
    while (!open.empty()) {
        const auto [total, at] = open.top();
        open.pop();
        const float atCost = cost[at];
        const double toGoal = std::hypot(goal.x - at.x, goal.y - at.y);
        // A tile is pushed again whenever a cheaper way to it turns up, and the older entry stays
        // queued with a larger total. The sum is rounded to float exactly as in the push below, so
        // a current entry compares equal and passes.
        if (total > static_cast<float>(atCost + toGoal))
            continue;
        // The straight-line estimate never exceeds the real cost on these maps: a straight step
        // costs at least 1.0 and a diagonal one at least 3.0 for a distance of about 1.41. The
        // first time the goal is popped, its cost is therefore final, apart from float rounding.
        if (at == goal)
            break;
        // Counts the distinct tiles reached, not the entries popped.
        if (static_cast<int>(cost.size()) > maxComplexity)
            return {};
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const Position next(at.x + dx, at.y + dy, at.z);
                if ((dx == 0 && dy == 0) || next.x < 0 || next.y < 0)
                    continue;
                const int speed = passable(next);
                if (speed < 0)
                    continue;
                // At speed 150 a straight step costs 1.5 and a diagonal one 4.5, so on even ground
                // two straight steps (3.0) beat one diagonal.
                const float nextCost = atCost + static_cast<float>(speed) * (dx != 0 && dy != 0 ? 0.03f : 0.01f);
                const auto found = cost.find(next);
                // An equal cost keeps the first parent and saves a push. The start, at cost 0,
                // never gets a parent, so the walk back below ends there.
                if (found != cost.end() && found->second <= nextCost)
                    continue;
                cost[next] = nextCost;
                parent[next] = at;
                open.push({static_cast<float>(nextCost + std::hypot(goal.x - next.x, goal.y - next.y)), next});
            }
        }
    }
    std::vector<Zmb::Direction> path;
    // The goal has no parent when the queue ran dry before reaching it, and also when it is the
    // start; both give an empty path.
    if (!parent.contains(goal))
        return path;
    // Follows the parents from the goal back, taking each direction from parent to child, so only
    // the order needs reversing.
    for (Position at = goal; at != start; at = parent[at])
        path.push_back(getDirectionFromPos(parent[at], at));
    return {path.rbegin(), path.rend()};
}

void BM_TextbookAStar(benchmark::State& state, BenchMap kind)
{
    const BenchPathWorld& world = benchWorld(kind);
    const Position start(0, 0, kBenchFloor);
    for (auto _ : state)
        benchmark::DoNotOptimize(textbookAStar(world, start, benchGoal(kind), kBenchMaxComplexity));
}
BENCHMARK_CAPTURE(BM_TextbookAStar, Open200, BenchMap::Open)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextbookAStar, Walls200, BenchMap::Walls)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_TextbookAStar, Enclosed200, BenchMap::Enclosed)->Unit(benchmark::kMillisecond);

// The auto-walk over 1,000 x 1,000 remembered tiles, a fifth of them walls.
constexpr int kBenchMinimapSize = 1000;
const Position kBenchMinimapStart(1000, 1000, kBenchFloor);
const Position kBenchMinimapGoal(1000 + kBenchMinimapSize - 1, 1000 + kBenchMinimapSize - 1, kBenchFloor);

void fillBenchMinimap()
{
    // Drops whatever an earlier benchmark left behind. With the seed fixed, both auto-walk
    // benchmarks get the same tiles.
    g_minimap.clean();
    std::mt19937 random(23);
    for (int y = 0; y < kBenchMinimapSize; ++y) {
        for (int x = 0; x < kBenchMinimapSize; ++x) {
            const bool wall = random() % 100 < 20;
            g_minimap.updateTile(Position(kBenchMinimapStart.x + x, kBenchMinimapStart.y + y, kBenchFloor),
                {static_cast<uint8_t>(wall ? MinimapTileWasSeen | MinimapTileNotWalkable : MinimapTileWasSeen), 30,
                    static_cast<uint8_t>(10 + random() % 15)});
        }
    }
    // The goal is overwritten last, since the loop may have rolled a wall there.
    g_minimap.updateTile(kBenchMinimapGoal, {MinimapTileWasSeen, 30, 10});
}

void BM_RunPathSearch(benchmark::State& state)
{
    fillBenchMinimap();
    const KnownPathTiles none;
    for (auto _ : state)
        benchmark::DoNotOptimize(runPathSearch(g_minimap, kBenchMinimapStart, kBenchMinimapGoal, none, true, 3.0f));
    g_minimap.clean();
}
BENCHMARK(BM_RunPathSearch)->Name("BM_RunPathSearch/Minimap1000")->Unit(benchmark::kMillisecond);

// The auto-walk's rules, the textbook way.
PathFindResultPtr textbookRunPathSearch(const Minimap& minimap, const Position& start, const Position& goal)
{
    // What the search knows of a tile, judged once when first reached. The weight is the tile's
    // own share of a step's cost, total the cheapest sum found so far, and unseen the run of
    // unseen tiles leading up to it.
    struct Node
    {
        float weight = 0;
        float total = 0;
        Position previous;
        bool hasPrevious = false;
        int unseen = 0;
        bool passable = true;
    };
    const auto distance = [&goal](const Position& at) { return static_cast<float>(std::hypot(goal.x - at.x, goal.y - at.y)); };
    std::unordered_map<Position, Node> nodes;
    using Entry = std::pair<float, Position>;
    const auto later = [](const Entry& a, const Entry& b) { return a.first > b.first; };
    std::priority_queue<Entry, std::vector<Entry>, decltype(later)> open(later);
    nodes[start] = Node{.weight = 1.0f, .total = 0};
    open.push({0, start});
    auto result = std::make_shared<PathFindResult>();
    // About 1,412.8 + 10,000 here. Tiles farther than this from the goal are popped but not
    // expanded.
    const float limit = distance(start) + 10000.0f;
    int rounds = 0;
    // Stale entries use up rounds too. When the rounds or the queue run out, the result keeps its
    // initial status and an empty path.
    while (rounds < 50000 && !open.empty()) {
        ++rounds;
        const auto [total, at] = open.top();
        open.pop();
        const Node current = nodes[at];
        if (total > current.total)
            continue;
        if (at == goal) {
            for (Position step = goal; nodes[step].hasPrevious; step = nodes[step].previous)
                result->path.push_back(getDirectionFromPos(nodes[step].previous, step));
            std::reverse(result->path.begin(), result->path.end());
            result->status = Zmb::PathFindResultOk;
            break;
        }
        if (distance(at) > limit)
            continue;
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                const Position next(at.x + dx, at.y + dy, at.z);
                if ((dx == 0 && dy == 0) || next.x < 0 || next.y < 0)
                    continue;
                auto found = nodes.find(next);
                if (found == nodes.end()) {
                    const MinimapTile tile = minimap.getTile(next);
                    // A seen tile of speed 15 weighs 150, an unseen one 2,000. The huge total
                    // stands for "not reached yet", so the first way in beats it.
                    Node made{.weight = tile.hasFlag(MinimapTileWasSeen) ? tile.speed * 10.0f : 2000.0f, .total = 10000000.0f};
                    made.unseen = tile.hasFlag(MinimapTileWasSeen) ? 0 : 1;
                    made.passable = (tile.flags & 14) == 0 || next == goal;
                    found = nodes.emplace(next, made).first;
                }
                Node& node = found->second;
                if (!node.passable || node.unseen > 50)
                    continue;
                const float factor = dx != 0 && dy != 0 ? 3.0f : 1.0f;
                // Each step pays for the distance still left, so unlike the A* estimate it adds up
                // along the path. Ten tiles from the goal, a tile of weight 150 costs 500 + 150 =
                // 650 straight and 1,950 diagonally. Below five tiles the distance counts as five.
                const float nextTotal = (std::max(5.0f, distance(next)) * 50.0f + node.weight) * factor + current.total;
                // Only a gain of more than 50 counts: against 1,000 a new total of 950 is dropped
                // and 949 taken. The start's total of 0 can't be beaten, so it never gets a
                // previous tile.
                if (nextTotal + 50.0f >= node.total)
                    continue;
                node.total = nextTotal;
                node.previous = at;
                node.hasPrevious = true;
                // Seen tiles stay at 0, so the count restarts after one; an unseen tile entered
                // from a count of 3 gets 4.
                if (node.unseen != 0)
                    node.unseen = current.unseen + 1;
                open.push({nextTotal, next});
            }
        }
    }
    result->complexity = rounds;
    return result;
}

void BM_TextbookRunPathSearch(benchmark::State& state)
{
    fillBenchMinimap();
    for (auto _ : state)
        benchmark::DoNotOptimize(textbookRunPathSearch(g_minimap, kBenchMinimapStart, kBenchMinimapGoal));
    g_minimap.clean();
}
BENCHMARK(BM_TextbookRunPathSearch)->Name("BM_TextbookRunPathSearch/Minimap1000")->Unit(benchmark::kMillisecond);

} // namespace
