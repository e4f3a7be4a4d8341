// The tiles a map view collects per floor: the diagonal draw order, the
// skipped and covered tiles, the shading tiles, and parallel slices that
// give the lists and marks of the serial walk.

#include <client/map/view/visibletiles.h>

#include <framework/core/threadpool.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <unordered_map>
#include <vector>

namespace visibletilestest {
namespace {

// Checks which tiles VisibleTiles gathers from a map, in what order, and whether slices walked on
// a thread pool agree with one serial walk. Hand-set tiles live in a source that answers lookups
// by position; a walk describes the view, and a slice with an entry per floor receives the lists.
// When collected, a tile resets its own mark and hands back the neighbours whose tops it takes
// over, so the marks depend on the order of collection. The comparison test therefore saves the
// serial marks and sets them back before the slices run.
struct FakeTile;
using FakeTilePtr = std::shared_ptr<FakeTile>;
using FakeTileMap = std::unordered_map<Position, FakeTilePtr>;

// A tile with what the collection asks of it set by hand. A corpse of
// reach 1 (2 x 2 squares) draws the tops of its three up-left neighbours.
struct FakeTile
{
    Position position;
    const FakeTileMap* map = nullptr;
    bool drawable = true;
    bool completelyCovered = false;
    bool covered = false;
    bool opaque = false;
    bool largeGround = false;
    int corpseReach = 0;
    // True until a corpse down-right of this tile takes over its top; the parallel test compares
    // this mark tile by tile.
    bool drawsOwnTop = true;
    // Owning pointers, yet they cannot form a cycle: a neighbour's x and y are never larger than
    // this tile's, and at least one is smaller.
    std::vector<FakeTilePtr> neighbours;

    bool isDrawable() const { return drawable; }
    // The arguments are ignored, so a test's outcome depends on the hand-set flag and not on the
    // floor asked about.
    bool isCompletelyCovered(uint8_t, bool) const { return completelyCovered; }
    bool isCovered(uint8_t) const { return covered; }
    bool isFullyOpaque() const { return opaque; }
    bool hasLargeGround() const { return largeGround; }
    void setDrawsOwnTop(bool draws) { drawsOwnTop = draws; }
    // Resets this tile's own mark and lists the neighbours it draws for, without clearing their
    // marks here. Reach 1 at (5, 5) looks up (4, 4), (4, 5) and (5, 4); squares without a tile are
    // skipped, and reach 0 lists nothing. These neighbours lie one or two diagonals earlier, so a
    // walk in diagonal order has reset them before the corpse claims them. Were a neighbour
    // collected later, its own reset would undo the clear.
    void onCollectedByMapView(std::vector<FakeTilePtr>& clearedTops)
    {
        drawsOwnTop = true;
        neighbours.clear();
        for (int dx = -corpseReach; dx <= 0; ++dx) {
            for (int dy = -corpseReach; dy <= 0; ++dy) {
                if (dx == 0 && dy == 0)
                    continue;
                const auto found = map->find(Position(position.x + dx, position.y + dy, position.z));
                if (found != map->end()) {
                    neighbours.push_back(found->second);
                    clearedTops.push_back(found->second);
                }
            }
        }
    }
};

class FakeTileSource
{
public:
    FakeTilePtr getTile(const Position& position) const
    {
        const auto found = m_tiles.find(position);
        return found == m_tiles.end() ? nullptr : found->second;
    }

    // The reference stays good while more tiles are added, since the tile lives on the heap and
    // the map only holds its pointer. Adding the same position again replaces the earlier tile.
    FakeTile& add(const Position& position)
    {
        auto tile = std::make_shared<FakeTile>();
        tile->position = position;
        tile->map = &m_tiles;
        return *(m_tiles[position] = tile);
    }

    const FakeTileMap& tiles() const { return m_tiles; }

private:
    FakeTileMap m_tiles;
};

using FakeSlice = VisibleTiles::Slice<FakeTilePtr>;

// Floors are indexed by their z, so the 16 entries take floors 0 to 15 and a test can read
// floors[7] directly.
FakeSlice emptySlice()
{
    FakeSlice slice;
    slice.floors.resize(16);
    return slice;
}

// Both floor bounds start at the camera's floor, so the walk covers that floor alone until a test
// lowers scanFloor; a smaller z is higher up.
VisibleTiles::Walk walkOf(const Position& camera, const Size& drawDimension, const Point& virtualCenter)
{
    VisibleTiles::Walk walk;
    walk.camera = camera;
    walk.drawDimension = drawDimension;
    walk.virtualCenter = virtualCenter;
    walk.lastVisibleFloor = camera.z;
    walk.scanFloor = camera.z;
    return walk;
}

std::vector<Position> positionsOf(const std::vector<FakeTilePtr>& tiles)
{
    std::vector<Position> positions;
    for (const FakeTilePtr& tile : tiles)
        positions.push_back(tile->position);
    return positions;
}

TEST(VisibleTiles, EachFloorIsWalkedDiagonalByDiagonalFromTheTopLeft)
{
    FakeTileSource source;
    // Every square of a 3 x 3 area of floor 7 and of floor 6 seen through it.
    for (int x = 10; x <= 12; ++x) {
        for (int y = 10; y <= 12; ++y) {
            source.add(Position(x, y, 7));
            source.add(Position(x + 1, y + 1, 6));
        }
    }
    // The tile map is const here, but the tile behind its pointer can still be changed.
    source.tiles().at(Position(11, 10, 7))->drawable = false;
    VisibleTiles::Walk walk = walkOf(Position(10, 10, 7), Size(3, 2), Point(0, 0));
    walk.scanFloor = 6;
    FakeSlice slice = emptySlice();
    VisibleTiles::collectSerial(source, walk, slice);

    // 3 + 2 - 1 diagonals; from the height on they begin a row below the
    // area, and (11, 10) has nothing to draw.
    const std::vector<Position> expected{{10, 10, 7}, {10, 11, 7}, {10, 12, 7}, {11, 11, 7}, {12, 10, 7}, {11, 12, 7}, {12, 11, 7}};
    EXPECT_EQ(positionsOf(slice.floors[7].visibleTiles), expected);
    std::vector<Position> above;
    for (const Position& position : expected)
        above.emplace_back(position.x + 1, position.y + 1, 6);
    // Floor 6 has a tile to draw where floor 7 has the undrawable (11, 10), so it lists eight
    // tiles instead of seven. The extra one is (12, 11, 6), third in order because it follows (11,
    // 12, 6) on the second diagonal.
    above.insert(above.begin() + 2, Position(12, 11, 6));
    EXPECT_EQ(positionsOf(slice.floors[6].visibleTiles), above);
    EXPECT_EQ(slice.range.lowest, 6);
    EXPECT_EQ(slice.range.highest, 7);
}

// Each row walks two tiles, a plain one and a hidden one with every covering flag set, so the
// walk's own switches decide the counts. With translucent floors, the covered tile is kept on the
// camera's floor 7 but dropped on floor 6.
TEST(VisibleTiles, CoveredTilesAreDroppedOnlyWhenAskedAndOpaqueOnesShade)
{
    struct Case
    {
        const char* name;
        bool checkCovered;
        bool allFloorsTransparent;
        bool collectShading;
        bool floorAbove;
        size_t visible;
        size_t shading;
    };
    const Case cases[] = {
        {"small views draw every tile", false, false, false, false, 2, 0},
        {"large views drop the covered one", true, false, false, false, 1, 0},
        {"translucent floors keep a covered tile of the camera floor", true, true, false, false, 2, 0},
        {"but not one above it that is covered", true, true, false, true, 1, 0},
        {"the dropped tile still shades", true, false, true, false, 1, 1},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        FakeTileSource source;
        const uint8_t z = row.floorAbove ? 6 : 7;
        source.add(Position(100, 100, z));
        FakeTile& hidden = source.add(Position(101, 100, z));
        hidden.completelyCovered = true;
        hidden.covered = true;
        hidden.opaque = true;
        // The camera one floor down sees floor 6 one square up-left.
        VisibleTiles::Walk walk = walkOf(Position(row.floorAbove ? 99 : 100, row.floorAbove ? 99 : 100, 7), Size(4, 1), Point(0, 0));
        walk.scanFloor = z;
        walk.checkCovered = row.checkCovered;
        walk.allFloorsTransparent = row.allFloorsTransparent;
        walk.collectShading = row.collectShading;
        FakeSlice slice = emptySlice();
        VisibleTiles::collectSerial(source, walk, slice);
        EXPECT_EQ(slice.floors[z].visibleTiles.size(), row.visible);
        EXPECT_EQ(slice.floors[z].shadingTiles.size(), row.shading);
    }
}

// Diagonals differ in length, so an equal number of them is not an equal amount of work. A 124 x
// 124 walk has 247 diagonals and 15499 squares; a third is 5166 squares, but the first 82
// diagonals hold only 3403. The bounds must follow the squares instead.
TEST(VisibleTiles, SlicesShareTheSquaresOfTheDiagonals)
{
    for (const int side : {121, 201}) {
        for (const int count : {1, 3, 7}) {
            SCOPED_TRACE(testing::Message() << side << " squares in " << count << " slices");
            VisibleTiles::Walk walk;
            walk.drawDimension = Size(side + 3, side + 3);
            const std::vector<int> bounds = VisibleTiles::sliceBounds(walk, count);
            ASSERT_EQ(bounds.size(), static_cast<size_t>(count) + 1);
            EXPECT_EQ(bounds.front(), 0);
            EXPECT_EQ(bounds.back(), walk.diagonalCount());
            int total = 0;
            std::vector<int> squares;
            for (size_t i = 0; i + 1 < bounds.size(); ++i) {
                ASSERT_LE(bounds[i], bounds[i + 1]);
                int slice = 0;
                // The bounds are half-open: a slice ends before the diagonal at which the next
                // begins, so no diagonal is counted twice or left out.
                for (int diagonal = bounds[i]; diagonal < bounds[i + 1]; ++diagonal)
                    slice += VisibleTiles::diagonalLength(walk, diagonal);
                squares.push_back(slice);
                total += slice;
            }
            // Every square of the walk: the draw area and the row below it but its last square.
            EXPECT_EQ(total, walk.drawDimension.area() + walk.drawDimension.width - 1);
            for (const int slice : squares)
                EXPECT_LE(std::abs(slice - total / count), walk.drawDimension.width) << "within a diagonal of the share";
        }
    }
}

// A map full of tiles on floors 5 to 7 with 2 x 2 corpses strewn over it,
// some on the borders between slices.
FakeTileSource crowdedMap(const Position& camera, const Size& drawDimension)
{
    FakeTileSource source;
    // The fixed seed keeps the scattered corpses the same from run to run, so a failure can be
    // repeated.
    std::mt19937 random(11);
    std::bernoulli_distribution corpse(0.05);
    for (int z = 5; z <= 7; ++z) {
        // Shifts a floor one square down-right for each level above the camera, so floor 5 moves
        // by 2 and the same x and y name the same square of the view on all three floors.
        const int shift = camera.z - z;
        for (int y = -2; y < drawDimension.height + 2; ++y) {
            for (int x = -2; x < drawDimension.width + 2; ++x) {
                FakeTile& tile = source.add(Position(camera.x + x + shift, camera.y + y + shift, static_cast<uint8_t>(z)));
                // Including z moves the gaps from floor to floor: at x 0 and y 0 the sum is 7 on
                // floor 7, which is not drawn, but 6 on floor 6, which is.
                tile.drawable = (x + 3 * y + z) % 7 != 0;
                tile.opaque = (x * y) % 5 == 0;
                tile.completelyCovered = z == 7 && (x + y) % 3 == 0;
                // The condition is the whole "or", which then picks 1 or 0. Besides the random
                // corpses, one unbroken diagonal per floor gets them, and each reaches back over
                // the two diagonals before it.
                tile.corpseReach = corpse(random) || x + y == drawDimension.height ? 1 : 0;
            }
        }
    }
    return source;
}

TEST(VisibleTiles, ParallelSlicesGiveTheListsRangesAndMarksOfTheSerialWalk)
{
    struct Case
    {
        int side;
        size_t slices;
    };
    ThreadPool pool(4);
    for (const Case& row : {Case{121, 4}, Case{201, 4}, Case{201, 3}, Case{121, 1}}) {
        SCOPED_TRACE(testing::Message() << row.side << " x " << row.side << " in " << row.slices << " slices");
        const Position camera(1000, 1000, 7);
        const Size drawDimension(row.side + 3, row.side + 3);
        FakeTileSource source = crowdedMap(camera, drawDimension);
        VisibleTiles::Walk walk = walkOf(camera, drawDimension, Point(drawDimension.width / 2 - 1, drawDimension.height / 2 - 1));
        walk.scanFloor = 5;
        walk.checkCovered = true;
        walk.collectShading = true;

        FakeSlice serial = emptySlice();
        VisibleTiles::collectSerial(source, walk, serial);
        std::unordered_map<Position, bool> serialMarks;
        // The marks live in the tiles, which both walks share. A tile that is not collected does
        // not reset itself, so a mark left cleared by the serial walk could hide a clear that the
        // slices missed.
        for (const auto& [position, tile] : source.tiles()) {
            serialMarks[position] = tile->drawsOwnTop;
            tile->drawsOwnTop = true;
        }

        // Every slice gets floor lists of its own, and the joined result goes to a separate one.
        std::vector<FakeSlice> slices(row.slices, emptySlice());
        FakeSlice parallel = emptySlice();
        VisibleTiles::collectParallel(pool, source, walk, slices, parallel);
        for (uint8_t z = 5; z <= 7; ++z) {
            SCOPED_TRACE(testing::Message() << "floor " << static_cast<int>(z));
            // Stops the test on a different count, before the lists are compared element by
            // element.
            ASSERT_EQ(parallel.floors[z].visibleTiles.size(), serial.floors[z].visibleTiles.size());
            EXPECT_EQ(positionsOf(parallel.floors[z].visibleTiles), positionsOf(serial.floors[z].visibleTiles));
            EXPECT_EQ(positionsOf(parallel.floors[z].shadingTiles), positionsOf(serial.floors[z].shadingTiles));
        }
        EXPECT_EQ(parallel.range.lowest, serial.range.lowest);
        EXPECT_EQ(parallel.range.highest, serial.range.highest);
        // Equal marks would also be found if no corpse had cleared anything; the count at the end
        // makes sure the comparison had something to compare.
        size_t cleared = 0;
        for (const auto& [position, tile] : source.tiles()) {
            ASSERT_EQ(tile->drawsOwnTop, serialMarks[position]) << position.toString();
            cleared += tile->drawsOwnTop ? 0 : 1;
        }
        EXPECT_GT(cleared, 100u);
    }
}

}
}
