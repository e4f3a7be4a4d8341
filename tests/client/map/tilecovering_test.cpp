// What the map view asks of a tile while it collects the tiles it draws:
// whether its own stack hides the floors above, whether it is opaque or has
// a large ground, whether the floors above cover it (with the caches and
// the abort while textures load), the view-range test, and the neighbours
// a large corpse takes over.

#include "tiletest.h"

#include <client/map/map.h>
#include <client/map/tile.h>
#include <client/map/view/visibletiles.h>
#include <framework/core/threadpool.h>

#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <future>
#include <vector>

namespace tilecoveringtest {
namespace {

using tiletest::TileTest;

// Base for the tests that need only a tile's own content. The squares are built from item ids and
// stay outside the map, so nothing above or beside them can take part in the answer.
class TileCoveringTest : public TileTest
{
protected:
    TilePtr stack(const std::vector<uint16_t>& ids, bool withCreature = false)
    {
        TilePtr square = tile();
        // The ids go in from first to last, each with -1 in place of a fixed stack position, and
        // the creature follows them.
        for (const uint16_t id : ids)
            square->addThing(item(id), -1);
        if (withCreature)
            square->addThing(creature(), -1);
        return square;
    }
};

TEST_F(TileCoveringTest, TheBottomOfTheStackHidesTheFloorsAbove)
{
    // An on-bottom thing that blocks projectiles, and a ground that does not hide.
    setFlag(tiletest::Wall, ThingFlagOnBottom);
    setFlag(tiletest::FullGroundItem, ThingFlagDontHide);
    // One stack and its two expected answers: hides is for hidesUpperFloors(false),
    // hidesByAnyOnBottom for hidesUpperFloors(true). The two differ only in the rows with the
    // Bottom item, which lets projectiles pass: the strict question refuses it, the wide one
    // accepts it.
    struct Case
    {
        const char* name;
        std::vector<uint16_t> ids;
        bool creature;
        bool hides;
        bool hidesByAnyOnBottom;
    };
    const Case cases[] = {
        {"a ground", {tiletest::Ground}, false, true, true},
        {"an on-bottom thing that lets projectiles pass", {tiletest::Bottom}, false, false, true},
        {"an on-bottom thing that blocks them", {tiletest::Wall}, false, true, true},
        {"a border over a common item", {tiletest::Border, tiletest::Common}, false, false, false},
        {"a common item alone", {tiletest::Common}, false, false, false},
        {"a creature alone", {}, true, false, false},
        {"a ground that does not hide", {tiletest::FullGroundItem}, false, false, false},
        {"and an on-bottom thing over it", {tiletest::FullGroundItem, tiletest::Bottom}, false, false, true},
        {"nothing", {}, false, false, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = stack(row.ids, row.creature);
        EXPECT_EQ(square->hidesUpperFloors(false), row.hides);
        EXPECT_EQ(square->hidesUpperFloors(true), row.hidesByAnyOnBottom);
    }
}

TEST_F(TileCoveringTest, FullGroundsAreOpaqueAndTwoByTwoGroundsLarge)
{
    EXPECT_TRUE(stack({tiletest::FullGroundItem})->isFullyOpaque());
    EXPECT_FALSE(stack({tiletest::Ground, tiletest::Common})->isFullyOpaque());

    EXPECT_FALSE(stack({tiletest::Ground})->hasLargeGround());
    // The ground itself is of ordinary size here; the 2 x 2 border on it is enough to make the
    // tile count as one with a large ground.
    EXPECT_TRUE(stack({tiletest::Ground, tiletest::LargeBorder})->hasLargeGround());
    // A 2 x 2 thing that is no ground makes no large ground.
    EXPECT_FALSE(stack({tiletest::LargeCommon})->hasLargeGround());
    // The same item type becomes a ground through its flag alone, and a new stack is built after
    // the change, so the two answers differ only by the flag.
    setFlag(tiletest::LargeCommon, ThingFlagGround);
    EXPECT_TRUE(stack({tiletest::LargeCommon})->hasLargeGround());
}

TEST_F(TileCoveringTest, ScriptsAskWhetherATileIsFullyOpaque)
{
    // The tiles become Lua globals because text evaluates a Lua expression. Both results pass
    // through tostring, as Lua cannot concatenate booleans.
    setGlobal("fullGround", stack({tiletest::FullGroundItem}));
    setGlobal("plainGround", stack({tiletest::Ground}));
    EXPECT_EQ(text("tostring(fullGround:isFullyOpaque()) .. ' ' .. tostring(plainGround:isFullyOpaque())"), "true false");
}

// Keeps every worker of the thread pool busy, so that a texture build queued
// meanwhile waits: its type stays loading until the pool is let go.
class BusyThreadPool
{
public:
    BusyThreadPool()
    {
        // A shared future lets all the blocked tasks wait on the one promise. Each task captures
        // its own copy of it.
        const std::shared_future<void> gate = m_gate.get_future().share();
        // One waiting task for each worker. With fewer, a free worker could pick up the texture
        // build and finish it while the test still expects it to be loading.
        for (unsigned i = 0; i < g_threadPool.getThreadCount(); ++i)
            g_threadPool.submit([gate] { gate.wait(); });
    }
    // A test that leaves early through a failed ASSERT still opens the gate here, otherwise the
    // workers would stay blocked for the tests that follow.
    ~BusyThreadPool() { release(); }
    BusyThreadPool(const BusyThreadPool&) = delete;
    BusyThreadPool& operator=(const BusyThreadPool&) = delete;

    void release()
    {
        // The destructor calls this again after a test has released the pool itself. A second
        // set_value on the same promise would throw, so the flag makes the later call do nothing.
        if (m_released)
            return;
        m_released = true;
        m_gate.set_value();
        // Waits for the pool after the gate opens, so that a build queued meanwhile is done when
        // release returns and the caller can look at the finished type.
        g_threadPool.wait();
    }

private:
    std::promise<void> m_gate;
    bool m_released = false;
};

// Tiles of the map, which the covering tests walk.
class TileOnMapTest : public TileCoveringTest
{
protected:
    void SetUp() override
    {
        // The base fixture comes up before the map and goes down after it, so TearDown runs in the
        // opposite order.
        TileCoveringTest::SetUp();
        g_map.init();
    }
    void TearDown() override
    {
        // startLoading switches this application-wide setting on; it is put back here for all the
        // map tests, whether or not they used it.
        g_app.setLoadingAsyncTexture(false);
        g_map.clean();
        TileCoveringTest::TearDown();
    }

    // Adds the items to the tile at the position and creates the tile when there is none. A second
    // call for the same position adds to the same tile, cached answers included, which is why the
    // table tests clean the map after each row.
    static TilePtr place(const Position& position, const std::vector<uint16_t>& ids)
    {
        const TilePtr& square = g_map.getOrCreateTile(position);
        for (const uint16_t id : ids)
            square->addThing(item(id), -1);
        return square;
    }

    // Starts an asynchronous texture build of the item type that cannot run
    // while the pool is busy.
    static void startLoading(uint16_t itemId)
    {
        // The setting has to be on before getTexture, which starts the build. A BusyThreadPool
        // must already exist at this point, or the build could end before the assertion below. A
        // failed ASSERT leaves only this helper, not the test that called it.
        g_app.setLoadingAsyncTexture(true);
        ThingType* type = g_things.getThingTypePtr(itemId, ThingCategoryItem);
        type->getTexture(0);
        ASSERT_TRUE(type->isLoadingTextures());
    }
};

// Each floor up moves the covering square by one to the right and down, so (101, 101, 6) lies over
// (100, 100, 7). The argument is the first floor, where the walk upwards ends: for 0 to 6 the walk
// includes floor 6 and finds the ground, for 7 there is no floor left between.
TEST_F(TileOnMapTest, AFullGroundDiagonallyAboveCoversFromEveryFloorUpToItsOwn)
{
    const TilePtr square = place({100, 100, 7}, {tiletest::Ground});
    const TilePtr above = place({101, 101, 6}, {tiletest::FullGroundItem});
    for (int floor = 0; floor <= 6; ++floor)
        EXPECT_TRUE(square->isCovered(static_cast<int8_t>(floor))) << floor;
    EXPECT_FALSE(square->isCovered(7));
    // A floor that does not reach up to the ground.
    EXPECT_FALSE(place({100, 100, 8}, {tiletest::Ground})->isCovered(8));
    EXPECT_FALSE(place({100, 100, 0}, {tiletest::Ground})->isCovered(0));
    EXPECT_TRUE(square->isCovered(-1)) << "below floor 0 the walk is floor 0's";

    // The answers stay until the view resets the caches, also when it asks
    // with the tile's own floor as the first one.
    above->clean();
    // The tile above is empty by now, so true can only come from the cache. The next call passes
    // true to reset the caches, and that drops the answers of the other floors too: 6 and 3 are
    // then worked out anew.
    EXPECT_TRUE(square->isCovered(6));
    EXPECT_FALSE(square->isCompletelyCovered(7, true));
    EXPECT_FALSE(square->isCovered(6));
    EXPECT_FALSE(square->isCovered(3));
}

TEST_F(TileOnMapTest, WhatCoversATileFromAbove)
{
    setFlag(tiletest::LargeCommon, ThingFlagGround);
    // One thing placed above the square at (100, 100, 7), and whether it covers that square when
    // floor 5 is the first visible one. Floors 6 and 5 are looked at, on the diagonal (101, 101)
    // and (102, 102); floor 4 is past the end of the walk, so the ground at (103, 103, 4) does not
    // count.
    struct Case
    {
        const char* name;
        Position abovePosition;
        std::vector<uint16_t> aboveIds;
        bool covered;
    };
    const Case cases[] = {
        {"a full ground two floors up", {102, 102, 5}, {tiletest::FullGroundItem}, true},
        {"a plain ground", {101, 101, 6}, {tiletest::Ground}, false},
        {"a full ground beside the diagonal", {101, 102, 6}, {tiletest::FullGroundItem}, false},
        {"a large ground one square further", {102, 102, 6}, {tiletest::LargeCommon}, true},
        {"a large border one square further", {102, 102, 6}, {tiletest::Ground, tiletest::LargeBorder}, true},
        {"a full ground above the first floor", {103, 103, 4}, {tiletest::FullGroundItem}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = place({100, 100, 7}, {tiletest::Ground});
        place(row.abovePosition, row.aboveIds);
        EXPECT_EQ(square->isCovered(5), row.covered);
        // Takes away the cover and the square with its cached answer, so the next row starts from
        // an empty map.
        g_map.clean();
    }
}

TEST_F(TileOnMapTest, ATileWhoseTexturesAreLoadingLeavesTheAnswerOpen)
{
    const TilePtr square = place({100, 100, 7}, {tiletest::Ground});
    place({101, 101, 6}, {tiletest::FullGroundItem});
    // The order matters: the workers are blocked first, then the build is queued, then the tile is
    // asked while the type is still loading.
    BusyThreadPool busy;
    startLoading(tiletest::FullGroundItem);
    // False here means not known yet. It must not be stored, or the square would still count as
    // uncovered once the texture is there, until the next reset.
    EXPECT_FALSE(square->isCovered(6));
    EXPECT_FALSE(square->isCompletelyCovered(6, false));
    busy.release();
    ASSERT_FALSE(g_things.getThingTypePtr(tiletest::FullGroundItem, ThingCategoryItem)->isLoadingTextures());
    EXPECT_TRUE(square->isCovered(6)) << "nothing was cached";
    EXPECT_TRUE(square->isCompletelyCovered(6, true));
}

TEST_F(TileOnMapTest, WhatCoversATileCompletely)
{
    const Position at(100, 100, 7);
    // The four squares whose drawing can reach this one, one floor up.
    const std::vector<Position> upLeftCells = {{101, 101, 6}, {100, 101, 6}, {101, 100, 6}, {100, 100, 6}};
    // One stack on the lower square, what else stands on it, and how much of the floor above is
    // filled. Complete cover asks more than cover: nothing of the tile may show, including what is
    // drawn outside its own square.
    struct Case
    {
        const char* name;
        std::vector<uint16_t> ids;
        bool creature;
        bool walker;
        // The number of cells taken from the front of upLeftCells. 1 fills only the diagonal
        // square (101, 101, 6), 3 leaves (100, 100, 6) open.
        int fullCells;
        bool covered;
    };
    // The rows with a creature, a walking creature or a light fill all four cells, so their false
    // comes from the content and not from a gap above. The large item also reaches (99, 99), (100,
    // 99) and (99, 100), whose covering squares are (100, 100), (101, 100) and (100, 101), hence
    // all four are needed.
    const Case cases[] = {
        {"a square under the diagonal full ground", {tiletest::Ground}, false, false, 1, true},
        {"with a creature", {tiletest::Ground}, true, false, 4, false},
        {"with a walking creature", {tiletest::Ground}, false, true, 4, false},
        {"with a light", {tiletest::Ground, tiletest::LightItem}, false, false, 4, false},
        {"a large item under one full ground", {tiletest::Ground, tiletest::LargeCommon}, false, false, 1, false},
        {"a large item under three", {tiletest::Ground, tiletest::LargeCommon}, false, false, 3, false},
        {"a large item under all four", {tiletest::Ground, tiletest::LargeCommon}, false, false, 4, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = place(at, row.ids);
        if (row.creature)
            square->addThing(creature(), -1);
        // A walking creature is registered apart from the things in the stack, so it needs a row
        // of its own.
        if (row.walker)
            square->addWalkingCreature(creature());
        for (int cell = 0; cell < row.fullCells; ++cell)
            place(upLeftCells[static_cast<size_t>(cell)], {tiletest::FullGroundItem});
        EXPECT_EQ(square->isCompletelyCovered(6, false), row.covered);
        g_map.clean();
    }
}

TEST_F(TileOnMapTest, FourLargeGroundsCoverCompletelyAndTheAnswerIsKept)
{
    setFlag(tiletest::LargeCommon, ThingFlagGround);
    const TilePtr square = place({100, 100, 7}, {tiletest::Ground, tiletest::LargeCommon});
    // Large grounds count from one square further than full ones: the four squares from (101, 101,
    // 6) to (102, 102, 6) are asked for, and the loop leaves out the last.
    for (const Position& cell : {Position(101, 101, 6), Position(102, 101, 6), Position(101, 102, 6)})
        place(cell, {tiletest::LargeCommon});
    EXPECT_FALSE(square->isCompletelyCovered(6, false)) << "three of the four";
    // The cover is complete from here on, but the answer for floor 6 was stored as false just
    // before. Only the call that passes true sees the fourth ground.
    place({102, 102, 6}, {tiletest::LargeCommon});
    EXPECT_FALSE(square->isCompletelyCovered(6, false)) << "from the cache";
    EXPECT_TRUE(square->isCompletelyCovered(6, true));
    EXPECT_TRUE(square->isCovered(6)) << "a complete cover is a cover";
    EXPECT_FALSE(square->isCompletelyCovered(7, false)) << "the first floor itself";
}

TEST_F(TileOnMapTest, ALargeCorpseTakesOverTheTopsOfTheTilesItReachesOver)
{
    setFlag(tiletest::LargeCommon, ThingFlagLyingCorpse);
    setFlag(tiletest::WideCommon, ThingFlagLyingCorpse);
    // The corpses on (100, 100, 7) and the tiles they reach, up and left of it. A 2 x 2 corpse
    // reaches back one square each way, a 3 x 1 corpse two squares to the left. Together they
    // count as one 3 x 2 area, which gives 6 - 1 = 5 neighbours.
    struct Case
    {
        const char* name;
        std::vector<uint16_t> corpses;
        // The order is part of the expectation, as whole vectors are compared: column by column
        // from the left, and from top to bottom in each.
        std::vector<Position> neighbours;
    };
    const Case cases[] = {
        {"a 2 x 2 corpse", {tiletest::LargeCommon}, {{99, 99, 7}, {99, 100, 7}, {100, 99, 7}}},
        {"a 3 x 1 corpse", {tiletest::WideCommon}, {{98, 100, 7}, {99, 100, 7}}},
        {"the widest and highest of two", {tiletest::WideCommon, tiletest::LargeCommon},
            {{98, 99, 7}, {98, 100, 7}, {99, 99, 7}, {99, 100, 7}, {100, 99, 7}}},
        {"a 1 x 1 corpse", {tiletest::Corpse}, {}},
        {"a 2 x 2 corpse beside a square without a tile", {tiletest::LargeCommon}, {{99, 99, 7}, {100, 99, 7}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr corpseTile = place({100, 100, 7}, {tiletest::Ground});
        for (const uint16_t corpse : row.corpses)
            corpseTile->addThing(item(corpse), -1);
        std::vector<TilePtr> expected;
        for (const Position& position : row.neighbours)
            expected.push_back(place(position, {tiletest::Ground}));
        // Starts from a cleared mark, so that the check below proves the call gives the corpse's
        // tile its own top back.
        corpseTile->setDrawsOwnTop(false);

        std::vector<TilePtr> clearedTops;
        // The tile only lists the neighbours whose tops it takes over. Their marks stay as they
        // are, because a neighbour may be collected later and would then set its own mark again.
        corpseTile->onCollectedByMapView(clearedTops);
        EXPECT_TRUE(corpseTile->drawsOwnTop());
        EXPECT_EQ(corpseTile->getNeighbourTiles(), expected);
        EXPECT_EQ(clearedTops, expected);
        for (const TilePtr& neighbour : expected)
            EXPECT_TRUE(neighbour->drawsOwnTop()) << "the caller clears it after the join";
        g_map.clean();
    }
}

TEST_F(TileOnMapTest, TheMapViewsCollectionClearsTheTopsACorpseTakesOver)
{
    setFlag(tiletest::LargeCommon, ThingFlagLyingCorpse);
    // The collection is a template over where its tiles come from; this source hands it the tiles
    // of the global map.
    struct MapSource
    {
        const TilePtr& getTile(const Position& position) const { return g_map.getTile(position); }
    };
    const TilePtr corpseTile = place({100, 100, 7}, {tiletest::Ground, tiletest::LargeCommon});
    const TilePtr upLeft = place({99, 99, 7}, {tiletest::Ground});
    const TilePtr elsewhere = place({101, 100, 7}, {tiletest::Ground});
    // A walk over floor 7 alone, 5 x 5 squares with the camera at index (2, 2), so it spans 98 to
    // 102 both ways and meets all three tiles.
    VisibleTiles::Walk walk;
    walk.camera = {100, 100, 7};
    walk.virtualCenter = {2, 2};
    walk.drawDimension = {5, 5};
    walk.lastVisibleFloor = 7;
    walk.scanFloor = 7;
    walk.firstVisibleFloor = 7;
    VisibleTiles::Slice<TilePtr> result;
    // The floors are indexed by z, so the vector must reach past the highest floor the walk
    // visits.
    result.floors.resize(16);
    VisibleTiles::collectSerial(MapSource{}, walk, result);
    EXPECT_EQ(result.floors[7].visibleTiles.size(), 3u);
    EXPECT_FALSE(upLeft->drawsOwnTop());
    EXPECT_TRUE(corpseTile->drawsOwnTop());
    EXPECT_TRUE(elsewhere->drawsOwnTop());

    // Without the corpse the next collection gives the tile its top back.
    corpseTile->removeThing(corpseTile->getThing(1));
    // Being collected sets a tile's own mark again, and with no corpse left nothing clears it
    // afterwards.
    VisibleTiles::collectSerial(MapSource{}, walk, result);
    EXPECT_TRUE(upLeft->drawsOwnTop());
    EXPECT_TRUE(corpseTile->getNeighbourTiles().empty());
}

TEST_F(TileOnMapTest, ParallelSlicesCollectAndMarkAsTheSerialWalk)
{
    setFlag(tiletest::LargeCommon, ThingFlagLyingCorpse);
    setFlag(tiletest::LargeCommon, ThingFlagFullGround);
    struct MapSource
    {
        const TilePtr& getTile(const Position& position) const { return g_map.getTile(position); }
    };
    // Floors 6 and 7 full of tiles, a corpse on every third square of floor
    // 7 and full grounds above some of them.
    for (int x = 90; x <= 110; ++x) {
        for (int y = 90; y <= 110; ++y) {
            // 21 x 21 squares on floor 7, with the corpses on those where x + y divides by 3. The
            // full ground goes to (x + 1, y + 1, 6), the square that covers (x, y, 7).
            place({x, y, 7},
                (x + y) % 3 == 0 ? std::vector<uint16_t>{tiletest::Ground, tiletest::LargeCommon}
                                 : std::vector<uint16_t>{tiletest::Ground});
            if ((x * y) % 4 == 0)
                place({x + 1, y + 1, 6}, {tiletest::FullGroundItem});
        }
    }
    // The area spans x 91 to 108 and y 93 to 106 on floor 7, inside the tiles placed above, so 18
    // * 14 = 252 tiles would be collected there if none were covered.
    VisibleTiles::Walk walk;
    walk.camera = {100, 100, 7};
    walk.virtualCenter = {9, 7};
    walk.drawDimension = {18, 14};
    walk.lastVisibleFloor = 7;
    walk.scanFloor = 6;
    walk.firstVisibleFloor = 6;
    walk.checkCovered = true;
    // Both collections run over the same tiles. With the reset the parallel one works out the
    // covering itself and does not read the answers the serial one left behind.
    walk.resetCoveredCache = true;
    walk.collectShading = true;
    const auto emptySlice = [] {
        VisibleTiles::Slice<TilePtr> slice;
        slice.floors.resize(16);
        return slice;
    };
    VisibleTiles::Slice<TilePtr> serial = emptySlice();
    VisibleTiles::collectSerial(MapSource{}, walk, serial);
    // Saved before the parallel run, which writes the same marks on the same tiles.
    std::vector<std::pair<TilePtr, bool>> serialMarks;
    for (const TilePtr& square : g_map.getTiles(-1))
        serialMarks.emplace_back(square, square->drawsOwnTop());

    // One slice for each part of the walk, all sized up front like the result they are joined
    // into.
    std::vector<VisibleTiles::Slice<TilePtr>> slices(4, emptySlice());
    VisibleTiles::Slice<TilePtr> parallel = emptySlice();
    VisibleTiles::collectParallel(g_threadPool, MapSource{}, walk, slices, parallel);
    // The tiles must match in order as well as in number, since the vectors are compared element
    // by element.
    for (const uint8_t z : {uint8_t{6}, uint8_t{7}}) {
        EXPECT_EQ(parallel.floors[z].visibleTiles, serial.floors[z].visibleTiles) << int{z};
        EXPECT_EQ(parallel.floors[z].shadingTiles, serial.floors[z].shadingTiles) << int{z};
    }
    EXPECT_LT(serial.floors[7].visibleTiles.size(), 18u * 14u) << "some are covered";
    size_t cleared = 0;
    for (const auto& [square, drawsOwnTop] : serialMarks) {
        // Stops at the first tile that differs and names its position, instead of reporting each
        // of several hundred.
        ASSERT_EQ(square->drawsOwnTop(), drawsOwnTop) << square->getPosition().toString();
        cleared += drawsOwnTop ? 0 : 1;
    }
    // Equal marks would prove little if no top had been cleared at all, so a fair number of them
    // is required.
    EXPECT_GT(cleared, 20u);
}

TEST_F(TileOnMapTest, WithoutTheLyingCorpseFeatureACorpseTakesNothingOver)
{
    setFlag(tiletest::LargeCommon, ThingFlagLyingCorpse);
    // Switching this feature on turns the takeover off, although the type carries the corpse flag
    // and a neighbour is in reach. It is switched off again before the check, because g_game
    // outlives the test.
    g_game.enableFeature(Zmb::GameNoLyingCorpseFlag);
    const TilePtr corpseTile = place({100, 100, 7}, {tiletest::Ground, tiletest::LargeCommon});
    place({99, 99, 7}, {tiletest::Ground});
    std::vector<TilePtr> clearedTops;
    corpseTile->onCollectedByMapView(clearedTops);
    g_game.disableFeature(Zmb::GameNoLyingCorpseFlag);
    EXPECT_TRUE(clearedTops.empty());
}

// An empty tile is not drawable; a walking creature or an effect is enough without any ground.
TEST_F(TileCoveringTest, ATileIsDrawableWithAnythingOnIt)
{
    EXPECT_FALSE(tile()->isDrawable());
    EXPECT_TRUE(stack({tiletest::Ground})->isDrawable());
    const TilePtr walkedOver = tile();
    walkedOver->addWalkingCreature(creature());
    EXPECT_TRUE(walkedOver->isDrawable());
    const TilePtr withEffect = tile();
    withEffect->addThing(effect(1), -1);
    EXPECT_TRUE(withEffect->isDrawable());
}

TEST_F(TileCoveringTest, TheViewRangeKeepsOnlyWhatATileOutsideStillShows)
{
    // The camera and the tile on one floor; margins left 8, top 6, right 9,
    // bottom 7.
    const Position camera(100, 100, 7);
    // Four margins of one byte each, from the lowest: left, top, right, bottom. Left and top
    // exclude their own distance: x 92 is 8 to the left and out, 93 is in. At exactly the right or
    // bottom distance, x 109 or y 107, only light or an item that reaches back into the view still
    // counts.
    const uint32_t margins = 8u | (6u << 8) | (9u << 16) | (7u << 24);
    struct Case
    {
        const char* name;
        Position position;
        std::vector<uint16_t> ids;
        bool creature;
        // What is left of a mask that goes in as 3. The row with a light on the edge keeps 2, the
        // light bit alone, and 0 goes with a return value of false.
        uint32_t maskAfter;
    };
    const Case cases[] = {
        {"inside", {100, 100, 7}, {tiletest::Ground}, false, 3},
        {"on the right edge, a plain ground", {109, 100, 7}, {tiletest::Ground}, false, 0},
        {"on the right edge, a ground with light", {109, 100, 7}, {tiletest::Ground, tiletest::LightItem}, false, 2},
        {"on the right edge, a wide item", {109, 100, 7}, {tiletest::Ground, tiletest::LargeCommon}, false, 3},
        {"past the left edge", {92, 100, 7}, {tiletest::Ground}, false, 0},
        {"inside the left edge", {93, 100, 7}, {tiletest::Ground}, false, 3},
        {"past the top edge", {100, 94, 7}, {tiletest::Ground}, false, 0},
        {"on the bottom edge, a plain ground", {100, 107, 7}, {tiletest::Ground}, false, 0},
        {"on the bottom edge, a high item", {100, 107, 7}, {tiletest::Ground, tiletest::LargeCommon}, false, 3},
        {"past the right edge", {110, 100, 7}, {tiletest::Ground, tiletest::LargeCommon}, false, 0},
        {"past the bottom edge", {100, 108, 7}, {tiletest::Ground, tiletest::LargeCommon}, false, 0},
        // A creature's information still shows from outside.
        {"past the left edge, a creature", {92, 100, 7}, {tiletest::Ground}, true, 0},
        // One floor up, a square is seen one square up-left.
        {"one floor up, on the right edge", {110, 101, 6}, {tiletest::Ground}, false, 0},
        {"one floor down, inside", {107, 100, 8}, {tiletest::Ground}, false, 3},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const TilePtr square = tile(row.position);
        for (const uint16_t id : row.ids)
            square->addThing(item(id), -1);
        if (row.creature)
            square->addThing(creature(), -1);
        // Passed by reference and reduced in place, so each row needs a new one.
        uint32_t mask = 3;
        EXPECT_EQ(square->isDrawableAt(mask, camera, margins), row.maskAfter != 0);
        EXPECT_EQ(mask, row.maskAfter);
    }
    // The creature information bits stay for a creature outside.
    const TilePtr outside = tile({92, 100, 7});
    outside->addThing(creature(), -1);
    // Bits 4 and 8 ask for creature information. Outside the view the call drops 1 and keeps these
    // two, but only for a tile that has a creature; the empty tile below loses all of them.
    uint32_t withInformation = 1u | 4u | 8u;
    EXPECT_TRUE(outside->isDrawableAt(withInformation, camera, margins));
    EXPECT_EQ(withInformation, 4u | 8u);
    uint32_t plain = 1u | 4u | 8u;
    EXPECT_FALSE(tile({92, 100, 7})->isDrawableAt(plain, camera, margins));
}

TEST_F(TileOnMapTest, ScriptsAskWhetherATileIsCovered)
{
    setGlobal("square", place({100, 100, 7}, {tiletest::Ground}));
    place({101, 101, 6}, {tiletest::FullGroundItem});
    EXPECT_EQ(text("tostring(square:isCovered(6)) .. ' ' .. tostring(square:isCovered(7))"), "true false");
    EXPECT_EQ(text("tostring(square:isCompletelyCovered(6, true))"), "true");
    // The creature makes complete cover impossible. The script passes true again, as the stored
    // answer still dates from before it was added.
    g_map.getTile({100, 100, 7})->addThing(creature(), -1);
    EXPECT_EQ(text("tostring(square:isCompletelyCovered(6, true))"), "false");
}

// A game of 41 floors: each floor a tile is looked at from keeps its own
// answers, past the 32 of one word too.
class DeepMapTest : public TileOnMapTest, public VfsFixture
{
protected:
    void SetUp() override
    {
        // The file has to be written and read before the base fixture initialises the map, so that
        // the map starts with floors 0 to 40.
        writeReal("work/data/setup.zbml", "game\n  map\n    max-z: 40\n");
        g_gameConfig.init();
        TileOnMapTest::SetUp();
    }
    void TearDown() override
    {
        // The map is cleaned while the deep configuration still holds. Only then is the usual
        // limit of 15 written and loaded again, since g_gameConfig is shared with the other tests.
        TileOnMapTest::TearDown();
        writeReal("work/data/setup.zbml", "game\n  map\n    max-z: 15\n");
        g_gameConfig.init();
    }
};

TEST_F(DeepMapTest, EveryFloorUpToMaxZKeepsItsOwnAnswer)
{
    ASSERT_EQ(g_gameConfig.getMaxZ(), 40);
    const TilePtr deep = place({100, 100, 40}, {tiletest::Ground});
    // Covered from floor 35 up, by a full ground five floors above.
    const TilePtr above = place({105, 105, 35}, {tiletest::FullGroundItem});
    // Five floors up the diagonal has moved by five, from (100, 100, 40) to (105, 105, 35). First
    // floors 36 to 40 end the walk before it gets there.
    for (int floor = 0; floor <= 40; ++floor)
        EXPECT_EQ(deep->isCovered(static_cast<int8_t>(floor)), floor <= 35) << floor;
    above->clean();
    // The ground above is gone, so each of the 41 answers must come from its own place in the
    // cache; two floors sharing one would show near the change from 35 to 36 or past floor 31.
    for (int floor = 0; floor <= 40; ++floor)
        EXPECT_EQ(deep->isCovered(static_cast<int8_t>(floor)), floor <= 35) << "cached " << floor;
    // A reset asked for with floor 33 must clear the answers on both sides of floor 32, which the
    // loop checks for every floor.
    EXPECT_FALSE(deep->isCompletelyCovered(33, true));
    for (int floor = 0; floor <= 40; ++floor)
        EXPECT_FALSE(deep->isCovered(static_cast<int8_t>(floor))) << "reset " << floor;
}

}
}
