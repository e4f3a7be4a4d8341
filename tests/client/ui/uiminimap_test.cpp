// The minimap widget's state: a new widget as scripts see it, the zoom with
// its limits and callbacks, the scale, opacity and floor limits, the tile
// grid's conversions between points and positions, and its style keys.

#include "uiminimaptest.h"

#include <client/ui/uimapanchorlayout.h>
#include <framework/resources/gameconfig.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/nativewidgetcreates.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <utility>

namespace uiminimaptest {
namespace {

// Checks the minimap widget's state and its grid arithmetic, from C++ and through Lua. Most tests
// are tables whose rows put the widget in a known state, make one call and compare the result.
// Where callbacks matter, watch records them and told returns and empties the record, so it is
// also called before the tested step to drop what the setup caused. Style nodes come from
// minimapStyle, which adds its children in the order of the list; the last test depends on that
// order, because a zoom is judged by the limits in force when it is read.
ZBMLNodePtr minimapStyle(std::initializer_list<std::pair<std::string, std::string>> properties)
{
    ZBMLNodePtr node = ZBMLNode::create("UIMinimap");
    for (const auto& [tag, value] : properties) {
        ZBMLNodePtr child = ZBMLNode::create(tag, true);
        child->setValue(value);
        node->addChild(child);
    }
    return node;
}

TEST_F(UIMinimapTest, ANewWidgetAsAScriptSeesIt)
{
    run("m = UIMinimap.create()");
    EXPECT_EQ(text("m:getZoom() .. ' ' .. m:getMinZoom() .. ' ' .. m:getMaxZoom() .. ' ' .. m:getScale()"), "0 -5 5 1");
    // A nil or a boolean can't be joined with .. in Lua, hence tostring around the first two
    // values. The camera is nil until one is set.
    EXPECT_EQ(text("tostring(m:getCameraPosition()) .. ' ' .. tostring(m:isSatelliteMode()) .. ' ' .. m:getFloorSeparatorOpacity()"),
        "nil false 1");
    run("m:setMixZoom(-2)");
    // setMixZoom sets the minimum. The zoom of 0 still lies within -2 to 5, so it stays.
    EXPECT_EQ(text("m:getMinZoom() .. ' ' .. m:getZoom()"), "-2 0");
    run("m:destroy()");

    // Made for a style's class, it has its layout too.
    const UIWidgetPtr made = NativeWidgetCreates::create("UIMinimap");
    // Stops the test here, as the next line dereferences the pointer.
    ASSERT_NE(made, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<UIMapAnchorLayout>(made->getLayout()), nullptr);
    made->destroy();
}

TEST_F(UIMinimapTest, TheZoomStaysWithinItsLimitsAndTellsEachChange)
{
    const struct Case
    {
        const char* name;
        int8_t minZoom;
        int8_t maxZoom;
        int8_t start;
        // Only its sign counts: positive calls zoomIn, negative zoomOut, and 0 leaves the choice
        // to target.
        int step;
        // With no step: setZoom(target).
        int8_t target;
        // True means the wanted zoom is now in force, even if it already was; a refused call gives
        // false and leaves the old zoom.
        bool result;
        int8_t zoom;
        // Two to the power of the zoom: 3 gives 8 and -5 gives 1/32 = 0.03125. Powers of two are
        // exact in a float, so the values are compared without a tolerance.
        float scale;
        const char* told;
    } cases[] = {
        {"in", -5, 5, 0, 0, 3, true, 3, 8.0f, "3<0"},
        {"the same again", -5, 5, 3, 0, 3, true, 3, 8.0f, ""},
        {"above the maximum", -5, 5, 0, 0, 6, false, 0, 1.0f, ""},
        {"below the minimum", -5, 5, 0, 0, -6, false, 0, 1.0f, ""},
        {"the lowest", -5, 5, 0, 0, -5, true, -5, 0.03125f, "-5<0"},
        {"the highest", -5, 5, 0, 0, 5, true, 5, 32.0f, "5<0"},
        {"a step out", -5, 5, 0, -1, 0, true, -1, 0.5f, "-1<0"},
        {"a step in at the maximum", -5, 5, 5, 1, 0, false, 5, 32.0f, ""},
        // An 8-bit step would turn 127 into -128, which this minimum allows.
        {"a step in at 127", -128, 127, 127, 1, 0, false, 127, std::ldexp(1.0f, 127), ""},
        {"a step out at -128", -128, 127, -128, -1, 0, false, -128, std::ldexp(1.0f, -128), ""},
    };
    const UIMinimapPtr widget = minimap();
    watch(widget);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The limits are opened fully first, since those of the previous row could refuse this
        // row's start: 127 would fail under a maximum of 5.
        widget->setMinZoom(-128);
        widget->setMaxZoom(127);
        ASSERT_TRUE(widget->setZoom(row.start));
        widget->setMinZoom(row.minZoom);
        widget->setMaxZoom(row.maxZoom);
        // Drops the change that setting the start may have told.
        told();
        const bool result = row.step > 0 ? widget->zoomIn() : row.step < 0 ? widget->zoomOut() : widget->setZoom(row.target);
        EXPECT_EQ(result, row.result);
        EXPECT_EQ(widget->getZoom(), row.zoom);
        EXPECT_EQ(widget->getScale(), row.scale);
        EXPECT_EQ(told(), row.told);
    }
}

TEST_F(UIMinimapTest, TheScaleOpacityAndFloorsKeepTheirRanges)
{
    const UIMinimapPtr widget = minimap();
    widget->setZoom(2);
    // A NaN makes every ordered comparison false, so a clamp written the wrong way round would let
    // it through; it has to end at the lower bound like 0 and -3.
    for (const auto& [given, kept] : {std::pair{0.0f, 0.01f}, {std::nanf(""), 0.01f}, {-3.0f, 0.01f}, {2.5f, 2.5f}}) {
        widget->setScale(given);
        EXPECT_EQ(widget->getScale(), kept) << given;
    }
    // Scale and zoom part here: zoom 2 had set a scale of 4, and the scale is now 2.5.
    EXPECT_EQ(widget->getZoom(), 2) << "the zoom stays";
    for (const auto& [given, kept] : {std::pair{2.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {0.25f, 0.25f}}) {
        widget->setFloorSeparatorOpacity(given);
        EXPECT_EQ(widget->getFloorSeparatorOpacity(), kept) << given;
    }

    watch(widget);
    const uint8_t maxZ = g_gameConfig.getMaxZ();
    const struct Case
    {
        const char* name;
        Position camera;
        bool up;
        bool moved;
        // The floor expected afterwards. Up means a smaller number, so 7 becomes 6, and 0 has
        // nothing above it. In the last row 255 is the floor of a default Position, which must not
        // turn into 254.
        uint8_t floor;
    } cases[] = {
        {"up from 7", {100, 100, 7}, true, true, 6},
        {"down from 7", {100, 100, 7}, false, true, 8},
        {"up from 0", {100, 100, 0}, true, false, 0},
        {"down from the deepest", {100, 100, maxZ}, false, false, maxZ},
        {"down to the deepest", {100, 100, static_cast<uint8_t>(maxZ - 1)}, false, true, maxZ},
        {"up from nowhere", {}, true, false, 255},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        widget->setCameraPosition(row.camera);
        // Placing the camera is itself told, so it is dropped before the floor step.
        told();
        EXPECT_EQ(row.up ? widget->floorUp() : widget->floorDown(), row.moved);
        EXPECT_EQ(widget->getCameraPosition(), Position(row.camera.x, row.camera.y, row.floor));
        EXPECT_EQ(told().empty(), !row.moved);
    }
    widget->setCameraPosition({5, 6, 7});
    told();
    widget->setCameraPosition({5, 6, 7});
    widget->setCameraPosition({8, 9, 7});
    // Had the repeated 5,6,7 been told as well, the record would hold more than this one move.
    EXPECT_EQ(told(), "8,9,7<5,6,7") << "an unchanged camera tells nobody";
}

TEST_F(UIMinimapTest, TheGridPlacesTilesAndFindsThemAgain)
{
    const struct Case
    {
        const char* name;
        Rect rect;
        // Taken from every side before tiles are counted: 64 less 2 on each side leaves 60, which
        // is 30 columns at 2 pixels.
        int padding;
        int8_t zoom;
        // The point of the grid's top-left tile, and that tile.
        Position topLeft;
        // The camera tile's centre, and its square.
        Point center;
        // Its side is 32 times the scale, not the tile's size on the grid, so squares of
        // neighbouring tiles overlap. At 8 it is 256 wide and starts at 46 - 127 = -81.
        Rect square;
        // Another tile of the grid.
        Position other;
    } cases[] = {
        // 12 columns (96 pixels, 2 short on each side) but 13 rows (104,
        // 2 over at the top and the bottom).
        {"100 x 100 at 8", Rect(0, 0, 100, 100), 0, 3, {95, 94, 7}, {46, 50}, Rect(-81, -77, 256, 256), {103, 98, 7}},
        {"odd at 1", Rect(0, 0, 101, 51), 0, 0, {50, 75, 7}, {50, 25}, Rect(35, 10, 32, 32), {130, 99, 7}},
        {"padded at 2", Rect(10, 20, 64, 64), 2, 1, {86, 86, 7}, {41, 51}, Rect(10, 20, 64, 64), {110, 112, 7}},
        // No whole column: the camera tile overhangs the widget.
        {"a tile wider than the widget", Rect(0, 0, 20, 20), 0, 5, {100, 100, 7}, {26, 10}, Rect(-485, -501, 1024, 1024), kCamera},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIMinimapPtr widget = minimap(row.rect);
        widget->setPadding(row.padding);
        widget->setZoom(row.zoom);
        const Rect content = widget->getPaddingRect();
        // In the first row the columns start at pixel 2, yet pixel 0 must still give the first
        // column, 95, and not 94.
        EXPECT_EQ(widget->getTilePosition(content.topLeft()), row.topLeft);
        EXPECT_EQ(widget->getTilePoint(kCamera), row.center);
        EXPECT_EQ(widget->getTileRect(kCamera), row.square);
        // Goes from tile to centre point and back. The centre is used because it stays inside its
        // tile whatever the rounding; at scale 1 it is the tile's only pixel.
        for (const Position& position : {kCamera, row.topLeft, row.other})
            EXPECT_EQ(widget->getTilePosition(widget->getTilePoint(position)), position) << position.toString();
    }
}

TEST_F(UIMinimapTest, AnotherFloorOrNoAreaGivesTheNeutralAnswers)
{
    const UIMinimapPtr widget = minimap();
    // The camera's own x and y, so the floor alone makes the answers neutral.
    const Position below(kCamera.x, kCamera.y, 8);
    EXPECT_EQ(widget->getTilePoint(below), Point(-1, -1));
    EXPECT_FALSE(widget->getTileRect(below).isValid());
    EXPECT_EQ(widget->getTilePosition(Point(0, 0)).z, 7) << "a point is always on the camera floor";

    // Takes 140 pixels from the width and the height, which leaves this widget no content area.
    widget->setPadding(70);
    EXPECT_EQ(widget->getTilePoint(kCamera), Point(-1, -1));
    EXPECT_EQ(widget->getTileRect(kCamera), Rect());
    EXPECT_EQ(widget->getTilePosition(Point(64, 64)), Position());
    g_lua.pushObject(widget);
    g_lua.setGlobal("m");
    // The invalid Position reaches a script as nil, so a script has to test for it before reading
    // x.
    EXPECT_EQ(text("m:getTilePosition({x = 64, y = 64})"), "nil");
}

TEST_F(UIMinimapTest, AHugeScaleHoldsTheGridToTheRangeOfInt)
{
    const UIMinimapPtr widget = minimap();
    widget->setMaxZoom(127);
    // One tile is now 2^127 pixels wide, far beyond an int. Converting such a float to int is
    // undefined behaviour in C++, so the grid has to limit the value first.
    ASSERT_TRUE(widget->setZoom(127));
    const Position east(kCamera.x + 1, kCamera.y, 7);
    EXPECT_EQ(widget->getTilePoint(east).x, std::numeric_limits<int>::max());
    // Its square's sums are watched by the sanitizer.
    widget->getTileRect(east);
    widget->setMinZoom(-128);
    // The other extreme: 2^-128 is below the normal floats but must not become 0, and one pixel
    // spans 2^128 tiles, more than a float can hold.
    ASSERT_TRUE(widget->setZoom(-128));
    EXPECT_GT(widget->getScale(), 0.0f);
    EXPECT_EQ(widget->getTilePosition(Point(0, 0)).z, 7);
}

TEST_F(UIMinimapTest, TheStyleKeysApplyInTheirOrderInEightBits)
{
    const UIMinimapPtr widget = minimap();
    // Differs from the default of 0, so a refused zoom that kept its value can be told from one
    // that was reset.
    widget->setZoom(2);
    // 7 exceeds the maximum that holds when the zoom is read.
    widget->applyStyle(minimapStyle({{"zoom", "7"}, {"max-zoom", "8"}}));
    EXPECT_EQ(widget->getZoom(), 2);
    EXPECT_EQ(widget->getMaxZoom(), 8);
    // 300 - 256 = 44, and a zoom of 44 passes only because max-zoom comes before it. Read first,
    // it would meet the maximum of 8 and be refused.
    widget->applyStyle(minimapStyle({{"max-zoom", "300"}, {"min-zoom", "-1"}, {"zoom", "44"}, {"color", "#ff0000"}}));
    EXPECT_EQ(widget->getMaxZoom(), 44) << "300 in 8 bits";
    EXPECT_EQ(widget->getMinZoom(), -1);
    EXPECT_EQ(widget->getZoom(), 44);
    EXPECT_EQ(widget->getColor(), Color(255, 0, 0)) << "the widget's keys apply too";
}

} // namespace
} // namespace uiminimaptest
