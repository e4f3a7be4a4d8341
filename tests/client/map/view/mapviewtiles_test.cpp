// The tiles a map view collects from g_map: the squares of the draw area in
// diagonal order, the floors a fading or translucent view scans, the
// covered tiles only large views drop, lists that let go of the tiles
// leaving the map, and parallel slices over the real tiles that give the
// lists, floor ranges and own-top marks of the serial walk.

#include "mapviewtest.h"

#include <client/map/tile.h>
#include <client/map/view/visibletiles.h>
#include <framework/core/threadpool.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <unordered_map>
#include <vector>

namespace mapviewtilestest {
namespace {

using mapviewtest::kCentre;
using mapviewtest::MapViewTest;

// g_map's tiles as the collection reads them.
struct MapTileSource
{
    // The raw pointer is good only while g_map keeps the tile. It is also the type the view's
    // lists hold, so both can be compared directly.
    Tile* getTile(const Position& position) const { return g_map.getTile(position).get(); }
};

// Keeps the order of the list, which the tests compare too. It reads each tile, so the list must
// not be older than the last change to the map.
std::vector<Position> positionsOf(const std::vector<Tile*>& tiles)
{
    std::vector<Position> positions;
    positions.reserve(tiles.size());
    for (const Tile* tile : tiles)
        positions.push_back(tile->getPosition());
    return positions;
}

class MapViewTilesTest : public MapViewTest
{
protected:
    // Every square in x and y within `reach` of the centre on floor z.
    void fillFloor(uint8_t z, int reach, uint16_t id = tiletest::Ground)
    {
        // A reach of 12 gives 25 x 25 squares. That is enough for the 18 x 14 draw area and, two
        // floors up, for the two squares by which it is shifted there.
        for (int y = kCentre.y - reach; y <= kCentre.y + reach; ++y) {
            for (int x = kCentre.x - reach; x <= kCentre.x + reach; ++x)
                g_map.addThing(item(id), Position(x, y, z), -1);
        }
    }
};

TEST_F(MapViewTilesTest, ACentredViewListsTheDrawAreaDiagonalByDiagonal)
{
    fillFloor(7, 12);
    // Squares left with nothing to draw.
    const Position emptied[] = {{kCentre.x - 3, kCentre.y + 1, 7}, {kCentre.x + 5, kCentre.y - 6, 7}};
    // Creating a tile where one already lies replaces it, so the ground is gone and an empty tile
    // remains. The first square is in sight, the second in the margin.
    for (const Position& position : emptied)
        g_map.createTile(position);
    const auto view = makeView();
    view->setCameraPosition(g_map.getCentralPosition());
    view->setMapRect(mapviewtest::kWidgetRect);
    view->updateVisibleTiles();

    // The 18 x 14 draw area has the camera at (8, 6); the diagonals from the
    // fourteenth on begin one row below the area, which adds that row but
    // for its last square.
    std::vector<std::tuple<int, int, Position>> squares;
    for (int iy = 0; iy <= 14; ++iy) {
        for (int ix = 0; ix < (iy < 14 ? 18 : 17); ++ix) {
            // ix = 8 and iy = 6 give the camera's own square.
            const Position position(kCentre.x - 8 + ix, kCentre.y - 6 + iy, 7);
            if (std::find(std::begin(emptied), std::end(emptied), position) == std::end(emptied))
                squares.emplace_back(ix + iy, ix, position);
        }
    }
    // Sorted by diagonal, ix + iy, and within one by ix, so each runs from its lower left to its
    // upper right: (0, 1) comes before (1, 0).
    std::sort(squares.begin(), squares.end(), [](const auto& a, const auto& b) { return std::tie(std::get<0>(a), std::get<1>(a)) < std::tie(std::get<0>(b), std::get<1>(b)); });
    std::vector<Position> expected;
    for (const auto& square : squares)
        expected.push_back(std::get<2>(square));
    EXPECT_EQ(positionsOf(view->getFloorTiles(7).visibleTiles), expected);
    EXPECT_EQ(view->getFloorMin(), 7);
    EXPECT_EQ(view->getFloorMax(), 7);

    // The squares the widget shows map back to themselves; the margin of
    // the draw area has no point in the widget.
    size_t shown = 0;
    for (const Position& position : expected) {
        if (!view->isInRange(position)) {
            EXPECT_EQ(view->getTilePoint(position), Point()) << position.toString();
            continue;
        }
        ASSERT_EQ(view->getPosition(view->getTilePoint(position)), position) << position.toString();
        ++shown;
    }
    // 165 squares less one. The count also proves that the loop did not simply skip every square
    // as out of range.
    EXPECT_EQ(shown, 15u * 11u - 1) << "all but the emptied square in sight";
}

TEST_F(MapViewTilesTest, FadingAndTranslucentViewsAlsoCollectTheFloorsAboveTheFirstVisibleOne)
{
    fillFloor(7, 12);
    // A roof over the camera's square, two floors up.
    fillFloor(5, 12);
    // A fade time of 0 makes a Fading view collect like a Normal one, which the third case pins
    // down.
    struct Case
    {
        FloorViewMode mode;
        uint16_t fadeTime;
        uint8_t firstVisible;
        bool floor5Collected;
    };
    for (const Case& row : {Case{FloorViewMode::Normal, 500, 6, false}, Case{FloorViewMode::Fading, 500, 6, true},
             Case{FloorViewMode::Fading, 0, 6, false}, Case{FloorViewMode::AllFloorsTransparent, 500, 6, true},
             Case{FloorViewMode::AllFloors, 500, 0, true}}) {
        SCOPED_TRACE(testing::Message() << "mode " << static_cast<int>(row.mode) << " fade " << row.fadeTime);
        const auto view = makeView();
        view->setFloorViewMode(row.mode);
        view->setFloorFading(row.fadeTime);
        view->setCameraPosition(kCentre);
        view->setMapRect(mapviewtest::kWidgetRect);
        view->updateVisibleTiles();
        EXPECT_EQ(view->getCachedFirstVisibleFloor(), row.firstVisible);
        EXPECT_EQ(view->getFloorTiles(5).visibleTiles.empty(), !row.floor5Collected);
        // The range follows the floors that gave tiles, not those that were scanned. Floor 6 is
        // the first visible one but holds nothing, so without floor 5 the lowest is 7.
        EXPECT_EQ(view->getFloorMin(), row.floor5Collected ? 5 : 7);
        EXPECT_FALSE(view->getFloorTiles(7).visibleTiles.empty());
    }
}

TEST_F(MapViewTilesTest, AFadingViewCollectsOnceMoreWhenTheFloorsAboveHaveFadedIn)
{
    fillFloor(7, 12);
    // A roof over the centre's square only.
    g_map.addThing(item(tiletest::Ground), Position(kCentre.x + 1, kCentre.y + 1, 6), -1);
    const auto view = makeView();
    view->setFloorViewMode(FloorViewMode::Fading);
    view->setCameraPosition(kCentre);
    view->setMapRect(mapviewtest::kWidgetRect);
    view->updateVisibleTiles();
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 7);

    // Two squares on, out from under the roof: the floors above fade in.
    setNow(20'000);
    // The roof at (101, 101, 6) is drawn over (100, 100, 7) and not over (102, 100, 7), so the
    // first visible floor jumps from 7 to 0.
    view->setCameraPosition(Position(kCentre.x + 2, kCentre.y, 7));
    view->updateVisibleTiles();
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 0);
    EXPECT_EQ(view->getFading().getState(), FloorFading::State::Appearing);
    EXPECT_FLOAT_EQ(view->getFadeLevel(0), 0.0f);
    // One millisecond before the fade, which began at 20'000 and lasts 500, is over.
    setNow(20'499);
    view->updateVisibleTiles();
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested());
    setNow(20'500);
    view->updateVisibleTiles();
    // The update that finds the fade finished only asks for a collection. The next one carries it
    // out and clears the request, and must not ask again.
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());
    view->updateVisibleTiles();
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested()) << "once";
}

TEST_F(MapViewTilesTest, OnlyLargeViewsDropTheTilesTheFloorsAboveCoverCompletely)
{
    fillFloor(7, 12);
    fillFloor(6, 12, tiletest::FullGroundItem);
    // The full ground that hides this square is the one at (103, 103, 6).
    const Position covered(kCentre.x + 2, kCentre.y + 2, 7);
    for (const int side : {15, 117}) {
        SCOPED_TRACE(testing::Message() << side << " squares wide");
        const auto view = makeView();
        // The limit is lifted before the size is set, so that the 117 squares are accepted.
        view->setLimitVisibleDimension(false);
        view->setVisibleDimension(Size(side, 11));
        view->setFloorViewMode(FloorViewMode::AllFloors);
        view->setCameraPosition(kCentre);
        view->setMapRect(mapviewtest::kWidgetRect);
        view->updateVisibleTiles();
        const auto floor7 = positionsOf(view->getFloorTiles(7).visibleTiles);
        // Both views see the same map in the same mode, so only the width can make the difference.
        // The small view keeps the hidden tile in its list.
        EXPECT_EQ(std::find(floor7.begin(), floor7.end(), covered) != floor7.end(), side == 15);
        EXPECT_FALSE(view->getFloorTiles(6).visibleTiles.empty());
    }
}

TEST_F(MapViewTilesTest, TheListsLetGoOfTilesBeforeTheyLeaveTheMap)
{
    fillFloor(7, 12);
    const auto view = viewAt(kCentre);
    ASSERT_FALSE(view->getFloorTiles(7).visibleTiles.empty());

    const Position position(kCentre.x + 1, kCentre.y, 7);
    g_map.cleanTile(position);
    // Losing one tile empties the list of its floor as a whole. The lists hold raw pointers, so
    // none may be left that points at a tile the map has given up.
    EXPECT_TRUE(view->getFloorTiles(7).visibleTiles.empty()) << "the cleaned tile left its slot";
    view->updateVisibleTiles();
    EXPECT_FALSE(view->getFloorTiles(7).visibleTiles.empty());

    g_map.createTile(Position(kCentre.x + 2, kCentre.y, 7));
    EXPECT_TRUE(view->getFloorTiles(7).visibleTiles.empty()) << "a fresh tile replaced one";
    view->updateVisibleTiles();
    g_map.cleanDynamicThings();
    EXPECT_TRUE(view->getFloorTiles(7).visibleTiles.empty());
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());
}

TEST_F(MapViewTilesTest, RefreshesThatCollectNothingKeepTheDrawnRangeWithinTheFloors)
{
    const auto view = viewAt(kCentre);
    // 300 rounds are more than a uint8_t can count, so a bound that crept by one floor on each
    // refresh would leave the valid floors or wrap around.
    for (int refresh = 0; refresh < 300; ++refresh) {
        view->requestVisibleTilesRefresh();
        view->updateVisibleTiles();
    }
    EXPECT_EQ(view->getFloorMax(), 7);
    EXPECT_EQ(view->getFloorMin(), 8) << "an empty range just past the highest floor";
}

// A map full of tiles on floors 5 to 7 around the camera: grounds, some
// full grounds that hide what lies below, and 2 x 2 corpses strewn over it,
// some on the borders between the slices of a parallel collection.
void fillCrowdedMap(const Size& drawDimension, int slices)
{
    // The 2 x 2 item counts as a corpse from here on.
    g_things.getThingType(tiletest::LargeCommon, ThingCategoryItem)->setFlag(ThingFlagLyingCorpse, true);
    // The fixed seed makes the same map on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::bernoulli_distribution corpse(0.04);
    std::bernoulli_distribution fullGround(0.3);
    VisibleTiles::Walk walk;
    walk.drawDimension = drawDimension;
    // The bounds are numbers of diagonals, which is why ix + iy is looked up in them below.
    // binary_search relies on their ascending order.
    const std::vector<int> bounds = VisibleTiles::sliceBounds(walk, slices);
    const Point centre(drawDimension.width / 2 - 1, drawDimension.height / 2 - 1);
    for (int z = 5; z <= 7; ++z) {
        const int shift = kCentre.z - z;
        // Two squares more on each side than the draw area, so the walk also has neighbours just
        // outside its edge.
        for (int iy = -2; iy < drawDimension.height + 2; ++iy) {
            for (int ix = -2; ix < drawDimension.width + 2; ++ix) {
                const Position position(kCentre.x + ix - centre.x + shift, kCentre.y + iy - centre.y + shift, static_cast<uint8_t>(z));
                // Floor 7 gets plain grounds only: a full ground there would have no collected
                // floor below it to hide.
                g_map.addThing(Item::create(z < 7 && fullGround(random) ? tiletest::FullGroundItem : tiletest::Ground), position, -1);
                if (corpse(random) || std::binary_search(bounds.begin(), bounds.end(), ix + iy))
                    g_map.addThing(Item::create(tiletest::LargeCommon), position, -1);
            }
        }
    }
}

TEST_F(MapViewTilesTest, ParallelSlicesOverTheMapsTilesGiveTheListsRangesAndMarksOfTheSerialWalk)
{
    for (const int side : {121, 201}) {
        SCOPED_TRACE(testing::Message() << side << " x " << side);
        g_map.clean();
        // The same margin of three that the view adds to its visible size, so the map fills the
        // area the view walks.
        const Size drawDimension(side + 3, side + 3);
        fillCrowdedMap(drawDimension, std::max<int>(static_cast<int>(g_threadPool.getThreadCount()), 1));
        const auto view = makeView();
        view->setLimitVisibleDimension(false);
        view->setVisibleDimension(Size(side, side));
        // Without this the test could compare one serial walk with another and still pass.
        ASSERT_TRUE(view->getGeometry().multithreaded);
        view->setFloorViewMode(FloorViewMode::AllFloors);
        view->setCameraPosition(kCentre);
        view->setMapRect(mapviewtest::kWidgetRect);
        view->updateVisibleTiles();
        // The marks live on the tiles themselves, and the serial walk below would overwrite them.
        // They are copied by position, then all set back to true so that both walks start alike.
        std::unordered_map<Position, bool> parallelMarks;
        for (const TilePtr& tile : g_map.getTiles(-1)) {
            parallelMarks[tile->getPosition()] = tile->drawsOwnTop();
            tile->setDrawsOwnTop(true);
        }

        // The walk is taken from the view, so the serial collection uses the same area, floors and
        // checks. Only the slicing differs.
        const VisibleTiles::Walk walk = view->collectionWalk(kCentre);
        ASSERT_TRUE(walk.checkCovered);
        VisibleTiles::Slice<Tile*, TilePtr> serial;
        // Floors are indexed by z itself, so the highest one needs maxZ + 1 entries.
        serial.floors.resize(static_cast<size_t>(walk.maxZ) + 1);
        VisibleTiles::collectSerial(MapTileSource(), walk, serial);

        for (uint8_t z = 5; z <= 7; ++z) {
            SCOPED_TRACE(testing::Message() << "floor " << static_cast<int>(z));
            const auto& lists = view->getFloorTiles(z);
            ASSERT_EQ(lists.visibleTiles.size(), serial.floors[z].visibleTiles.size());
            // These are pointers, so equal lists mean the same tiles in the same order, not just
            // equal positions.
            EXPECT_EQ(lists.visibleTiles, serial.floors[z].visibleTiles);
            EXPECT_EQ(lists.shadingTiles, serial.floors[z].shadingTiles);
        }
        // More than 1000 squares of the area must be absent, which shows that covered tiles really
        // were dropped.
        EXPECT_LT(view->getFloorTiles(7).visibleTiles.size() + 1000, static_cast<size_t>(drawDimension.area()))
            << "the full grounds hide tiles below";
        EXPECT_EQ(view->getFloorMin(), 5);
        EXPECT_EQ(view->getFloorMax(), 7);
        EXPECT_EQ(serial.range.lowest, 5);
        EXPECT_EQ(serial.range.highest, 7);
        size_t cleared = 0;
        for (const TilePtr& tile : g_map.getTiles(-1)) {
            ASSERT_EQ(tile->drawsOwnTop(), parallelMarks[tile->getPosition()]) << tile->getPosition().toString();
            cleared += tile->drawsOwnTop() ? 0 : 1;
        }
        // Keeps the comparison of the marks from passing on a map where hardly any were cleared.
        EXPECT_GT(cleared, 100u);
    }
}

}
}
