// What a visible dimension makes of a map view's frame, scale and ranges.

#include <client/map/view/mapviewgeometry.h>

#include <gtest/gtest.h>

namespace mapviewgeometrytest {
namespace {

// Checks the numbers that compute derives from a visible size, a smoothing mode, a tile size and a
// texture limit: the margin of three tiles in each dimension, the camera's square, the frame in
// pixels, the reach for each walking direction and the area to light. The tests share this one map
// range and compare exact results, so a changed margin or threshold shows up here.
constexpr AwareRange kMapAwareRange{8, 6, 9, 7};

TEST(MapViewGeometry, FifteenByElevenDrawsEighteenByFourteenAroundTile86)
{
    const auto geometry = MapViewGeometry::compute(Size(15, 11), AntialiasingMode::NoSmoothing, 32, 4096, kMapAwareRange);
    // A refused view gives a result that tests as false, so this must hold before anything is read
    // through it.
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->drawDimension, Size(18, 14));
    // Half the draw area less one: 18 / 2 - 1 = 8 and 14 / 2 - 1 = 6.
    EXPECT_EQ(geometry->virtualCenter, Point(8, 6));
    EXPECT_EQ(geometry->tileSize, 32);
    EXPECT_EQ(geometry->frameRect, Rect(0, 0, 576, 448));
    EXPECT_EQ(geometry->awareRange, (AwareRange{8, 6, 9, 7}));
    EXPECT_EQ(geometry->viewRanges[MapViewGeometry::kStandingRange], (AwareRange{8, 6, 8, 6}));
    // North, East, South, West, then the four diagonals.
    const AwareRange expected[] = {{9, 7, 9, 7}, {10, 6, 10, 6}, {9, 7, 9, 7}, {10, 6, 10, 6}, {10, 7, 10, 7}, {10, 7, 10, 7},
        {10, 7, 10, 7}, {10, 7, 10, 7}};
    for (size_t direction = 0; direction < 8; ++direction)
        EXPECT_EQ(geometry->viewRanges[direction], expected[direction]) << "direction " << direction;
    // The map's aware area (17 x 13) is smaller than what is drawn.
    EXPECT_EQ(geometry->lightMapSize, Size(18, 14));
    EXPECT_FALSE(geometry->multithreaded);
}

TEST(MapViewGeometry, LargeViewsHalveTheirScaleAndCollectInParallel)
{
    struct Case
    {
        Size visible;
        AntialiasingMode mode;
        float scale;
        uint16_t tileSize;
        bool multithreaded;
    };
    // Even sides too: the view refuses them before, but they mark the limits.
    const Case cases[] = {
        {{15, 11}, AntialiasingMode::SmoothDoubled, 2.0f, 64, false},
        {{15, 11}, AntialiasingMode::Smooth, 1.0f, 32, false},
        {{99, 11}, AntialiasingMode::NoSmoothing, 1.0f, 32, false},
        {{101, 11}, AntialiasingMode::NoSmoothing, 0.5f, 16, false},
        {{115, 115}, AntialiasingMode::NoSmoothing, 0.5f, 16, false},
        {{116, 11}, AntialiasingMode::NoSmoothing, 0.5f, 16, true},
        {{11, 117}, AntialiasingMode::NoSmoothing, 0.5f, 16, true},
        {{201, 201}, AntialiasingMode::NoSmoothing, 0.5f, 16, true},
        {{202, 11}, AntialiasingMode::NoSmoothing, 0.25f, 8, true},
        {{203, 201}, AntialiasingMode::NoSmoothing, 0.25f, 8, true},
        {{203, 201}, AntialiasingMode::SmoothDoubled, 0.5f, 16, true},
    };
    // The longer side decides, not the area: 115 x 115 stays serial while 116 x 11 is collected in
    // parallel. SmoothDoubled then doubles the scale that the size gave, so 203 x 201 goes from
    // 0.25 to 0.5 and its tiles from 8 to 16 pixels.
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.visible.width << "x" << row.visible.height << " mode " << static_cast<int>(row.mode));
        const auto geometry = MapViewGeometry::compute(row.visible, row.mode, 32, 0, kMapAwareRange);
        ASSERT_TRUE(geometry);
        EXPECT_FLOAT_EQ(geometry->scaleFactor, row.scale);
        EXPECT_EQ(geometry->tileSize, row.tileSize);
        EXPECT_EQ(geometry->multithreaded, row.multithreaded);
    }
}

TEST(MapViewGeometry, AFrameBeyondTheTextureLimitIsRefused)
{
    EXPECT_TRUE(MapViewGeometry::compute(Size(15, 11), AntialiasingMode::NoSmoothing, 32, 576, kMapAwareRange));
    // The frame is 18 x 32 = 576 pixels wide. A limit of exactly that still passes, one pixel less
    // does not.
    EXPECT_FALSE(MapViewGeometry::compute(Size(15, 11), AntialiasingMode::NoSmoothing, 32, 575, kMapAwareRange));
    // Doubled tiles are 64 pixels, so the same view needs 18 x 64 = 1152.
    EXPECT_FALSE(MapViewGeometry::compute(Size(15, 11), AntialiasingMode::SmoothDoubled, 32, 1000, kMapAwareRange));
}

TEST(MapViewGeometry, AViewSmallerThanTheMapsAwareAreaIsLitOverTheAwareArea)
{
    const auto geometry = MapViewGeometry::compute(Size(9, 7), AntialiasingMode::NoSmoothing, 32, 0, kMapAwareRange);
    ASSERT_TRUE(geometry);
    EXPECT_EQ(geometry->lightMapSize, Size(17, 13));
    // The view's own range is held to what it draws: 12 / 2 - 1 and 10 / 2 - 1.
    EXPECT_EQ(geometry->awareRange, (AwareRange{5, 4, 6, 5}));
}

}
}
