// Placing and sizing: the size limits, one geometry event per dispatcher
// pass, the deferred move and the temporary suspension of layout updates.

#include <support/widgetfixture.h>

#include <framework/ui/layouts/uilayout.h>

#include <limits>

// Width and height are limited separately: first raised to the minimum, then cut to the maximum.
// The top left corner stays where it was requested.
TEST_F(WidgetTest, setRectKeepsTheSizeWithinTheLimitsAndTheMaximumWins)
{
    constexpr int kMax = std::numeric_limits<int>::max();
    struct Case
    {
        const char* name;
        // A component of -1 means no limit on that axis, for the minimum and the maximum alike.
        Size minSize;
        Size maxSize;
        Rect requested;
        Rect expected;
    };
    // A width of 10 with minimum 100 and maximum 80 becomes 100 and then 80. In the far corner row
    // a width of 10 would end at kMax + 6, so the right edge stops at kMax while the height grows
    // to 10. The huge extent is 2 * kMax + 1 wide; it is cut to kMax, which puts the right edge at
    // -kMax + kMax - 1 = -1.
    const Case cases[] = {
        {"no limits", {-1, -1}, {-1, -1}, Rect(5, 5, 10, 10), Rect(5, 5, 10, 10)},
        {"minimum width", {50, -1}, {-1, -1}, Rect(5, 5, 10, 10), Rect(5, 5, 50, 10)},
        {"maximum over minimum", {100, -1}, {80, -1}, Rect(0, 0, 10, 10), Rect(0, 0, 80, 10)},
        {"maximum height", {-1, -1}, {-1, 20}, Rect(0, 0, 10, 30), Rect(0, 0, 10, 20)},
        {"negative minimum is zero", {-5, -1}, {-1, -1}, Rect(0, 0, 10, 10), Rect(0, 0, 10, 10)},
        {"an inverted rect grows to the minimum", {4, 4}, {-1, -1}, Rect(Point(10, 10), Point(0, 0)), Rect(10, 10, 4, 4)},
        // Extreme coordinates from a script are sized in 64 bits.
        {"far corner clamped", {10, 10}, {-1, -1}, Rect(Point(kMax - 3, 0), Point(kMax, 3)), Rect(Point(kMax - 3, 0), Point(kMax, 9))},
        {"huge extent clamped", {0, 0}, {-1, -1}, Rect(Point(-kMax, 0), Point(kMax, 0)), Rect(Point(-kMax, 0), Point(-1, 0))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = make();
        widget->setMinSize(row.minSize);
        widget->setMaxSize(row.maxSize);
        // Both limits are in place before the rect is requested, so this one call has to apply
        // them together.
        widget->setRect(row.requested);
        EXPECT_EQ(widget->getRect(), row.expected);
    }
}

TEST_F(WidgetTest, theLimitSettersApplyToTheCurrentRect)
{
    const UIWidgetPtr widget = make();
    widget->setRect(Rect(0, 0, 30, 30));
    // Neither limit is followed by a setRect: the setters themselves change 30 x 30 to 20 wide and
    // then to 40 high.
    widget->setMaxWidth(20);
    widget->setMinHeight(40);
    EXPECT_EQ(widget->getSize(), Size(20, 40));
    // Setting one axis leaves the other at -1, still without a limit.
    EXPECT_EQ(widget->getMaxSize(), Size(20, -1));
    EXPECT_EQ(widget->getMinSize(), Size(-1, 40));
}

TEST_F(WidgetTest, anUnchangedRectReportsNothing)
{
    const UIWidgetPtr widget = make();
    EXPECT_TRUE(widget->setRect(Rect(1, 2, 3, 4)));
    // Delivers the event of the first change, so nothing is pending when the same rect is set
    // again and the result depends on the comparison alone.
    g_dispatcher.poll();
    EXPECT_FALSE(widget->setRect(Rect(1, 2, 3, 4)));
}

TEST_F(WidgetLuaTest, rectChangesRaiseOneSetOfEventsPerPassFromTheFirstOldRect)
{
    // The handlers differ in argument order: onResize gets the old rect first, the other three get
    // the new value first.
    run(R"(
        w = UIWidget.create()
        w:setRect({ x = 0, y = 0, width = 10, height = 10 })
        events = {}
        w.onResize = function(self, old, new) events[#events + 1] = 'resize ' .. old.width .. '>' .. new.width end
        w.onWidthChange = function(self, new, old) events[#events + 1] = 'width ' .. new .. ' ' .. old end
        w.onHeightChange = function(self, new, old) events[#events + 1] = 'height ' .. new .. ' ' .. old end
        w.onGeometryChange = function(self, new, old) events[#events + 1] = 'geometry ' .. new.x .. ' ' .. old.x end
    )");
    // The first setRect still has its event waiting, and the handlers are already attached. This
    // pass lets it out, and the next script empties the list.
    g_dispatcher.poll();
    run("events = {} w:setRect({ x = 5, y = 0, width = 20, height = 10 }) w:setRect({ x = 7, y = 0, width = 30, height = 10 })");
    g_dispatcher.poll();
    // Two changes, 10 to 20 and 20 to 30, arrive as one step from 10 to 30, and x goes from 0
    // straight to 7. The height stayed at 10, so it has no entry.
    EXPECT_EQ(text("table.concat(events, ', ')"), "width 30 10, resize 10>30, geometry 7 0");

    // The second call returns to the rect last reported. Old and new are equal by the time the
    // pass runs, so no handler is called.
    run("events = {} w:setRect({ x = 9, y = 9, width = 1, height = 1 }) w:setRect({ x = 7, y = 0, width = 30, height = 10 })");
    g_dispatcher.poll();
    EXPECT_EQ(text("#events"), "0");

    // From a width of 30 the minimum raises it to 50. The maximum of 40 then wins over that
    // minimum.
    run("w:setMinWidth(50) min = w:getWidth() w:setMaxWidth(40) max = w:getWidth() w:destroy()");
    EXPECT_EQ(text("min .. ' ' .. max"), "50 40");
}

TEST_F(WidgetLuaTest, aMoveTakesEffectAtOnceAndRunsTheRectChangeAtTheEndOfThePass)
{
    run(R"(
        w = UIWidget.create()
        w:setRect({ x = 0, y = 0, width = 10, height = 10 })
    )");
    g_dispatcher.poll();
    // The position is read in the same script as the moves, before any dispatcher pass, to show
    // that it does not wait for the event.
    run(R"(
        events = {}
        w.onResize = function(self, old, new) events[#events + 1] = old.width .. ' ' .. new.x end
        w:move(4, 5)
        w:move(6, 7)
        now = w:getX() .. ' ' .. w:getY()
    )");
    EXPECT_EQ(text("now"), "6 7");
    EXPECT_EQ(text("#events"), "0");
    // Both moves share one deferred rect change, so the list below holds a single entry with the
    // last position.
    g_dispatcher.poll();
    // The move reports from the empty rect.
    EXPECT_EQ(text("table.concat(events, ', ')"), "0 6");
    run("w:destroy()");
}

TEST_F(WidgetTest, disableUpdateTemporarilyHoldsTheLayoutOncePerPass)
{
    const UIWidgetPtr parent = makeParentOf({"a"});
    const UILayoutPtr layout = parent->getLayout();
    parent->disableUpdateTemporarily();
    // The second call in the same pass adds no second hold, which is why a single enableUpdates
    // below is enough to free the layout.
    parent->disableUpdateTemporarily();
    EXPECT_TRUE(layout->isUpdateDisabled());
    layout->enableUpdates();
    EXPECT_FALSE(layout->isUpdateDisabled());
    // Puts back the hold that was lifted by hand, so that the release still waiting in the
    // dispatcher has one to take away. After the poll the layout is free again.
    layout->disableUpdates();
    g_dispatcher.poll();
    EXPECT_FALSE(layout->isUpdateDisabled());
}

TEST_F(WidgetTest, aWidgetBindsToItsParentsPaddingRect)
{
    const UIWidgetPtr parent = make("parent");
    parent->setRect(Rect(0, 0, 100, 100));
    parent->setPadding(10, 10, 10, 10);
    const UIWidgetPtr child = make("child", parent);
    child->setRect(Rect(85, -5, 20, 20));
    // The padding rect runs from 10 to 89 on both axes. The child ended at x = 104, so it moves
    // left until it ends at 89, which gives x = 89 - 20 + 1 = 70. Its top moves from -5 down to
    // 10, and its size is unchanged.
    child->bindRectToParent();
    EXPECT_EQ(child->getRect(), Rect(70, 10, 20, 20));
}
