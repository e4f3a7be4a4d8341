// A map view without tiles: its dimension setters and their errors, the
// fixed camera, the points of map positions and back, and the ambient light
// it gives its light view.

#include <client/map/mapview.h>
#include <client/map/maplightview.h>
#include <client/map/mapviewsource.h>

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/window/platformwindow.h>

#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/poolframe.h>

#include <gtest/gtest.h>

namespace mapviewtest {
namespace {

// Feeds a MapView from a source with a constant camera centre, a settable aware range and light,
// and no tile that limits the floors. The tests set a camera and a widget rectangle, call
// updateVisibleTiles(), and compare the resulting source rectangle, floors and conversions with
// worked values. Setters mostly raise refresh requests that updateVisibleTiles() then serves, so
// the order of these calls matters. Log lines tell a refused dimension from one that is ignored
// silently.
class OpenMap : public MapViewSource
{
public:
    AwareRange getAwareRange() const override { return range; }
    Position getCentralPosition() const override { return {100, 100, 7}; }
    Light getLight() const override { return light; }
    std::optional<FloorLimitTile> getFloorLimitTile(const Position&) const override { return std::nullopt; }

    AwareRange range{8, 6, 9, 7};
    Light light{255, 215};
};

class MapViewTest : public PoolFrameFixture
{
protected:
    void SetUp() override
    {
        PoolFrameFixture::SetUp();
        prepareMainThreadDispatcher();
    }

    void TearDown() override
    {
        // Density and texture limit belong to global objects; a density of 2 or the limit of 600
        // would otherwise reach the next test.
        g_window.setDisplayDensity(1.0f);
        g_graphics.setMaxTextureSize(-1);
        PoolFrameFixture::TearDown();
    }

    // The views are locals of the test bodies, so they are destroyed before the map they were
    // built on.
    OpenMap m_map;
};

TEST_F(MapViewTest, OddDimensionsWithinTheAwareRangeApply)
{
    MapView view(m_map);
    EXPECT_EQ(view.getVisibleDimension(), Size(15, 11));
    // 15 x 11 tiles put 7 columns and 5 rows on each side of the camera; the view range has one
    // more each way, 8 and 6.
    EXPECT_EQ(view.getViewRange(), (AwareRange{8, 6, 8, 6}));
    struct Case
    {
        Size dimension;
        const char* error;
    };
    // The first two rows fail on an even width and an even height, 1 x 1 is odd but too small, and
    // 17 x 13 is odd but larger than 16 x 12. That last one is ignored without a log line, hence
    // the null error. Every row must leave 15 x 11 in place.
    for (const Case& row : {Case{{16, 11}, "visible dimension must be odd"}, Case{{15, 12}, "visible dimension must be odd"},
             Case{{1, 1}, "reach max zoom in"}, Case{{17, 13}, nullptr}}) {
        SCOPED_TRACE(testing::Message() << row.dimension.width << "x" << row.dimension.height);
        const LogCapture log;
        view.setVisibleDimension(row.dimension);
        EXPECT_EQ(view.getVisibleDimension(), Size(15, 11));
        if (row.error)
            EXPECT_TRUE(log.saw(row.error)) << log.text();
        else
            EXPECT_TRUE(log.lines().empty()) << log.text();
    }

    // Beyond twice the aware range (16 x 12) only without the limit.
    view.setLimitVisibleDimension(false);
    view.setVisibleDimension(Size(17, 13));
    EXPECT_EQ(view.getVisibleDimension(), Size(17, 13));
    EXPECT_TRUE(view.isIgnoringViewRange());
    // Coming back within the aware range clears the flag again, although the limit is still off.
    view.setVisibleDimension(Size(9, 7));
    EXPECT_FALSE(view.isIgnoringViewRange());

    g_graphics.setMaxTextureSize(600);
    const LogCapture log;
    // 19 columns of 32 pixels need 608, more than the 600 allowed, so the size is refused even
    // without the aware range limit and the last accepted one, 9 x 7, stays.
    view.setVisibleDimension(Size(19, 13));
    EXPECT_TRUE(log.saw("reached max zoom out")) << log.text();
    EXPECT_EQ(view.getVisibleDimension(), Size(9, 7));
}

TEST_F(MapViewTest, WidgetPointsAndMapPositionsRoundTripAtDensitiesOneAndTwo)
{
    // The expected points are the same for both densities: only the widget rectangle is given in
    // window pixels, while the points passed in and out are independent of the density.
    for (const float density : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "density " << density);
        g_window.setDisplayDensity(density);
        MapView view(m_map);
        const Position camera(100, 100, 7);
        view.setCameraPosition(camera);
        // The widget covers the visible 15 x 11 tiles at their own size, in
        // the window's pixels.
        const int scale = static_cast<int>(density);
        view.setMapRect(Rect(10 * scale, 20 * scale, 480 * scale, 352 * scale));
        view.updateVisibleTiles();
        // 480 x 352 is 15 x 11 tiles of 32 pixels. The origin of 32, 32 skips the one-tile margin
        // the frame has around the visible part.
        EXPECT_EQ(view.getSourceRect(), Rect(32, 32, 480, 352));

        for (int y = camera.y - 5; y <= camera.y + 5; ++y) {
            for (int x = camera.x - 7; x <= camera.x + 7; ++x) {
                const Position position(x, y, 7);
                const Point point = view.getTilePoint(position);
                ASSERT_EQ(view.getPosition(point), position) << position.toString();
                // The tile point is the top left pixel, and 31 further is the last pixel still on
                // the tile; one more would already be the neighbour.
                ASSERT_EQ(view.getPosition(point + Point(31, 31)), position) << position.toString();
            }
        }
        // 7 columns left of the camera and 5 rows above it is the first visible tile, so it sits
        // at the widget's origin: 10, 20 even at density 2, where the rectangle starts at 20, 40.
        EXPECT_EQ(view.getTilePoint(Position(93, 95, 7)), Point(10, 20));
        EXPECT_EQ(view.getTileRect(camera), Rect(10 + 7 * 32, 20 + 5 * 32, 32, 32));
        EXPECT_EQ(view.getPositionOffset(Point(10 + 7 * 32 + 5, 20 + 5 * 32 + 9)), Point(5, 9));

        // Just outside the widget, and out of the view's range.
        EXPECT_EQ(view.getPosition(Point(10 + 480, 20)), Position());
        // The widget spans x 10 to 489, so 9 and 490 are the first columns outside on either side.
        // Both give the default Position rather than the nearest tile.
        EXPECT_EQ(view.getPosition(Point(9, 20)), Position());
        EXPECT_EQ(view.getPositionOffset(Point(9, 20)), Point(0, 0));
        EXPECT_EQ(view.getTileRect(Position(100, 100, 6)), Rect());
        // The visible columns end at 107, 7 right of the camera; 108 is the first without a
        // rectangle.
        EXPECT_EQ(view.getTileRect(Position(108, 100, 7)), Rect());
        EXPECT_EQ(view.getTilePoint(Position(65535, 100, 7)), Point(0, 0));
    }
}

TEST_F(MapViewTest, AWidgetOfAnotherShapeSeesTheCentreOfTheFrame)
{
    MapView view(m_map);
    view.setCameraPosition(Position(100, 100, 7));
    // Twice as wide as high: the full width, and a band of the height.
    view.setMapRect(Rect(0, 0, 480, 240));
    view.updateVisibleTiles();
    // The widget shows 240 of the frame's 352 rows. The 112 left over are split evenly, so the
    // band starts 56 below the margin, at 88.
    EXPECT_EQ(view.getSourceRect(), Rect(32, 32 + (352 - 240) / 2, 480, 240));
    // The widget's centre is 240 / 32 = 7.5 columns in and (56 + 120) / 32 = 5.5 rows down, which
    // falls on column 7 and row 5, the camera's tile.
    EXPECT_EQ(view.getPosition(Point(240, 120)), Position(100, 100, 7));
}

TEST_F(MapViewTest, WholeTilesOfAPixelMoveMoveTheCamera)
{
    MapView view(m_map);
    view.setCameraPosition(Position(100, 100, 7));
    view.setMapRect(Rect(0, 0, 480, 352));
    view.updateVisibleTiles();
    // 70 is two tiles and 6 pixels, -40 is one tile up and 8 pixels. The whole tiles move the
    // camera to 102, 99; the rest, 6 and -8, stays as an offset in the source rectangle.
    view.movePixels(70, -40);
    EXPECT_EQ(view.getCameraPosition(), Position(102, 99, 7));
    EXPECT_TRUE(view.isVisibleTilesRefreshRequested());
    view.updateVisibleTiles();
    EXPECT_EQ(view.getSourceRect(), Rect(32 + 6, 32 - 8, 480, 352));
    EXPECT_FALSE(view.isVisibleTilesRefreshRequested());
    EXPECT_FALSE(view.isPlacementRefreshRequested());

    // With the 6 pixels carried over this makes 9, still less than a tile. The same tiles stay
    // visible, so only their placement is due.
    view.movePixels(3, 0);
    EXPECT_FALSE(view.isVisibleTilesRefreshRequested());
    EXPECT_TRUE(view.isPlacementRefreshRequested());
}

TEST_F(MapViewTest, TileChangesAskForANewCollectionOrForTheCoveringTestsAnew)
{
    MapView view(m_map);
    view.setCameraPosition(Position(100, 100, 7));
    view.setMapRect(Rect(0, 0, 480, 352));
    view.updateVisibleTiles();
    const Position tile(101, 100, 7);

    view.onTileUpdate(tile, false, TileOperation::Remove);
    // Neither a Remove with false nor an Add with true asks for anything; it takes the pairing of
    // Remove with true to reset the covering tests.
    view.onTileUpdate(tile, true, TileOperation::Add);
    EXPECT_FALSE(view.isResettingCoveredCache());
    EXPECT_FALSE(view.isVisibleTilesRefreshRequested());

    view.onTileUpdate(tile, true, TileOperation::Remove);
    EXPECT_TRUE(view.isResettingCoveredCache());
    // A Clean asks for a new collection even with false as its flag.
    view.onTileUpdate(tile, false, TileOperation::Clean);
    EXPECT_TRUE(view.isVisibleTilesRefreshRequested());
    // One update serves both requests, so the flags must be read before it.
    view.updateVisibleTiles();
    EXPECT_FALSE(view.isResettingCoveredCache());
    EXPECT_FALSE(view.isVisibleTilesRefreshRequested());

    view.onViewsRepaint();
    EXPECT_TRUE(view.isPlacementRefreshRequested());
}

TEST_F(MapViewTest, TheFloorsFollowTheCameraUnderground)
{
    MapView view(m_map);
    view.setMapRect(Rect(0, 0, 480, 352));
    // Without a camera nothing is refreshed yet.
    view.updateVisibleTiles();
    // The request stays pending, so the first update after a camera is set does the work.
    EXPECT_TRUE(view.isVisibleTilesRefreshRequested());

    view.setCameraPosition(Position(100, 100, 10));
    view.updateVisibleTiles();
    // From floor 10 the view reaches two floors each way, 8 to 12.
    EXPECT_EQ(view.getCachedFirstVisibleFloor(), 8);
    EXPECT_EQ(view.getCachedLastVisibleFloor(), 12);
    // Locked makes the camera's own floor the first visible one. The cached floor changes with the
    // update that follows, not with the setter.
    view.setFloorViewMode(FloorViewMode::Locked);
    view.updateVisibleTiles();
    EXPECT_EQ(view.getCachedFirstVisibleFloor(), 10);
}

TEST_F(MapViewTest, TheAmbientLightFollowsTheCameraFloorAndTheSwitches)
{
    // Set before the view is made, so the view never sees the fixture's full light of 255.
    m_map.light = Light{40, 215};
    MapView view(m_map);
    view.setCameraPosition(Position(100, 100, 7));
    DrawPool& lightPool = *g_drawPool.get(DrawPoolType::Light);

    view.setDrawLights(true);
    EXPECT_TRUE(view.isDrawingLights());
    EXPECT_TRUE(lightPool.isEnabled());
    // The map's intensity of 40 becomes the brightness 40 / 255, about 0.16, of colour 215.
    EXPECT_EQ(view.getLightView().getGlobalLight(), Color::from8bit(215, 40.0f / 255.0f));
    EXPECT_EQ(view.getLightView().getSize(), Size(18, 14));

    // A full minimum ambient light overrides setDrawLights(true): drawing lights stops and the
    // pool is disabled with it.
    view.setMinimumAmbientLight(1.0f);
    EXPECT_FALSE(view.isDrawingLights());
    EXPECT_FALSE(lightPool.isEnabled());

    view.setMinimumAmbientLight(0.0f);
    view.setCameraPosition(Position(100, 100, 8));
    view.setMapRect(Rect(0, 0, 480, 352));
    view.updateVisibleTiles();
    // One floor below 7 the ambient light is black, although the map still reports an intensity of
    // 40.
    EXPECT_EQ(view.getLightView().getGlobalLight(), Color(0, 0, 0));

    view.setDrawLights(false);
    EXPECT_FALSE(lightPool.isEnabled());
}

}
}
