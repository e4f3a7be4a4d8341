// The drawing walk, read back from the recorded interface pool: which
// children are drawn, with what clip, opacity and transform, and the debug
// boxes.

#include <support/widgetfixture.h>

#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/texture.h>
#include <framework/ui/uimanager.h>

#include <support/poolframe.h>

#include <cmath>

namespace {

// Draws its own rectangle in its colour, so that the walk can be seen.
class ProbeWidget : public UIWidget
{
public:
    // The tests find a widget in the recorded frame by this colour, so a widget that must be
    // counted needs one that no other widget in the frame uses. Helper widgets are left white.
    Color probeColor = Color::white;

    // The base drawing is not called, so no background, border or icon gets into the frame and a
    // visited widget adds exactly one rectangle. That lets the tests index a frame by draw order.
    void drawSelf(DrawPoolType pool) override
    {
        if (pool == DrawPoolType::ForegroundUI)
            g_drawPool.addFilledRect(getRect(), probeColor);
    }
};
using ProbePtr = std::shared_ptr<ProbeWidget>;

const Color kParentColor(10, 10, 10);
const Color kChildColor(200, 0, 0);

// SetUp brings the draw pool up after the widget fixture, and TearDown ends it last, so the widget
// fixture is taken down while the pool still exists.
class WidgetDrawTest : public WidgetTest
{
protected:
    void SetUp() override
    {
        WidgetTest::SetUp();
        g_drawPool.init();
    }
    void TearDown() override
    {
        // The switch sits on the global manager and would outlive the test that turned it on. It
        // is reset here because a failed ASSERT leaves the test body early.
        g_ui.setDebugBoxesDrawing(false);
        WidgetTest::TearDown();
        g_drawPool.terminate();
    }

    // A parent at (0, 0, 100, 100) with one child.
    std::pair<ProbePtr, ProbePtr> makePair(const Rect& childRect)
    {
        // Both widgets get their own colour in place of white, and the child's rect is in the same
        // coordinates as the parent's, not relative to it.
        const ProbePtr parent = make<ProbeWidget>("parent");
        parent->probeColor = kParentColor;
        parent->setRect(Rect(0, 0, 100, 100));
        const ProbePtr child = make<ProbeWidget>("child", parent);
        child->probeColor = kChildColor;
        child->setRect(childRect);
        return {parent, child};
    }

    // Records one fresh frame of the walk from root, parents before their children. The default
    // visible rect is larger than the 100 x 100 parent, so it cuts nothing off unless a test
    // passes a smaller one.
    static std::vector<PoolFrameRect> drawFrom(const UIWidgetPtr& root, const Rect& visible = Rect(0, 0, 400, 400))
    {
        return recordPoolFrame([&] { root->draw(visible, DrawPoolType::ForegroundUI); });
    }
};

} // namespace

TEST_F(WidgetDrawTest, childrenThatCannotBeSeenAreSkipped)
{
    struct Case
    {
        const char* name;
        // Runs on the finished pair just before the frame is recorded, and may change the parent
        // as well as the child.
        std::function<void(ProbeWidget&, ProbeWidget&)> setUp;
        bool drawn;
    };
    // The two opacity rows enclose the cutoff: a child at 0.003 is dropped and one at 0.004 is
    // drawn. The two outside rows use the same rect and differ in the parent's overflow alone.
    const Case cases[] = {
        {"plain", [](ProbeWidget&, ProbeWidget&) {}, true},
        {"invisible", [](ProbeWidget&, ProbeWidget& c) { c.setVisible(false); }, false},
        {"opacity 0.003", [](ProbeWidget&, ProbeWidget& c) { c.setOpacity(0.003f); }, false},
        {"opacity 0.004", [](ProbeWidget&, ProbeWidget& c) { c.setOpacity(0.004f); }, true},
        {"display none", [](ProbeWidget&, ProbeWidget& c) { c.setDisplay(DisplayNone); }, false},
        {"invalid rect", [](ProbeWidget&, ProbeWidget& c) { c.setRect(Rect()); }, false},
        {"outside, overflow hidden", [](ProbeWidget&, ProbeWidget& c) { c.setRect(Rect(500, 500, 10, 10)); }, false},
        {"outside, overflow visible",
            [](ProbeWidget& p, ProbeWidget& c) {
                // With overflow off, a child at (500, 500) is drawn although it lies outside both
                // the parent and the 400 x 400 visible rect.
                p.setOverflow(0);
                c.setRect(Rect(500, 500, 10, 10));
            },
            true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // A new pair for each row keeps the changes of one row out of the next.
        const auto [parent, child] = makePair(Rect(10, 10, 20, 20));
        row.setUp(*parent, *child);
        const std::vector<PoolFrameRect> frame = drawFrom(parent);
        // The parent has to appear in every row, which shows that a missing child was skipped by
        // itself and not along with the whole walk.
        EXPECT_EQ(rectsOfColor(frame, kParentColor).size(), 1u);
        EXPECT_EQ(rectsOfColor(frame, kChildColor).size(), row.drawn ? 1u : 0u);
    }
}

TEST_F(WidgetDrawTest, aClippingWidgetClipsItselfToTheVisibleRectAndItsChildrenToThePaddingRect)
{
    // The child spans x from -20 to 179 and so sticks out of the parent on both sides, but lies
    // partly inside it and is still drawn.
    const auto [parent, child] = makePair(Rect(-20, 5, 200, 20));
    parent->setClipping(true);
    // The order is top, right, bottom, left. From a parent of 0..99 on both axes this gives x from
    // 6 to 99 - 4 = 95 and y from 3 to 99 - 5 = 94.
    parent->setPadding(3, 4, 5, 6);
    const std::vector<PoolFrameRect> frame = drawFrom(parent, Rect(0, 0, 50, 400));
    ASSERT_EQ(frame.size(), 2u);
    EXPECT_EQ(frame[0].color, kParentColor);
    // The parent's own rectangle is cut by the visible rect alone. Its padding does not count
    // here, or its background would lose its edges.
    EXPECT_EQ(frame[0].clip, Rect(0, 0, 50, 400));
    EXPECT_EQ(frame[1].color, kChildColor);
    // (0..49) within the padding rect (6..95, 3..94).
    EXPECT_EQ(frame[1].clip, Rect(Point(6, 3), Point(49, 94)));

    // Without clipping nothing is clipped.
    parent->setClipping(false);
    // An invalid clip rect in the record means that the rectangle was drawn with no clip set.
    for (const PoolFrameRect& rect : drawFrom(parent))
        EXPECT_FALSE(rect.clip.isValid());
}

TEST_F(WidgetDrawTest, aChildIsDrawnAtTheLowerOfItsOpacityAndTheOneAboveIt)
{
    const auto [parent, child] = makePair(Rect(10, 10, 20, 20));
    const ProbePtr grandchild = make<ProbeWidget>("grandchild", child);
    grandchild->probeColor = Color(0, 0, 200);
    grandchild->setRect(Rect(12, 12, 5, 5));
    // The grandchild's 0.8 is above the 0.5 it inherits, so it is drawn at min(0.5, 0.8) = 0.5.
    // The opacities are not multiplied, which would give 0.4.
    child->setOpacity(0.5f);
    grandchild->setOpacity(0.8f);
    const std::vector<PoolFrameRect> frame = drawFrom(parent);
    ASSERT_EQ(frame.size(), 3u);
    EXPECT_FLOAT_EQ(frame[0].opacity, 1.0f);
    EXPECT_FLOAT_EQ(frame[1].opacity, 0.5f);
    EXPECT_FLOAT_EQ(frame[2].opacity, 0.5f);

    // Now the widget's own value is the lower one: min(0.5, 0.25) = 0.25, where a product would
    // give 0.125.
    grandchild->setOpacity(0.25f);
    EXPECT_FLOAT_EQ(drawFrom(parent)[2].opacity, 0.25f);
}

namespace {

// Leaves its own opacity on the pool after drawing, as a careless override would.
class OpacityLeavingWidget : public ProbeWidget
{
public:
    void drawSelf(DrawPoolType pool) override
    {
        ProbeWidget::drawSelf(pool);
        // The rectangle is already in the pool at the right opacity, so this affects what is drawn
        // next. Unless the walk sets the opacity again, the following sibling comes out at 0.3.
        g_drawPool.getCurrentPool()->setOpacity(0.3f);
    }
};

} // namespace

TEST_F(WidgetDrawTest, theNextSiblingIsDrawnAtTheParentsOpacityWhateverTheChildBeforeLeft)
{
    struct Case
    {
        const char* name;
        float parentOpacity;
        // Creates the first child under the given parent. The loop gives it its rect afterwards,
        // so the rows need not.
        std::function<UIWidgetPtr(const ProbePtr&)> makeFirst;
    };
    // In the first row the walk itself changes the opacity, in the others the override does. The
    // 0.6 row tells a return to the parent's opacity from a plain reset to 1.0, which would pass
    // the other two.
    const Case cases[] = {
        {"faded sibling", 1.0f,
            [this](const ProbePtr& parent) {
                const ProbePtr first = make<ProbeWidget>("first", parent);
                first->setOpacity(0.5f);
                return first;
            }},
        {"sibling that left its own opacity", 1.0f,
            [this](const ProbePtr& parent) { return make<OpacityLeavingWidget>("first", parent); }},
        {"sibling that left its own opacity, faded parent", 0.6f,
            [this](const ProbePtr& parent) { return make<OpacityLeavingWidget>("first", parent); }},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The frame starts one level above the parent, so the parent receives its opacity as a
        // child in the walk.
        const ProbePtr root = make<ProbeWidget>("root");
        root->setRect(Rect(0, 0, 100, 100));
        const ProbePtr parent = make<ProbeWidget>("parent", root);
        parent->setRect(Rect(0, 0, 100, 100));
        parent->setOpacity(row.parentOpacity);
        const UIWidgetPtr first = row.makeFirst(parent);
        first->setRect(Rect(10, 10, 10, 10));
        // Created after the first child, so it is drawn after it and is the last rectangle of the
        // frame. The check on frame.back() depends on this order.
        const ProbePtr next = make<ProbeWidget>("next", parent);
        next->probeColor = kChildColor;
        next->setRect(Rect(30, 30, 10, 10));

        const std::vector<PoolFrameRect> frame = drawFrom(root);
        ASSERT_EQ(rectsOfColor(frame, kChildColor).size(), 1u);
        EXPECT_FLOAT_EQ(frame.back().opacity, row.parentOpacity);
    }
}

TEST_F(WidgetDrawTest, aRotatedWidgetTurnsAboutItsIntegerCentreAndItsSiblingsDoNot)
{
    // Odd sizes give a centre on whole coordinates: x runs from 10 to 20 and y from 20 to 50, so
    // the centre is (15, 35).
    const auto [parent, child] = makePair(Rect(10, 20, 11, 31));
    // Drawn after the rotated child, so its transform shows whether the rotation was taken back
    // off the pool.
    const ProbePtr sibling = make<ProbeWidget>("sibling", parent);
    sibling->probeColor = Color(0, 200, 0);
    sibling->setRect(Rect(50, 50, 10, 10));
    child->setRotation(90.0f);

    const std::vector<PoolFrameRect> frame = drawFrom(parent);
    ASSERT_EQ(frame.size(), 3u);
    // Index 1 is the rotated child, between the parent and the sibling. The reference points into
    // frame, which has to stay alive while apply is used.
    const Matrix3& m = frame[1].transform;
    // Points are row vectors: the centre (15, 35) stays where it is and a
    // point 10 to its right turns a quarter to below or above it.
    const auto apply = [&m](float x, float y) { return std::pair{x * m[0] + y * m[3] + m[6], x * m[1] + y * m[4] + m[7]}; };
    const auto [cx, cy] = apply(15, 35);
    EXPECT_NEAR(cx, 15, 1e-3);
    EXPECT_NEAR(cy, 35, 1e-3);
    const auto [rx, ry] = apply(25, 35);
    EXPECT_NEAR(rx, 15, 1e-3);
    // The absolute value accepts (15, 45) as well as (15, 25), so the direction of the turn is
    // left open. The tolerance is needed because a quarter turn in floats is not exact.
    EXPECT_NEAR(std::abs(ry - 35), 10, 1e-3);
    EXPECT_EQ(frame[0].transform, Matrix3());
    EXPECT_EQ(frame[2].transform, Matrix3());
}

TEST_F(WidgetDrawTest, debugBoxesOutlineEachDrawnChildYellowWhenFocused)
{
    const auto [parent, child] = makePair(Rect(10, 10, 20, 20));
    const ProbePtr other = make<ProbeWidget>("other", parent);
    // This child stays white, so the green rectangles counted below can only come from its debug
    // box.
    other->setRect(Rect(40, 40, 10, 10));
    const ProbePtr hidden = make<ProbeWidget>("hidden", parent);
    hidden->setRect(Rect(60, 60, 10, 10));
    // The hidden child would bring a second green box, making eight green sides instead of four.
    hidden->setVisible(false);
    parent->focusChild(child, Fw::ActiveFocusReason);

    // With the switch off there must be no green at all, which also shows that the probes do not
    // draw that colour themselves.
    EXPECT_TRUE(rectsOfColor(drawFrom(parent), Color(0, 255, 0)).empty());
    g_ui.setDebugBoxesDrawing(true);
    const std::vector<PoolFrameRect> frame = drawFrom(parent);
    // Each box is its four sides, one pixel wide.
    const std::vector<Rect> yellow = rectsOfColor(frame, Color(255, 255, 0));
    const std::vector<Rect> green = rectsOfColor(frame, Color(0, 255, 0));
    ASSERT_EQ(yellow.size(), 4u);
    // Four sides are one box, the one of the unfocused child. The parent the walk starts from
    // therefore gets no green box.
    ASSERT_EQ(green.size(), 4u);
    // The top side of the 20 x 20 child is 19 long, leaving the last pixel of the row to another
    // side.
    EXPECT_EQ(yellow[0], Rect(10, 10, 19, 1));
    // The last side is the left one. It starts one pixel below the top, at 41, and is 10 - 1 = 9
    // long, so the top left corner is not painted twice.
    EXPECT_EQ(green[3], Rect(40, 41, 1, 9));
}

TEST_F(WidgetDrawTest, widgetsDrawOnlyIntoTheInterfacePool)
{
    // The base widget's drawing of itself is a no-op on other pools.
    const UIWidgetPtr plain = make("plain");
    plain->setRect(Rect(0, 0, 10, 10));
    // The pool is named twice, once for the drawing and once for the recording. Both must be the
    // same, or the frame would be empty whatever was drawn.
    EXPECT_TRUE(recordPoolFrame([&] { plain->drawSelf(DrawPoolType::Map); }, DrawPoolType::Map).empty());
}

namespace {

// A widget whose icon the test gives at once, without a texture file.
class IconWidget : public UIWidget
{
public:
    using UIWidget::setIconTexture;
};

} // namespace

TEST_F(WidgetDrawTest, theIconIsPlacedByItsRectOrItsAlignmentAndMovedByItsOffset)
{
    // A 100 x 50 widget at (0, 0) and a 21 x 11 clip: w = 20, h = 10.
    struct Case
    {
        int align;
        // The position before the offset, which the check adds for every row.
        Point topLeft;
    };
    // With the widget ending at x = 99 and y = 49, the far edges give 99 - 20 = 79 and 49 - 10 =
    // 39. The centres are 79 / 2 = 39 and 39 / 2 = 19, rounded down. Alignment 0 lands on the
    // centre just as 48 does.
    const Case cases[] = {
        {0, {39, 19}}, {48, {39, 19}}, {5, {0, 0}}, {6, {79, 0}}, {9, {0, 39}}, {10, {79, 39}}, {20, {39, 0}}, {24, {39, 39}},
        {33, {0, 19}}, {34, {79, 19}},
        // Not in the table: by its bits, centred on an axis without one.
        {1, {0, 19}}, {8, {39, 39}},
    };
    // Larger than the 21 x 11 clip, so the size of the drawn icon shows that it comes from the
    // clip and not from the texture.
    const TexturePtr texture = std::make_shared<Texture>(Size(64, 64));
    for (const Case& row : cases) {
        SCOPED_TRACE(row.align);
        const auto widget = make<IconWidget>("icon");
        widget->setRect(Rect(0, 0, 100, 50));
        widget->setIconClip(Rect(0, 0, 21, 11));
        widget->setIconTexture(texture);
        widget->setIconAlign(static_cast<Fw::AlignmentFlag>(row.align));
        widget->setIconOffset({3, 4});
        const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
        ASSERT_EQ(frame.size(), 1u);
        // The offset is added last and is not held inside the widget: alignment 10 gives (79, 39)
        // + (3, 4) = (82, 43), and the icon then ends at x = 102, beyond the right edge at 99.
        EXPECT_EQ(frame[0].rect, Rect(row.topLeft + Point(3, 4), Size(21, 11)));
        EXPECT_EQ(frame[0].texture, texture.get());
    }
    // An icon rect ignores the alignment.
    const auto widget = make<IconWidget>("icon");
    widget->setRect(Rect(10, 10, 100, 50));
    widget->setIconTexture(texture);
    widget->setIconRect(Rect(5, 5, 8, 8));
    widget->setIconAlign(Fw::AlignBottomRight);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    ASSERT_EQ(frame.size(), 1u);
    // The icon rect is relative to the widget: (10, 10) + (5, 5) = (15, 15), with its own 8 x 8
    // size kept.
    EXPECT_EQ(frame[0].rect, Rect(15, 15, 8, 8));
    // No clip was set on this widget, so setting the texture made the clip cover the whole of it.
    EXPECT_EQ(widget->getIconClip(), Rect(0, 0, 64, 64));
}

TEST_F(WidgetDrawTest, theBackgroundFillsTheWidgetOrItsOffsetRect)
{
    struct Case
    {
        const char* name;
        Point offset;
        // A size of (-1, -1) stands for the widget's own size.
        Size size;
        Color color;
        std::vector<Rect> expected;
    };
    // An offset without a size moves the background without shrinking it: the 40 x 30 rect moves
    // from (10, 10) to (20, 15) and so reaches past the widget's right and bottom edges. A colour
    // with alpha 0 adds no rectangle.
    const Case cases[] = {
        {"whole widget", {0, 0}, {-1, -1}, Color(255, 0, 0, 128), {Rect(10, 10, 40, 30)}},
        {"offset only", {10, 5}, {-1, -1}, Color(255, 0, 0), {Rect(20, 15, 40, 30)}},
        {"offset and size", {10, 5}, {20, 10}, Color(255, 0, 0), {Rect(20, 15, 20, 10)}},
        {"transparent", {0, 0}, {-1, -1}, Color(255, 0, 0, 0), {}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = make("w");
        widget->setRect(Rect(10, 10, 40, 30));
        widget->setBackgroundColor(row.color);
        widget->setBackgroundRect(Rect(row.offset, row.size));
        const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
        EXPECT_EQ(rectsOfColor(frame, row.color), row.expected);
    }
}

TEST_F(WidgetDrawTest, theBorderPaintsItsFourSidesInOrderAtItsDrawOrder)
{
    const UIWidgetPtr widget = make("w");
    widget->setRect(Rect(0, 0, 10, 10));
    widget->setBorderWidth(2);
    // Has to follow setBorderWidth, which sets the four sides together and would overwrite the
    // zero.
    widget->setBorderWidthRight(0);
    widget->setBorderColorTop(Color(1, 0, 0));
    widget->setBorderColorBottom(Color(2, 0, 0));
    widget->setBorderColorLeft(Color(3, 0, 0));
    widget->setBackgroundColor(Color(9, 9, 9));
    widget->setBorderDrawOrder(0);
    widget->setBackgroundDrawOrder(3);
    const std::vector<PoolFrameRect> frame = recordPoolFrame([&] { widget->drawSelf(DrawPoolType::ForegroundUI); });
    // Three border sides and the background. The right side has width 0 and leaves no rectangle.
    ASSERT_EQ(frame.size(), 4u);
    // The border's draw order comes before the background's.
    EXPECT_EQ(frame[0].rect, Rect(0, 0, 10, 2));
    // The bottom side starts at 10 - 2 = 8. The left side below runs over the full height of 10
    // and so overlaps the corners of the top and bottom sides.
    EXPECT_EQ(frame[1].rect, Rect(0, 8, 10, 2));
    EXPECT_EQ(frame[2].rect, Rect(0, 0, 2, 10));
    EXPECT_EQ(frame[3].color, Color(9, 9, 9));
}
