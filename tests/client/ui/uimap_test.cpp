// The map widget: what a new one holds, its zoom steps and limits, the map
// rectangle it fits into its padding and hands to its view, the visible
// dimension that follows, the conversions between widget points and map
// positions, and the mouse over it.

#include "uimaptest.h"

#include <client/map/map.h>
#include <client/map/view/mapview.h>
#include <framework/lua/luainterface.h>

#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace uimaptest {
namespace {

// Looks for the view by its address and reads nothing from it.
bool isListedWithTheMap(const MapView& view)
{
    const auto& views = g_map.getMapViews();
    return std::find(views.begin(), views.end(), &view) != views.end();
}

TEST_F(UIMapTest, ANewWidgetHoldsTheDefaultsAndItsViewIsListedForItsLife)
{
    // Built directly, with no parent and no rectangle, so the values below are those of the
    // constructor and not of a layout.
    auto map = std::make_shared<UIMap>(window, mouse);
    EXPECT_EQ(map->getZoom(), 11);
    EXPECT_EQ(map->getVisibleDimension(), Size(15, 11));
    EXPECT_FLOAT_EQ(map->getAspectRatio(), 15.0f / 11.0f);
    EXPECT_EQ(map->getMaxZoomIn(), 3);
    EXPECT_EQ(map->getMaxZoomOut(), 513);
    EXPECT_TRUE(map->isKeepAspectRatioEnabled());
    EXPECT_FALSE(map->isLimitVisibleRangeEnabled());
    EXPECT_TRUE(map->isLimitedVisibleDimension());
    EXPECT_TRUE(map->isDraggable());
    EXPECT_EQ(map->getMapRect(), Rect(0, 0, 1, 1));
    // Stays invalid until the widget is laid out, while the unscaled rectangle starts as a single
    // pixel.
    EXPECT_FALSE(map->getScaledMapRect().isValid());

    // The address is taken while the widget lives, because getMapView can no longer be called once
    // the pointer is reset.
    const MapView* view = &map->getMapView();
    EXPECT_TRUE(isListedWithTheMap(*view));
    // Two widgets, one gone: the other's view stays listed.
    auto other = std::make_shared<UIMap>(window, mouse);
    // Gives up the one reference to the widget, whose view has to leave the map's list along with
    // it.
    map.reset();
    EXPECT_FALSE(isListedWithTheMap(*view));
    EXPECT_TRUE(isListedWithTheMap(other->getMapView()));
}

TEST_F(UIMapTest, ZoomStepsByTwoAndByOneAtTheLimitsAndOnlyTheStepsAreTold)
{
    const UIMapPtr map = makeMap();
    setGlobal("map", map);
    // A note reads "new<old", so zooming in from 11 gives "9<11".
    run("told = {} function map:onZoomChange(zoom, old) told[#told + 1] = zoom .. '<' .. old end");
    const auto told = [] {
        const std::string text = LuaFixture::text("table.concat(told, ' ')");
        run("told = {}");
        return text;
    };
    struct Case
    {
        const char* name;
        int from;
        char step; // 's' setZoom(to), '-' zoomIn, '+' zoomOut
        int to;
        // False does not mean that nothing changed: setZoom(10) moves the zoom from 11 to 10 and
        // still answers false. For zoomIn and zoomOut it is false at the limit.
        bool result;
        int zoom;
        // The height is the zoom made odd, and the width is zoom * 15 / 11, cut to a whole number
        // and made odd. Zoom 9 gives 12.27, so 12 and then 13, by 9; zoom 10 gives 13.6, so 13, by
        // 11. At 512 and 513 the view keeps the size it had.
        Size visible;
        const char* told;
    };
    const Case cases[] = {
        {"setZoom(10): 13 x 11, nothing told", 11, 's', 10, false, 10, {13, 11}, ""},
        {"setZoom below the limit", 11, 's', 1, false, 3, {5, 3}, ""},
        {"setZoom above the limit: the view keeps its size", 11, 's', 1000, false, 513, {15, 11}, ""},
        {"zoomIn by two", 11, '-', 0, true, 9, {13, 9}, "9<11"},
        {"zoomIn by one to the limit", 4, '-', 0, true, 3, {5, 3}, "3<4"},
        {"zoomIn at the limit", 3, '-', 0, false, 3, {5, 3}, ""},
        {"zoomOut by two", 7, '+', 0, true, 9, {13, 9}, "9<7"},
        {"zoomOut by one to the limit", 512, '+', 0, true, 513, {15, 11}, "513<512"},
        {"zoomOut at the limit", 513, '+', 0, false, 513, {15, 11}, ""},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The map is shared by the rows. Without this a row whose zoom leaves the view's size
        // alone would show the size left by the row before it.
        map->setVisibleDimension({15, 11});
        map->setZoom(row.from);
        // Throws away whatever the preparation told, so that the row sees its own step alone.
        told();
        bool result = false;
        switch (row.step) {
        case 's': result = map->setZoom(row.to); break;
        case '-': result = map->zoomIn(); break;
        default: result = map->zoomOut(); break;
        }
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(map->getZoom(), row.zoom);
        EXPECT_EQ(map->getVisibleDimension(), row.visible);
        EXPECT_EQ(told(), row.told);
    }
}

TEST_F(UIMapTest, TheMapRectangleFitsTheContentLessItsFrameAndScalesToTheWindow)
{
    struct Case
    {
        const char* name;
        Rect widget;
        // In the order top, right, bottom, left.
        EdgeValues<int32_t> padding;
        bool keepAspectRatio;
        float hudScale;
        Rect mapRect;
        Rect scaledMapRect;
    };
    // The padded row traced: 600 x 400 less {10, 20, 30, 40} leaves 540 x 360 at (40, 10), and the
    // one pixel frame leaves 538 x 358 at (41, 11). Height 358 allows a width of 358 * 15 / 11 =
    // 488, and half of the 50 left over moves x to 66. Scaling cuts fractions: at 1.5 a y of 1
    // stays 1, while 160 becomes 240.
    const Case cases[] = {
        {"exact fit", kFramedRect, {}, true, 1.0f, kFramedMapRect, kFramedMapRect},
        {"wider: centred between strips", Rect(0, 0, 800, 354), {}, true, 1.0f, Rect(160, 1, 480, 352), Rect(160, 1, 480, 352)},
        {"taller: centred between strips", Rect(0, 0, 300, 600), {}, true, 1.0f, Rect(1, 191, 298, 218), Rect(1, 191, 298, 218)},
        {"wider, the ratio not kept: all of it", Rect(0, 0, 800, 354), {}, false, 1.0f, Rect(1, 1, 798, 352), Rect(1, 1, 798, 352)},
        {"inside the padding", Rect(0, 0, 600, 400), {10, 20, 30, 40}, true, 1.0f, Rect(66, 11, 488, 358), Rect(66, 11, 488, 358)},
        {"exact fit at HUD scale 1.5", kFramedRect, {}, true, 1.5f, kFramedMapRect, Rect(1, 1, 720, 528)},
        {"wider at HUD scale 1.5", Rect(0, 0, 800, 354), {}, true, 1.5f, Rect(160, 1, 480, 352), Rect(240, 1, 720, 528)},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The window is shared by the rows, so each sets its own scale, before its widget is
        // built.
        window.setDisplayDensity(row.hudScale);
        auto map = std::make_shared<UIMap>(window, mouse);
        root->addChild(map);
        map->setKeepAspectRatio(row.keepAspectRatio);
        map->setPaddingTop(row.padding.top);
        map->setPaddingRight(row.padding.right);
        map->setPaddingBottom(row.padding.bottom);
        map->setPaddingLeft(row.padding.left);
        map->setRect(row.widget);
        // Lets the widget's pending events run before the rectangles are read.
        g_dispatcher.poll();
        EXPECT_EQ(map->getMapRect(), row.mapRect);
        EXPECT_EQ(map->getScaledMapRect(), row.scaledMapRect);
        // The view takes it at its next frame.
        map->setCameraPosition(kCentre);
        map->updateVisibleTiles();
        EXPECT_EQ(map->getMapView().getDestinationRect(), row.scaledMapRect);
        // Takes the widget out again, so that the next row's map does not share the root with it.
        map->destroy();
    }
}

TEST_F(UIMapTest, WithoutTheKeptRatioTheVisibleDimensionFollowsTheRectangleAndARefusedSizeKeepsTheRatio)
{
    const UIMapPtr map = makeMap(Rect(0, 0, 650, 354));
    map->setLimitVisibleDimension(false);
    map->setKeepAspectRatio(false);
    // 648 x 352 at zoom 11: 20.25 tiles wide, made odd.
    EXPECT_EQ(map->getVisibleDimension(), Size(21, 11));
    // With the range limited the ratio stays the view's own.
    map->setLimitVisibleRange(true);
    EXPECT_EQ(map->getVisibleDimension(), Size(15, 11));

    map->setKeepAspectRatio(true);
    // Each of these has an even side, and 15 x 0 would also leave the ratio dividing by zero. The
    // ratio and the rectangle must therefore come from the size the view really holds, not from
    // the one asked for.
    for (const Size& refused : {Size(14, 11), Size(15, 2), Size(15, 0)}) {
        SCOPED_TRACE(testing::Message() << refused.width << "x" << refused.height);
        const LogCapture log;
        map->setVisibleDimension(refused);
        EXPECT_EQ(map->getVisibleDimension(), Size(15, 11));
        EXPECT_FLOAT_EQ(map->getAspectRatio(), 15.0f / 11.0f);
        EXPECT_EQ(map->getMapRect().height(), 352);
    }
    map->setVisibleDimension({11, 11});
    EXPECT_FLOAT_EQ(map->getAspectRatio(), 1.0f);
    // A ratio of 1 turns the 648 x 352 content into a centred square.
    EXPECT_EQ(map->getMapRect().width(), map->getMapRect().height());
}

TEST_F(UIMapTest, TheViewportEdgeSwitchReappliesTheVisibleDimensionItHoldsAlready)
{
    const UIMapPtr map = makeMap();
    const MapView& view = map->getMapView();
    // The switch has to be off at the start, or the check after turning it on would prove nothing.
    // The view is held by reference, so each check reads its present state.
    ASSERT_FALSE(view.isIgnoringViewRange());
    // The same 15 x 11: only a forced request lets the view read the switch.
    map->setDrawViewportEdge(true);
    EXPECT_EQ(map->getVisibleDimension(), Size(15, 11));
    EXPECT_TRUE(view.isIgnoringViewRange());
    map->setDrawViewportEdge(false);
    EXPECT_FALSE(view.isIgnoringViewRange());
}

TEST_F(UIMapTest, PointsAndPositionsConvertInsideTheRangeAndGiveNeutralAnswersOutside)
{
    // Puts a tile at the centre. Without it the getTile comparison below could pass with null on
    // both sides.
    g_map.addThing(item(tiletest::Ground), kCentre, -1);
    const UIMapPtr map = makeMap();
    // The camera's square is the middle one of the 15 x 11.
    const Rect centreSquare(1 + 7 * 32, 1 + 5 * 32, 32, 32);
    EXPECT_EQ(map->getTileRect(kCentre), centreSquare);
    EXPECT_EQ(map->getTilePoint(kCentre), centreSquare.topLeft());
    EXPECT_EQ(map->getPosition(centreSquare.center()), kCentre);
    EXPECT_EQ(map->getTile(centreSquare.center()), g_map.getTile(kCentre));
    EXPECT_EQ(map->getPositionOffset(centreSquare.topLeft() + Point(5, 9)), Point(5, 9));
    EXPECT_TRUE(map->isInRange(kCentre));

    struct Case
    {
        const char* name;
        Position position;
    };
    // Nine squares to the side is past the seven that are visible there, and the camera stands on
    // floor 7.
    const Case outside[] = {
        {"beyond the range", Position(kCentre.x + 9, kCentre.y, 7)},
        {"another floor", Position(kCentre.x, kCentre.y, 6)},
        {"the invalid position", Position()},
    };
    for (const Case& row : outside) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(map->isInRange(row.position));
        EXPECT_EQ(map->getTileRect(row.position), Rect()) << "the invalid rectangle, (0, 0) to (-1, -1)";
        // (0, 0) is also an ordinary point, so callers who need to know whether the position was
        // visible should ask isInRange or look at the rectangle.
        EXPECT_EQ(map->getTilePoint(row.position), Point(0, 0));
    }
    // The frame's pixel lies outside the map.
    EXPECT_FALSE(map->getPosition({0, 0}).isValid());
    EXPECT_EQ(map->getTile({0, 0}), nullptr);
    EXPECT_EQ(map->getPositionOffset({0, 0}), Point(0, 0));
}

// What scripts hear of the pointer over the map, and the cursor it leaves.
class UIMapMouseTest : public UIMapTest
{
protected:
    void SetUp() override
    {
        UIMapTest::SetUp();
        // The smallest image that will do: one opaque pixel. Both cursor names load the same file,
        // and the tests tell them apart by their ids.
        const Bytes image = PngBuilder::rgbaImage(1, 1, std::vector<uint8_t>{1, 2, 3, 255});
        writeReal("work/cursor.png", std::string(image.begin(), image.end()));
        mouse.addCursor("walk", "/cursor.png", {0, 0});
        mouse.addCursor("default", "/cursor.png", {0, 0});
        // Ground from two squares left of the camera to two right of it, which covers the squares
        // -1, 0 and 1 that the tests move to.
        for (int x = -2; x <= 2; ++x)
            g_map.addThing(item(tiletest::Ground), Position(kCentre.x + x, kCentre.y, 7), -1);
        map = makeMap();
        // The pointer starts off the widget, so that the first move onto the
        // map is heard as a hover whatever lay under it when the map was made.
        moveMouse(Point(700, 500));
        setGlobal("map", map);
        // The handlers append one word for each call, so the joined text shows the order as well
        // as the number of calls.
        run("heard = {}\n"
            "function map:onMouseMove(point) heard[#heard + 1] = 'move' end\n"
            "function map:onHoverChange(hovered) heard[#heard + 1] = hovered and 'hover' or 'unhover' end");
    }

    void TearDown() override
    {
        // Lets go of the widget before the mouse it works with is shut down.
        map.reset();
        mouse.terminate();
        UIMapTest::TearDown();
    }

    std::string heard()
    {
        const std::string text = LuaFixture::text("table.concat(heard, ' ')");
        run("heard = {}");
        return text;
    }

    // Half of a 32 pixel square each way. This holds for visible squares alone, since getTilePoint
    // answers (0, 0) for others.
    Point middleOfSquare(int dx) const { return map->getTilePoint(Position(kCentre.x + dx, kCentre.y, 7)) + Point(16, 16); }

    UIMapPtr map;
};

TEST_F(UIMapMouseTest, ScriptsHearOfMovesAcrossSquaresAndLeavingTheMapResetsTheCursorOnce)
{
    const int walk = mouse.getCursorId("walk");
    const int standard = mouse.getCursorId("default");
    // A sentinel no cursor call writes: what stays there was set by nobody.
    constexpr int kUntouched = -7;
    struct Case
    {
        const char* name;
        Point to;
        const char* heard;
        int cursor;
    };
    // The rows form one path: each starts where the last one ended, so they cannot be reordered.
    // On the frame at x = 0 the pointer is off the map but still over the widget, so a move is
    // heard without an unhover. The cursor is reset there, which is why leaving the widget
    // afterwards does not touch it again.
    const Case cases[] = {
        {"onto the map", middleOfSquare(0), "hover move", walk},
        {"within the square", middleOfSquare(0) + Point(3, -4), "", kUntouched},
        {"to the next square", middleOfSquare(1), "move", kUntouched},
        {"onto the frame, off the map", Point(0, 100), "move", standard},
        {"along the frame", Point(0, 120), "", kUntouched},
        {"off the widget", Point(700, 500), "unhover", kUntouched},
        {"back onto the map", middleOfSquare(-1), "hover move", walk},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Set again before each move, so that a cursor shown in an earlier row cannot pass for one
        // set in this row.
        window.shownCursor = kUntouched;
        moveMouse(row.to);
        EXPECT_EQ(heard(), row.heard);
        EXPECT_EQ(window.shownCursor, row.cursor);
    }
}

TEST_F(UIMapMouseTest, APushedCursorStaysWhenThePointerLeavesTheMap)
{
    moveMouse(middleOfSquare(0));
    ASSERT_TRUE(mouse.pushCursor("walk"));
    window.shownCursor = -7;
    // The same step onto the frame that brings back the default cursor in the test above. With a
    // cursor pushed, the map has to leave it alone.
    moveMouse({0, 100});
    EXPECT_EQ(window.shownCursor, -7);
    // Undoes the push, so that no cursor is left pushed when TearDown shuts the mouse down.
    mouse.popCursor("walk");
}

}
}
