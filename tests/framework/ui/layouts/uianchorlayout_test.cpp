// The anchor solver: hooked points, moving and stretching, skipped and
// replaced anchors, cycles, the long chain, and the flow rules of HTML
// widgets.

#include <support/widgetfixture.h>

#include <framework/ui/layouts/uianchorlayout.h>

#include <support/logcapture.h>
#include <support/testhtmlnode.h>

namespace {

// Counts the layout updates of its children.
class CountingWidget : public UIWidget
{
public:
    // Compared before and after a call to tell whether that call made the layout update; the
    // absolute count has no meaning of its own.
    int layoutUpdates = 0;

protected:
    // Only counts: the base class's handler is not called from here.
    void onLayoutUpdate() override { ++layoutUpdates; }
};

// Hooks 5 pixels past the edge it names.
class OffsetAnchor : public UIAnchor
{
public:
    using UIAnchor::UIAnchor;
    // Takes the point the stock anchor would give and shifts it, so a left edge at 0 is reported
    // as 5. The solver can only arrive at that number by asking the anchor through this virtual
    // method.
    int getHookedPoint(const UIWidget& hookedWidget, const UIWidget& parentWidget) const override
    {
        return UIAnchor::getHookedPoint(hookedWidget, parentWidget) + 5;
    }
};

} // namespace

// Holds the helpers shared by the solver tests. Rects here are x, y, width, height with inclusive
// far edges, so a widget at x 0 with width 10 has its right edge at 9. Most expected values below
// depend on that.
class AnchorLayoutTest : public WidgetTest
{
protected:
    // Makes a root widget with the id "parent", which is also the name the cycle message is
    // expected to print. Anchors that target "parent" mean the widget's own parent, whatever its
    // id is.
    UIWidgetPtr makeParent(const Rect& rect)
    {
        const UIWidgetPtr parent = make("parent");
        parent->setRect(rect);
        return parent;
    }

    // Lets queued layout work finish before positions are checked. The second poll gives a turn to
    // anything still waiting after the first.
    static void pass()
    {
        g_dispatcher.poll();
        g_dispatcher.poll();
    }
};

TEST_F(AnchorLayoutTest, fillTakesTheParentsPaddingRectLessTheMarginsAndTheScrollOffset)
{
    struct Case
    {
        Point virtualOffset;
        Rect expected;
    };
    // Without scrolling, x is 10 + 3 + 5 = 18 and the width is 200 - 2 * (3 + 5) = 184. The scroll
    // offset is subtracted from the position and leaves the size alone: 18 - 4 = 14 and 28 + 6 =
    // 34.
    for (const Case& row : {Case{{0, 0}, Rect(18, 28, 184, 84)}, Case{{4, -6}, Rect(14, 34, 184, 84)}}) {
        SCOPED_TRACE(row.virtualOffset.x);
        const UIWidgetPtr parent = makeParent(Rect(10, 20, 200, 100));
        parent->setPadding(3);
        parent->setVirtualOffset(row.virtualOffset);
        const UIWidgetPtr child = make("child", parent);
        child->setMargin(5);
        child->fill("parent");
        EXPECT_EQ(child->getRect(), row.expected);
    }
}

TEST_F(AnchorLayoutTest, theFirstAnchorOfAnAxisMovesAndTheSecondStretches)
{
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 101, 101));
    const UIWidgetPtr child = make("child", parent);
    child->setRect(Rect(0, 0, 11, 20));
    child->centerIn("parent");
    // The parent's centre is 50 on both axes. The odd width fits evenly as 45..55; the even height
    // 20 cannot, and ends up as 41..60.
    EXPECT_EQ(child->getRect(), Rect(45, 41, 11, 20));

    const UIWidgetPtr stretched = make("stretched", parent);
    stretched->setRect(Rect(0, 0, 10, 10));
    stretched->addAnchor(Fw::AnchorRight, "parent", Fw::AnchorHorizontalCenter);
    // The only horizontal anchor puts the right edge on the parent's centre, 50, and keeps the
    // width: 50 - 10 + 1 = 41.
    EXPECT_EQ(stretched->getRect(), Rect(41, 0, 10, 10));
    stretched->addAnchor(Fw::AnchorLeft, "child", Fw::AnchorLeft);
    // With the right edge already held at 50, the left anchor moves just the left edge to 45, so
    // the width shrinks from 10 to 6. The vertical axis has no anchor and stays at 0..9.
    EXPECT_EQ(stretched->getRect(), Rect(Point(45, 0), Point(50, 9)));
}

TEST_F(AnchorLayoutTest, prevAnchorsStackSiblingsAndTheFirstChildsIsSkipped)
{
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
    std::vector<UIWidgetPtr> rows;
    for (int i = 0; i < 3; ++i) {
        const UIWidgetPtr row = make("row" + std::to_string(i), parent);
        row->setRect(Rect(0, 50, 20, 10));
        row->setMarginTop(2);
        // The first row has no previous sibling, so this anchor has no target there and the row
        // keeps its y of 50; its top margin is not applied either.
        row->addAnchor(Fw::AnchorTop, "prev", Fw::AnchorBottom);
        row->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
        rows.push_back(row);
    }
    pass();
    EXPECT_EQ(rows[0]->getRect(), Rect(0, 50, 20, 10));
    // The row above ends at 59, and the top margin of 2 is added to that edge: 61. The next row
    // follows in the same way from 70 to 72.
    EXPECT_EQ(rows[1]->getRect(), Rect(0, 61, 20, 10));
    EXPECT_EQ(rows[2]->getRect(), Rect(0, 72, 20, 10));
}

// Widgets hooked to siblings after them are placed after those, within the
// same pass: a pass that moves the parent moves the whole chain at once.
TEST_F(AnchorLayoutTest, widgetsHookedToLaterSiblingsFollowThemInOnePass)
{
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
    std::vector<UIWidgetPtr> rows;
    for (int i = 0; i < 3; ++i) {
        const UIWidgetPtr row = make("row" + std::to_string(i), parent);
        row->setRect(Rect(0, 0, 20, 10));
        rows.push_back(row);
    }
    // The hooks run against child order: row 0 depends on row 1, which depends on row 2. Solving
    // strictly in child order would place rows 0 and 1 from stale positions.
    rows[0]->addAnchor(Fw::AnchorBottom, "next", Fw::AnchorTop);
    rows[1]->addAnchor(Fw::AnchorBottom, "row2", Fw::AnchorTop);
    rows[2]->addAnchor(Fw::AnchorBottom, "parent", Fw::AnchorBottom);
    pass();
    // The parent's bottom edge is 99, so a 10 high row starts at 90. The row before it has its
    // bottom on 90 and starts at 81, and the first one starts at 72.
    EXPECT_EQ(rows[2]->getY(), 90);
    EXPECT_EQ(rows[1]->getY(), 81);
    EXPECT_EQ(rows[0]->getY(), 72);

    // Moves the parent's inner bottom edge from 99 to 94. The positions are read without polling
    // again, so all three rows must already have shifted by 5.
    parent->setPaddingBottom(5);
    EXPECT_EQ(rows[2]->getY(), 85);
    EXPECT_EQ(rows[1]->getY(), 76);
    EXPECT_EQ(rows[0]->getY(), 67);
}

// The solver keeps what it knows of the anchors between passes: each change
// made after a pass must reach the next one.
TEST_F(AnchorLayoutTest, aPassSeesTheTreeAndAnchorsAsTheyAreNow)
{
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
    const UIWidgetPtr a = make("a", parent);
    const UIWidgetPtr b = make("b", parent);
    const UIWidgetPtr follower = make("follower", parent);
    a->setRect(Rect(10, 0, 10, 10));
    b->setRect(Rect(40, 0, 10, 10));
    follower->setRect(Rect(0, 0, 10, 10));
    follower->addAnchor(Fw::AnchorLeft, "a", Fw::AnchorRight);
    // At this point the previous sibling is b, while the left anchor names a. The two axes thus
    // follow different widgets, and each later change can be seen on its own: x is a's right edge,
    // 19, and y is b's bottom edge, 9.
    follower->addAnchor(Fw::AnchorTop, "prev", Fw::AnchorBottom);
    pass();
    EXPECT_EQ(follower->getPosition(), Point(19, 9));

    // Ids swapped: the anchor follows the name.
    a->setId("b2");
    // The id was freed on the line before, so the two siblings never share it. The left anchor now
    // resolves to the widget at 40..49.
    b->setId("a");
    parent->getLayout()->update();
    EXPECT_EQ(follower->getX(), 49);

    // Reordered: "prev" is the new previous sibling.
    a->setRect(Rect(10, 30, 10, 10));
    // Puts the follower directly after the first widget, which now ends at y 39. Had the old
    // sibling been remembered, y would have stayed 9.
    parent->moveChildToIndex(follower, 2);
    parent->getLayout()->update();
    EXPECT_EQ(follower->getY(), 39);

    // An anchor of another class, added to the group, is asked for its point.
    const auto layout = std::static_pointer_cast<UIAnchorLayout>(parent->getLayout());
    // Works on the group directly instead of through the widget, so the layout is updated by hand
    // afterwards. Clearing first drops the named and "prev" anchors, leaving the custom one alone
    // to decide x.
    layout->getAnchorGroup(follower)->clearAnchors();
    layout->getAnchorGroup(follower)->addAnchor(std::make_shared<OffsetAnchor>(Fw::AnchorLeft, "parent", Fw::AnchorLeft));
    layout->update();
    EXPECT_EQ(follower->getX(), 5);
}

TEST_F(AnchorLayoutTest, anAnchorOnAnEdgeIsReplacedOnlyByADifferentTarget)
{
    const auto parent = make<CountingWidget>("parent");
    parent->setRect(Rect(0, 0, 100, 100));
    const UIWidgetPtr child = make("child", parent);
    child->setRect(Rect(0, 0, 10, 10));
    child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    // The baseline is taken after the first anchor is in place, so only the effect of the
    // following calls is measured.
    const int updates = parent->layoutUpdates;

    // The edge, target and hooked edge all match the existing anchor, so nothing is replaced and
    // no update follows.
    child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    EXPECT_EQ(parent->layoutUpdates, updates);
    child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorHorizontalCenter);
    EXPECT_EQ(parent->layoutUpdates, updates + 1);
    // The centre of 0..99 is 49 in whole pixels. The list of anchors still holds a single left
    // entry, which shows a replacement and not a second anchor.
    EXPECT_EQ(child->getX(), 49);
    EXPECT_EQ(child->getAnchors(), (std::vector<Fw::AnchorEdge>{Fw::AnchorLeft}));
    EXPECT_EQ(child->getAnchorType(Fw::AnchorLeft), Fw::AnchorHorizontalCenter);
    EXPECT_EQ(child->getAnchorType(Fw::AnchorTop), Fw::AnchorNone);

    // Removing leaves an anchor to nothing, which the solver skips.
    child->removeAnchor(Fw::AnchorLeft);
    child->setRect(Rect(3, 0, 10, 10));
    parent->getLayout()->update();
    EXPECT_EQ(child->getX(), 3);
    // The edge stays listed after removal; it is the type that tells a removed anchor from a live
    // one. Code that tests only for presence in this list would take the edge as anchored.
    EXPECT_EQ(child->getAnchors(), (std::vector<Fw::AnchorEdge>{Fw::AnchorLeft}));
    EXPECT_EQ(child->getAnchorType(Fw::AnchorLeft), Fw::AnchorNone);
}

TEST_F(AnchorLayoutTest, unknownTargetsAreSkippedSilentlyAndANonAnchorParentRefuses)
{
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
    const UIWidgetPtr child = make("child", parent);
    child->setRect(Rect(7, 7, 10, 10));
    const LogCapture log;
    child->addAnchor(Fw::AnchorLeft, "nobody", Fw::AnchorLeft);
    // The child is the last one, so "next" has no target, just as the unknown id has none. Both
    // axes keep their position and nothing is logged.
    child->addAnchor(Fw::AnchorTop, "next", Fw::AnchorTop);
    EXPECT_EQ(child->getRect(), Rect(7, 7, 10, 10));
    EXPECT_TRUE(log.lines().empty()) << log.text();

    // Has no parent at all, hence no anchor layout to hold its anchors. Unlike a missing target,
    // this is reported as an error that names the widget.
    const UIWidgetPtr orphan = make("orphan");
    orphan->fill("parent");
    EXPECT_TRUE(log.saw("ERROR: cannot add anchors to widget 'orphan': the parent doesn't use anchors layout"));
}

TEST_F(AnchorLayoutTest, cyclesAreLoggedOncePerPassAndTheWidgetsStillPlaced)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> anchors; // widget, left hooked to
    };
    const Case cases[] = {
        {"two widgets", {{"a", "b"}, {"b", "a"}}},
        {"three widgets", {{"a", "b"}, {"b", "c"}, {"c", "a"}}},
        {"a cycle that misses its start", {{"a", "b"}, {"b", "c"}, {"c", "b"}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
        for (const auto& [id, target] : row.anchors) {
            if (!parent->getChildById(id))
                make(id, parent)->setRect(Rect(0, 0, 10, 10));
        }
        // Adding an anchor can trigger an update, which might log the cycle while it is being
        // built. Holding updates back, and starting the capture after they are enabled, leaves one
        // explicit pass to be counted.
        parent->getLayout()->disableUpdates();
        for (const auto& [id, target] : row.anchors)
            parent->getChildById(id)->addAnchor(Fw::AnchorLeft, target, Fw::AnchorRight);
        parent->getLayout()->enableUpdates();

        const LogCapture log;
        parent->getLayout()->update();
        EXPECT_EQ(widgettest::occurrences(log.text(), "is recursively anchored to itself, please fix this"), 1u) << log.text();
        EXPECT_TRUE(log.saw("of parent widget 'parent'"));
    }
}

TEST_F(AnchorLayoutTest, aChainOfAHundredThousandPrevAnchorsIsSolvedWithoutDeepening)
{
    constexpr int kCount = 100'000;
    const UIWidgetPtr parent = makeParent(Rect(0, 0, 10, 10));
    // The layout is set before any child exists, so that updates can be switched off for the whole
    // build. Otherwise every added anchor could ask for another pass over an ever longer chain.
    parent->setLayout(UIAnchorLayout::create(parent));
    parent->getLayout()->disableUpdates();
    UIWidgetPtr last;
    for (int i = 0; i < kCount; ++i) {
        last = make({}, parent);
        // A width of 2 makes each widget start one pixel after the one before: the first covers
        // 0..1, the second 1..2. The last of 100,000 therefore starts at 99,999. A solver that
        // recursed once per link would risk running out of stack here.
        last->setRect(Rect(0, 0, 2, 1));
        last->addAnchor(Fw::AnchorLeft, "prev", Fw::AnchorRight);
    }
    parent->getLayout()->enableUpdates();
    parent->getLayout()->update();
    // Each widget starts where the one before it ends.
    EXPECT_EQ(last->getX(), kCount - 1);
    parent->destroyChildren();
}

TEST_F(AnchorLayoutTest, htmlWidgetsLandOnePixelLowerBelowTheirPreviousSibling)
{
    struct Case
    {
        bool html;
        Fw::AnchorEdge hookedEdge;
        // The first widget covers y 10..19. The extra pixel appears only when an HTML widget's top
        // is hooked to the other's bottom, giving 20; hooking top to top stays at 10.
        int expectedTop;
    };
    const Case cases[] = {
        {false, Fw::AnchorBottom, 19},
        {true, Fw::AnchorBottom, 20},
        {true, Fw::AnchorTop, 10},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.html ? "html" : "plain") + (row.hookedEdge == Fw::AnchorTop ? " top" : " bottom"));
        const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
        parent->setDisplay(DisplayBlock);
        const UIWidgetPtr first = make("first", parent);
        first->setRect(Rect(0, 10, 50, 10));
        const UIWidgetPtr second = make("second", parent);
        second->setRect(Rect(0, 0, 50, 10));
        // Both variants get the same block display, so the HTML node is the only difference
        // between them.
        for (const UIWidgetPtr& widget : {first, second}) {
            widget->setDisplay(DisplayBlock);
            if (row.html)
                widget->setHtmlNode(makeTestHtmlNode());
        }
        second->addAnchor(Fw::AnchorTop, "first", row.hookedEdge);
        EXPECT_EQ(second->getY(), row.expectedTop);
    }
}

TEST_F(AnchorLayoutTest, htmlBlocksCollapseTheirAdjoiningMargins)
{
    struct Case
    {
        int bottomOfFirst;
        int topOfSecond;
        // Margins do not add up. Two positive ones collapse to the larger, so 10 and 4 give 20 +
        // 10 = 30 in either order; a negative one is added to the positive, so -3 and 10 give 20 +
        // 7 = 27.
        int expectedTop;
    };
    // The first block ends at 19; the edges differ, so one more pixel.
    for (const Case& row : {Case{10, 4, 30}, Case{4, 10, 30}, Case{-3, 10, 27}, Case{0, 0, 20}}) {
        SCOPED_TRACE(std::to_string(row.bottomOfFirst) + " " + std::to_string(row.topOfSecond));
        const UIWidgetPtr parent = makeParent(Rect(0, 0, 100, 100));
        const UIWidgetPtr first = make("first", parent);
        first->setRect(Rect(0, 10, 50, 10));
        first->setMarginBottom(row.bottomOfFirst);
        const UIWidgetPtr second = make("second", parent);
        second->setRect(Rect(0, 0, 50, 10));
        second->setMarginTop(row.topOfSecond);
        for (const UIWidgetPtr& widget : {first, second}) {
            widget->setDisplay(DisplayBlock);
            widget->setHtmlNode(makeTestHtmlNode());
        }
        second->addAnchor(Fw::AnchorTop, "first", Fw::AnchorBottom);
        EXPECT_EQ(second->getY(), row.expectedTop);
    }
}

TEST_F(AnchorLayoutTest, autoMarginsCentreABlockInItsParentsContentBox)
{
    struct Case
    {
        bool leftAuto;
        bool rightAuto;
        // Two auto margins share the free 60 pixels, 30 each, giving 10 + 30 = 40. A left auto
        // margin alone takes all of it: 70. With only the right one auto, the fixed left margin of
        // 5 counts: 15.
        int expectedX;
    };
    // Content box 10..109 (width 100), block width 40: 60 free pixels.
    for (const Case& row : {Case{true, true, 40}, Case{true, false, 70}, Case{false, true, 15}}) {
        SCOPED_TRACE(std::to_string(row.leftAuto) + std::to_string(row.rightAuto));
        const UIWidgetPtr parent = makeParent(Rect(0, 0, 120, 50));
        parent->setPadding(0, 10, 0, 10);
        parent->setDisplay(DisplayBlock);
        const UIWidgetPtr block = make("block", parent);
        block->setHtmlNode(makeTestHtmlNode());
        block->setDisplay(DisplayBlock);
        block->setRect(Rect(0, 0, 40, 10));
        // A fixed value that the left auto margin must override: if it were still added, the first
        // two cases would be off by 5.
        block->setMarginLeft(5);
        block->setMarginRight(0);
        if (row.leftAuto)
            block->setMarginLeftAuto();
        if (row.rightAuto)
            block->setMarginRightAuto();
        block->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
        EXPECT_EQ(block->getX(), row.expectedX);
    }
}

TEST_F(AnchorLayoutTest, anAbsoluteWidgetWithAnOffsetIsPlacedInItsContainingBlock)
{
    const UIWidgetPtr outer = makeParent(Rect(100, 100, 300, 300));
    outer->setPositionType(2);
    // The direct parent is given no position type, so it is not the containing block. Measuring
    // from it would give 157 instead of 107.
    const UIWidgetPtr inner = make("inner", outer);
    inner->setRect(Rect(150, 150, 100, 100));
    const UIWidgetPtr absolute = make("absolute", inner);
    absolute->setHtmlNode(makeTestHtmlNode());
    absolute->setDisplay(DisplayBlock);
    absolute->setPositionType(1);
    absolute->setRect(Rect(0, 0, 10, 10));
    // Set together with the equal margin below. Counting both would place the widget at 114.
    absolute->setCssOffset(Fw::AnchorLeft, CssLength::Pixels, 7);
    // The box layout holds the resolved offset in the margin; the offset
    // itself is not added again.
    absolute->setMarginLeft(7);
    absolute->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
    // From the containing block's left edge (100) plus the offset.
    EXPECT_EQ(absolute->getX(), 107);
}

TEST_F(WidgetLuaTest, scriptsAnchorWidgetsAndSeeTheirCycleReported)
{
    const LogCapture log;
    // The parent and child are globals, so the later snippets can still reach them; the loop's
    // widgets are locals, found again by id. The three anchors close a loop from a through b and c
    // back to a.
    run(R"(
        parent = UIWidget.create()
        parent:setRect({ x = 10, y = 20, width = 200, height = 100 })
        parent:setPadding(3)
        child = UIWidget.create()
        parent:addChild(child)
        child:setMargin(5)
        child:fill('parent')
        local ids = { 'a', 'b', 'c' }
        for i, id in ipairs(ids) do
            local w = UIWidget.create()
            w:setId(id)
            parent:addChild(w)
        end
        parent:getChildById('a'):addAnchor(3, 'b', 4)
        parent:getChildById('b'):addAnchor(3, 'c', 4)
        parent:getChildById('c'):addAnchor(3, 'a', 4)
    )");
    g_dispatcher.poll();
    // The same geometry as the unscrolled fill test, so the script bindings must lead to the same
    // result. The cycle among the siblings does not disturb this child.
    EXPECT_EQ(text("recttostring(child:getRect())"), "18 28 184 84");
    EXPECT_TRUE(log.saw("is recursively anchored to itself, please fix this"));
    EXPECT_EQ(text("parent:getLayout():isUIAnchorLayout()"), "true");
    run("parent:destroy()");
}
