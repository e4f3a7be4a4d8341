// Children of a minimap tied to the squares of map tiles: where each edge
// goes, how an edge's anchor is replaced, how they follow the zoom and the
// camera, and when the minimap's anchoring does nothing.

#include "uiminimaptest.h"

#include <client/ui/uimapanchorlayout.h>
#include <framework/ui/layouts/uianchorlayout.h>

namespace uiminimaptest {
namespace {

// Ties child widgets to the square of one map tile and checks where they land. Each test makes a
// minimap with a child and calls fillPosition, centerInPosition or anchorPosition. Where the child
// should follow the tile, the expected place comes from the minimap's own getTileRect, so the
// layout is compared with the grid and not with fixed pixels. Some tests then change the view and
// read the child again without another anchor call, which shows that the layout keeps the tile and
// not the pixels it had.
constexpr Position kMark{103, 98, 7};

using UIMapAnchorLayoutTest = UIMinimapTest;

TEST_F(UIMapAnchorLayoutTest, AFilledChildCoversTheTilesSquareThroughZoomAndCamera)
{
    const UIMinimapPtr widget = minimap(Rect(10, 20, 200, 150));
    const UIWidgetPtr child = childOf(widget);
    widget->fillPosition(child, kMark);
    EXPECT_EQ(child->getRect(), widget->getTileRect(kMark));
    EXPECT_EQ(child->getAnchors(), (std::vector{Fw::AnchorLeft, Fw::AnchorRight, Fw::AnchorTop, Fw::AnchorBottom}));

    widget->setZoom(2);
    EXPECT_EQ(child->getRect(), widget->getTileRect(kMark)) << "the zoom";
    widget->setScale(0.5f);
    EXPECT_EQ(child->getRect(), widget->getTileRect(kMark)) << "the scale";
    // The floor stays 7 here, so the square only moves; a change of floor is a case of its own
    // below.
    widget->setCameraPosition({kMark.x, kMark.y + 5, 7});
    EXPECT_EQ(child->getRect(), widget->getTileRect(kMark)) << "the camera";
    widget->setRect(Rect(0, 0, 90, 90));
    EXPECT_EQ(child->getRect(), widget->getTileRect(kMark)) << "the widget's rectangle";

    // On another floor the square is invalid: each anchored edge goes to 0.
    widget->setCameraPosition({kMark.x, kMark.y, 6});
    // Both corners of a Rect belong to it, so this is one pixel at the origin and not an empty
    // rectangle. getTileRect can't serve as the expected value, being invalid on this floor.
    EXPECT_EQ(child->getRect(), Rect(Point(0, 0), Point(0, 0)));
}

TEST_F(UIMapAnchorLayoutTest, EachHookedEdgeGivesItsCoordinateOfTheSquare)
{
    const UIMinimapPtr widget = minimap(Rect(0, 0, 100, 100));
    widget->setZoom(-1);
    const Rect square = widget->getTileRect(kMark);
    // At zoom -1 the scale is 0.5, which halves the 32-pixel square. The 7 in the rows below is
    // the centre offset of this width, (16 - 1) / 2, so another zoom would need other numbers.
    ASSERT_EQ(square.width(), 16);
    const struct Case
    {
        // The child's edge that moves; hooked is the edge of the tile's square that it moves to.
        // The child is 10 pixels wide, so a right edge put on square.x1 starts it at square.x1 -
        // 9, and its own centre lies 4 pixels in.
        Fw::AnchorEdge anchored;
        Fw::AnchorEdge hooked;
        int x1;
        int y1;
    } cases[] = {
        {Fw::AnchorLeft, Fw::AnchorRight, square.x2, 50},
        {Fw::AnchorRight, Fw::AnchorLeft, square.x1 - 9, 50},
        {Fw::AnchorTop, Fw::AnchorBottom, 50, square.y2},
        {Fw::AnchorBottom, Fw::AnchorTop, 50, square.y1 - 9},
        {Fw::AnchorHorizontalCenter, Fw::AnchorHorizontalCenter, square.x1 + 7 - 4, 50},
        {Fw::AnchorVerticalCenter, Fw::AnchorVerticalCenter, 50, square.y1 + 7 - 4},
        // Unhooked: the child stays.
        {Fw::AnchorLeft, Fw::AnchorNone, 50, 50},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::to_string(row.anchored) + " to " + std::to_string(row.hooked));
        // A new child for each row, since anchors left by an earlier row would hold other edges
        // too.
        const UIWidgetPtr child = childOf(widget, Rect(50, 50, 10, 10));
        widget->anchorPosition(child, row.anchored, kMark, row.hooked);
        EXPECT_EQ(child->getRect(), Rect(row.x1, row.y1, 10, 10));
    }

    const UIWidgetPtr centred = childOf(widget, Rect(0, 0, 6, 6));
    widget->centerInPosition(centred, kMark);
    // The centre of 6 pixels is (6 - 1) / 2 = 2 pixels in, and that pixel goes on the square's
    // centre at 7.
    EXPECT_EQ(centred->getRect(), Rect(square.x1 + 7 - 2, square.y1 + 7 - 2, 6, 6));
    EXPECT_EQ(centred->getAnchors(), (std::vector{Fw::AnchorHorizontalCenter, Fw::AnchorVerticalCenter}));
}

TEST_F(UIMapAnchorLayoutTest, AnEdgeKeepsItsLastAnchorInItsPlace)
{
    const UIMinimapPtr widget = minimap();
    const UIWidgetPtr child = childOf(widget, Rect(0, 0, 10, 10));
    // The top comes before the left on purpose: the order of getAnchors then shows whether a
    // replaced left anchor kept its place.
    child->addAnchor(Fw::AnchorTop, "parent", Fw::AnchorTop);
    child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    const Position other(kMark.x - 2, kMark.y, 7);
    widget->anchorPosition(child, Fw::AnchorLeft, kMark, Fw::AnchorLeft);
    // The first call replaces a widget anchor by a map anchor, this one a map anchor by another.
    // Were either appended, the left edge would be listed more than once.
    widget->anchorPosition(child, Fw::AnchorLeft, other, Fw::AnchorLeft);
    EXPECT_EQ(child->getAnchors(), (std::vector{Fw::AnchorTop, Fw::AnchorLeft}));
    EXPECT_EQ(child->getRect().x1, widget->getTileRect(other).x1);
    EXPECT_EQ(child->getRect().y1, widget->getPaddingRect().y1) << "the widget anchor on the other edge stays";

    // A null widget is nobody's.
    widget->fillPosition(nullptr, kMark);
}

TEST_F(UIMapAnchorLayoutTest, AnAnchorMadeBeforeTheFirstFrameHoldsAfterIt)
{
    const UIMinimapPtr widget = minimap();
    // Held from before the first drawing, to be compared with the layout after it.
    const UILayoutPtr layout = widget->getLayout();
    g_lua.pushObject(widget);
    g_lua.setGlobal("m");
    run("mark = UIWidget.create()\n"
        "m:addChild(mark)\n"
        "m:fillPosition(mark, {x = 103, y = 98, z = 7})");
    const auto square = [] {
        return text("(function(r) return r.x .. ' ' .. r.y .. ' ' .. r.width end)(m:getTileRect({x = 103, y = 98, z = 7}))");
    };
    // Reads the same three values in the same format as square, so the two strings can be compared
    // directly.
    const auto mark = [] { return text("(function(r) return r.x .. ' ' .. r.y .. ' ' .. r.width end)(mark:getRect())"); };
    EXPECT_EQ(mark(), square());
    drawnBy(widget);
    // The zoom changes after the frame, so the mark follows only if its anchor outlived the
    // drawing.
    run("m:setZoom(1)");
    EXPECT_EQ(mark(), square());
    EXPECT_EQ(text("m:getTileRect({x = 103, y = 98, z = 7}).width"), "64");
    EXPECT_EQ(widget->getLayout(), layout) << "drawing made no layout of its own";
}

TEST_F(UIMapAnchorLayoutTest, AnotherLayoutLeavesTheAnchoringDoingNothing)
{
    const UIMinimapPtr widget = minimap();
    // A plain anchor layout takes the place of the minimap's own, so the calls below find no
    // layout that can hold a tile's anchor.
    widget->setLayout(UIAnchorLayout::create(widget));
    const UIWidgetPtr child = childOf(widget, Rect(1, 2, 10, 10));
    widget->fillPosition(child, kMark);
    widget->centerInPosition(child, kMark);
    EXPECT_EQ(child->getRect(), Rect(1, 2, 10, 10));
    EXPECT_TRUE(child->getAnchors().empty());
}

} // namespace
} // namespace uiminimaptest
