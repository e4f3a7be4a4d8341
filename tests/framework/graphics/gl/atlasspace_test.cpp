// Where an atlas group puts textures, on its free rectangles alone.

#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/atlasspace.h>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <vector>

// Lives outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup and
// prints failed comparisons as coordinates.
std::ostream& operator<<(std::ostream& out, const FreeRect& rect);
std::ostream& operator<<(std::ostream& out, const FreeRect& rect)
{
    return out << "(" << rect.x << ", " << rect.y << ", " << rect.width << ", " << rect.height << ", layer " << rect.layer << ")";
}

namespace {

using FreeRects = std::vector<FreeRect>;

TEST(AtlasSpaceTest, aPlacedCellSplitsItsRectangleThreeWays)
{
    AtlasSpace space;
    space.addLayer(0, 1024, 1024);

    // take returns the whole free rectangle it chose, not the cell; the cell sits in that
    // rectangle's top left corner. What remains is split into the part to the right, as high as
    // the cell, the part below, as wide as the cell, and the corner.
    const auto first = space.take(32, 32);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, (FreeRect{0, 0, 1024, 1024, 0}));
    // The right and lower parts have one area: the smaller y comes first.
    EXPECT_EQ(space.getFreeRects(), (FreeRects{{32, 0, 992, 32, 0}, {0, 32, 32, 992, 0}, {32, 32, 992, 992, 0}}));
}

TEST(AtlasSpaceTest, equalAreasGoToTheSmallerYThenTheSmallerX)
{
    AtlasSpace space;
    space.addLayer(0, 1024, 1024);
    space.take(32, 32);

    const auto second = space.take(32, 32);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->x, 32);
    EXPECT_EQ(second->y, 0);

    // (64, 0, 960, 32) now; the lower part (0, 32, 32, 992) is next in area.
    const auto third = space.take(32, 500);
    ASSERT_TRUE(third);
    // After the second cell the right part has 960 x 32 = 30720 pixels, the smallest area, but is
    // too low for a height of 500. The search goes on to the lower part with 31744, which is 32
    // wide and 992 high.
    EXPECT_EQ((std::pair{third->x, third->y}), (std::pair{0, 32}));
}

TEST(AtlasSpaceTest, theSmallestAreaThatFitsWinsOverAnEarlierLargerOne)
{
    AtlasSpace space;
    space.addLayer(0, 100, 100);
    space.take(60, 60);
    // Free: right (60, 0, 40, 60) 2400, lower (0, 60, 60, 40) 2400, corner (60, 60, 40, 40) 1600.
    const auto small = space.take(40, 40);
    ASSERT_TRUE(small);
    EXPECT_EQ((std::pair{small->x, small->y}), (std::pair{60, 60}));

    // A cell wider than the first rectangle of a bucket takes the next one that holds it.
    const auto wide = space.take(60, 10);
    ASSERT_TRUE(wide);
    // The right and lower parts both have 2400 pixels, and the right one comes first by its
    // smaller y. It is only 40 wide, so a 60 wide cell must move on to the lower one.
    EXPECT_EQ((std::pair{wide->x, wide->y}), (std::pair{0, 60}));
}

TEST(AtlasSpaceTest, lowerLayersComeFirstAmongEqualAreas)
{
    AtlasSpace space;
    space.addLayer(0, 64, 64);
    space.addLayer(1, 64, 64);
    const auto first = space.take(64, 64);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->layer, 0);
    const auto second = space.take(64, 64);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->layer, 1);
    // Each 64 x 64 cell used up its layer exactly, so no free rectangle is left on either layer.
    EXPECT_FALSE(space.take(8, 8));
    EXPECT_EQ(space.getFreeCount(), 0u);
}

TEST(AtlasSpaceTest, emptyPartsOfASplitAreNotKept)
{
    AtlasSpace space;
    space.addLayer(0, 64, 32);
    space.take(64, 16);
    // The cell is as wide as the layer, which makes the right and corner parts 0 wide. Only the
    // lower 64 x 16 strip stays, too narrow for 65 and too low for 17.
    EXPECT_EQ(space.getFreeRects(), (FreeRects{{0, 16, 64, 16, 0}}));
    EXPECT_FALSE(space.take(65, 1));
    EXPECT_FALSE(space.take(1, 17));
}

TEST(AtlasSpaceTest, givenUpRegionsServeTheirSizeOnlyLastOneFirst)
{
    AtlasSpace space;
    // x serves as a label here, to tell regions of the same size apart when they come back.
    const auto regionOf = [](int x, int width, int height) {
        auto region = std::make_unique<AtlasRegion>();
        region->x = x;
        region->width = width;
        region->height = height;
        return region;
    };
    space.keepInactive(regionOf(0, 40, 20));
    space.keepInactive(regionOf(40, 40, 20));
    space.keepInactive(regionOf(80, 20, 40));

    // 40 x 20 and 20 x 40 count as two sizes: a region is never turned to fit.
    EXPECT_EQ(space.getInactiveSizeCount(), 2u);
    EXPECT_EQ(space.reuseInactive(40, 40), nullptr);
    // The region given up last comes back first, x 40 before x 0. Each is handed out once, so the
    // third request gets null although the 20 x 40 region is still kept.
    const auto last = space.reuseInactive(40, 20);
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->x, 40);
    const auto earlier = space.reuseInactive(40, 20);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(earlier->x, 0);
    EXPECT_EQ(space.reuseInactive(40, 20), nullptr);
}

} // namespace
