// A map view over g_map: its dimension setters and their errors, the fixed
// camera and the followed creature, the points of map positions and back,
// the visible floors, the tile changes it hears of, and the ambient light
// it gives its light view.

#include "mapviewtest.h"

#include <client/map/view/maplightview.h>
#include <client/things/creature.h>
#include <client/things/thingsworld.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

namespace mapviewtest {
namespace {

// A creature whose step and jump the test sets.
class SteppingCreature : public Creature
{
public:
    // Sets the walk state directly instead of letting a walk run, so the offset stays exactly as
    // given and no clock is involved.
    void step(const Point& offset, Zmb::Direction direction)
    {
        m_walking = true;
        m_walkOffset = offset;
        m_lastStepDirection = direction;
    }
    // Leaves the last step's direction as it was; the view range must shrink back because the
    // creature no longer walks.
    void stand()
    {
        m_walking = false;
        m_walkOffset = {};
    }
};

TEST_F(MapViewTest, OddDimensionsWithinTheAwareRangeApply)
{
    const auto view = makeView();
    EXPECT_EQ(view->getVisibleDimension(), Size(15, 11));
    // One square more than is visible on each side of the camera: 15 / 2 + 1 = 8 sideways and 11 /
    // 2 + 1 = 6 up and down.
    EXPECT_EQ(view->getViewRange(), (AwareRange{8, 6, 8, 6}));
    struct Case
    {
        Size dimension;
        // Null stands for a dimension that is refused without a word in the log: 17 x 13 is odd
        // but larger than the aware range allows.
        const char* error;
    };
    for (const Case& row : {Case{{16, 11}, "visible dimension must be odd"}, Case{{15, 12}, "visible dimension must be odd"},
             Case{{1, 1}, "reach max zoom in"}, Case{{17, 13}, nullptr}}) {
        SCOPED_TRACE(testing::Message() << row.dimension.width << "x" << row.dimension.height);
        // A new capture for each row keeps an earlier row's message from satisfying or spoiling
        // this one.
        const LogCapture log;
        view->setVisibleDimension(row.dimension);
        EXPECT_EQ(view->getVisibleDimension(), Size(15, 11));
        if (row.error)
            EXPECT_TRUE(log.saw(row.error)) << log.text();
        else
            EXPECT_TRUE(log.lines().empty()) << log.text();
    }

    // Beyond twice the aware range (16 x 12) only without the limit.
    view->setLimitVisibleDimension(false);
    view->setVisibleDimension(Size(17, 13));
    EXPECT_EQ(view->getVisibleDimension(), Size(17, 13));
    EXPECT_TRUE(view->isIgnoringViewRange());
    // The flag follows the dimension and not the switch: the limit is still off here, yet 9 x 7
    // fits the range again.
    view->setVisibleDimension(Size(9, 7));
    EXPECT_FALSE(view->isIgnoringViewRange());

    // 19 tiles of 32 pixels are 608 wide, more than 600, so the frame could not be held in one
    // texture and the 9 x 7 before it stays.
    g_graphics.setMaxTextureSize(600);
    const LogCapture log;
    view->setVisibleDimension(Size(19, 13));
    EXPECT_TRUE(log.saw("reached max zoom out")) << log.text();
    EXPECT_EQ(view->getVisibleDimension(), Size(9, 7));
}

// The map rectangle is given in the window's pixels, but points go in and come out in units free
// of the density. That is why the expected points below are the same for both densities.
TEST_F(MapViewTest, WidgetPointsAndMapPositionsRoundTripAtDensitiesOneAndTwo)
{
    for (const float density : {1.0f, 2.0f}) {
        SCOPED_TRACE(testing::Message() << "density " << density);
        window.setDisplayDensity(density);
        const auto view = makeView();
        const Position camera(100, 100, 7);
        view->setCameraPosition(camera);
        // The widget covers the visible 15 x 11 tiles at their own size, in
        // the window's pixels.
        const int scale = static_cast<int>(density);
        view->setMapRect(Rect(10 * scale, 20 * scale, 480 * scale, 352 * scale));
        view->updateVisibleTiles();
        // The frame has a margin of one tile, 32 pixels, to the left and top of the visible part,
        // which is 15 * 32 by 11 * 32.
        EXPECT_EQ(view->getSourceRect(), Rect(32, 32, 480, 352));

        for (int y = camera.y - 5; y <= camera.y + 5; ++y) {
            for (int x = camera.x - 7; x <= camera.x + 7; ++x) {
                const Position position(x, y, 7);
                const Point point = view->getTilePoint(position);
                // The first and the last pixel of a tile, 31 further each way, must both lead back
                // to it. An assertion that stops at once avoids up to 165 repeats of one failure.
                ASSERT_EQ(view->getPosition(point), position) << position.toString();
                ASSERT_EQ(view->getPosition(point + Point(31, 31)), position) << position.toString();
            }
        }
        EXPECT_EQ(view->getTilePoint(Position(93, 95, 7)), Point(10, 20));
        // The camera's tile has 7 columns to its left and 5 rows above it.
        EXPECT_EQ(view->getTileRect(camera), Rect(10 + 7 * 32, 20 + 5 * 32, 32, 32));
        EXPECT_EQ(view->getPositionOffset(Point(10 + 7 * 32 + 5, 20 + 5 * 32 + 9)), Point(5, 9));

        // Just outside the widget, and out of the view's range.
        EXPECT_EQ(view->getPosition(Point(10 + 480, 20)), Position());
        EXPECT_EQ(view->getPosition(Point(9, 20)), Position());
        EXPECT_EQ(view->getPositionOffset(Point(9, 20)), Point(0, 0));
        EXPECT_EQ(view->getTileRect(Position(100, 100, 6)), Rect());
        // Only 7 columns are visible on each side of the camera; x = 108 is the eighth.
        EXPECT_EQ(view->getTileRect(Position(108, 100, 7)), Rect());
        EXPECT_EQ(view->getTilePoint(Position(65535, 100, 7)), Point(0, 0));
    }
}

TEST_F(MapViewTest, AWidgetOfAnotherShapeSeesTheCentreOfTheFrame)
{
    const auto view = makeView();
    view->setCameraPosition(Position(100, 100, 7));
    // Twice as wide as high: the full width, and a band of the height.
    view->setMapRect(Rect(0, 0, 480, 240));
    view->updateVisibleTiles();
    // The full 480 of width fits, and at two to one that takes 240 of the 352 in height. The other
    // 112 are cut evenly, 56 above and 56 below, so the camera's tile stays in the middle.
    EXPECT_EQ(view->getSourceRect(), Rect(32, 32 + (352 - 240) / 2, 480, 240));
    EXPECT_EQ(view->getPosition(Point(240, 120)), Position(100, 100, 7));
}

TEST_F(MapViewTest, WholeTilesOfAPixelMoveMoveTheCamera)
{
    const auto view = viewAt(Position(100, 100, 7));
    // 70 is two tiles of 32 and 6 over; -40 is one tile back and -8 over. The whole tiles go to
    // the camera, and the rest shifts the source rectangle below.
    view->movePixels(70, -40);
    EXPECT_EQ(view->getCameraPosition(), Position(102, 99, 7));
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());
    view->updateVisibleTiles();
    EXPECT_EQ(view->getSourceRect(), Rect(32 + 6, 32 - 8, 480, 352));
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested());
    EXPECT_FALSE(view->isPlacementRefreshRequested());

    // 6 + 3 = 9 pixels is still less than a tile, so the camera stays and the collected tiles
    // remain valid; only their placement has to be worked out again.
    view->movePixels(3, 0);
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested());
    EXPECT_TRUE(view->isPlacementRefreshRequested());
}

TEST_F(MapViewTest, AFollowedCreatureCarriesTheCameraAndItsStepMovesTheFrame)
{
    g_lua.registerClass<SteppingCreature, Creature>();
    const auto view = viewAt(kCentre);
    const auto creature = std::make_shared<SteppingCreature>();
    // The position is set first because following moves the camera to the creature at once.
    creature->setPosition(Position(120, 110, 7));
    view->followCreature(creature);
    EXPECT_TRUE(creature->isCameraFollowing());
    EXPECT_TRUE(view->isFollowingCreature());
    EXPECT_EQ(view->getCameraPosition(), Position(120, 110, 7));
    view->updateVisibleTiles();
    EXPECT_EQ(view->getPosition(Point(240, 176)), Position(120, 110, 7));

    // A step east: the frame follows the walk offset, and the view sees
    // two more squares sideways while the step lasts.
    creature->step(Point(-10, 0), Zmb::East);
    // The view range changes with the repaint request itself, while the source rectangle waits for
    // updateVisibleTiles.
    thingsWorld().requestViewsRepaint();
    EXPECT_TRUE(view->isPlacementRefreshRequested());
    EXPECT_EQ(view->getViewRange(), (AwareRange{10, 6, 10, 6}));
    view->updateVisibleTiles();
    EXPECT_EQ(view->getSourceRect(), Rect(32 - 10, 32, 480, 352));
    creature->step(Point(0, 12), Zmb::North);
    g_map.requestViewsRepaint();
    // A step north widens the range by one square on every side, unlike the step east, which added
    // two sideways and none up and down.
    EXPECT_EQ(view->getViewRange(), (AwareRange{9, 7, 9, 7}));
    creature->stand();
    g_map.requestViewsRepaint();
    EXPECT_EQ(view->getViewRange(), (AwareRange{8, 6, 8, 6}));

    // Letting go keeps the camera where the creature stands.
    view->followCreature(nullptr);
    EXPECT_FALSE(creature->isCameraFollowing());
    EXPECT_FALSE(view->isFollowingCreature());
    EXPECT_EQ(view->getCameraPosition(), Position(120, 110, 7));
    creature->setPosition(Position(121, 110, 7));
    EXPECT_EQ(view->getCameraPosition(), Position(120, 110, 7));

    // The end of a session lets the views' creatures go as well, and the
    // creatures their information widgets.
    view->followCreature(creature);
    // The creature has to be known to the map, since cleaning the map's dynamic things is what
    // must reach it and its widget.
    g_map.addCreature(creature);
    creature->setWidgetInformation(std::make_shared<UIWidget>());
    g_map.cleanDynamicThings();
    EXPECT_FALSE(creature->isCameraFollowing());
    EXPECT_EQ(view->getCameraPosition(), Position(121, 110, 7));
    EXPECT_FALSE(creature->getWidgetInformation());
}

TEST_F(MapViewTest, TheFloorsFollowTheCameraUnderground)
{
    const auto view = makeView();
    view->setMapRect(kWidgetRect);
    // Without a camera nothing is refreshed yet.
    view->updateVisibleTiles();
    // The request has to stay pending, otherwise the first camera position would find nothing left
    // to do.
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());

    view->setCameraPosition(Position(100, 100, 10));
    view->updateVisibleTiles();
    // From floor 10 the view reaches two floors each way, 8 to 12. Locked mode below starts at the
    // camera's own floor.
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 8);
    EXPECT_EQ(view->getCachedLastVisibleFloor(), 12);
    view->setFloorViewMode(FloorViewMode::Locked);
    view->updateVisibleTiles();
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 10);
}

TEST_F(MapViewTest, ARoofAboveTheCameraHidesTheFloorsAboveIt)
{
    const auto view = viewAt(kCentre);
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 0);
    // The ground of floor 5 that covers the camera's square: two floors up
    // is two squares on in x and y.
    g_map.addThing(item(tiletest::Ground), Position(kCentre.x + 2, kCentre.y + 2, 5), -1);
    // One square south of the centre the same ground no longer lies over the camera, so every
    // floor from 0 stays visible.
    view->setCameraPosition(Position(kCentre.x, kCentre.y + 1, 7));
    view->updateVisibleTiles();
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 0) << "another square";
    view->setCameraPosition(kCentre);
    view->updateVisibleTiles();
    // The covering ground is on floor 5, so drawing starts on the floor just below it. The value
    // is cached, hence the update after each camera move.
    EXPECT_EQ(view->getCachedFirstVisibleFloor(), 6);
}

TEST_F(MapViewTest, TileChangesAskForANewCollectionOrForTheCoveringTestsAnew)
{
    const auto view = viewAt(kCentre);
    const Position position(101, 100, 7);
    const ItemPtr ground = item(tiletest::Ground);

    g_map.addThing(ground, position, -1);
    g_map.removeThing(ground);
    EXPECT_FALSE(view->isResettingCoveredCache()) << "a thing that is not known opaque";
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested());
    // Adding something opaque can only hide more, so earlier covering results may stand. Removing
    // it can uncover tiles held to be hidden, so those tests must be made anew.
    view->onTileUpdate(position, true, Map::TileUpdate::Add);
    EXPECT_FALSE(view->isResettingCoveredCache());
    view->onTileUpdate(position, true, Map::TileUpdate::Remove);
    EXPECT_TRUE(view->isResettingCoveredCache());

    // Emptying a whole tile changes which tiles there are to draw, so it asks for a new
    // collection, and the next update settles both requests.
    g_map.cleanTile(position);
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());
    view->updateVisibleTiles();
    EXPECT_FALSE(view->isResettingCoveredCache());
    EXPECT_FALSE(view->isVisibleTilesRefreshRequested());

    // A new centre: the views collect anew.
    g_map.setCentralPosition(Position(101, 100, 7));
    EXPECT_TRUE(view->isVisibleTilesRefreshRequested());
}

TEST_F(MapViewTest, TheAmbientLightFollowsTheCameraFloorAndTheSwitches)
{
    g_map.setLight(Light{40, 215});
    const auto view = makeView();
    view->setCameraPosition(Position(100, 100, 7));
    DrawPool& lightPool = *g_drawPool.get(DrawPoolType::Light);

    view->setDrawLights(true);
    EXPECT_TRUE(view->isDrawingLights());
    EXPECT_TRUE(lightPool.isEnabled());
    EXPECT_EQ(view->getLightView().getGlobalLight(), Color::from8bit(215, 40.0f / 255.0f));
    // The light map spans the visible 15 x 11 tiles and three more each way, the size of the whole
    // frame.
    EXPECT_EQ(view->getLightView().getSize(), Size(18, 14));
    // A new world light reaches the view through the map.
    g_map.setLight(Light{120, 215});
    // Tells the views of the light just set; the colour is checked without any tile update in
    // between.
    g_map.notifyWorldLightChange();
    EXPECT_EQ(view->getLightView().getGlobalLight(), Color::from8bit(215, 120.0f / 255.0f));

    // A minimum of 1 lifts the ambient light to 255, where no lighting is needed. Drawing lights
    // therefore ends although the switch is still on.
    view->setMinimumAmbientLight(1.0f);
    EXPECT_FALSE(view->isDrawingLights());
    EXPECT_FALSE(lightPool.isEnabled());

    view->setMinimumAmbientLight(0.0f);
    // Floor 8 is underground, where the world's 120 does not reach; with the minimum back at 0 the
    // ambient light is black.
    view->setCameraPosition(Position(100, 100, 8));
    view->setMapRect(kWidgetRect);
    view->updateVisibleTiles();
    EXPECT_EQ(view->getLightView().getGlobalLight(), Color(0, 0, 0));

    // The switch wins over the ambient light: the pool goes off even in full darkness.
    view->setDrawLights(false);
    EXPECT_FALSE(lightPool.isEnabled());
}

}
}
