// The UI manager: input events built here and handed to inputEvent against
// a small tree, with a window whose pointer the test moves and a clock it
// sets by hand.

#include <support/widgetfixture.h>

#include <framework/core/clock.h>
#include <framework/core/inputevent.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/modulemanager.h>
#include <framework/ui/uimanager.h>
#include <framework/window/platformwindow.h>

#include <support/fakewindow.h>
#include <support/logcapture.h>

// Checks which widget the manager picks for a press, drag, wheel turn, key or hover, and what its
// scripts then hear. The Lua function record installs a handler that logs "id name" in the table
// events and returns whatever answers holds under the same text, so a test decides in advance
// which calls count as handled. The C++ events() reads the log and empties it, so each check
// covers only what happened since the previous one. Time-dependent tests set the clock before the
// input that depends on it.
extern PlatformWindow& g_window;

class UIManagerTest : public WidgetLuaTest
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        setNow(10'000);
        g_ui.setWindow(window);
        g_ui.createRoot();
        root = g_ui.getRootWidget();
        root->setRect(Rect(0, 0, 800, 600));
        luavalue_push(root);
        g_lua.setGlobal("root");
        // The handler looks up answers when it is called, so an answer may be set after record.
        // Without one it returns nil, which counts as not handled.
        run("events = {}\n"
            "function record(widget, name) widget[name] = function(self, ...) events[#events + 1] = self:getId() .. ' ' .. name return"
            " answers[self:getId() .. ' ' .. name] end end\n"
            "answers = {}");
    }
    void TearDown() override
    {
        // The interface ends while the fake window is still attached, the manager then gets
        // g_window back before the member window dies, and Lua goes last.
        g_ui.terminate();
        g_ui.setWindow(g_window);
        WidgetLuaTest::TearDown();
    }

    static void setNow(int64_t millis) { g_clock.setCurrentMicros(millis * 1000); }

    // A child of the root (or of the parent) at the rect, seen by scripts as
    // the global of its id.
    UIWidgetPtr add(const std::string& id, const Rect& rect, const UIWidgetPtr& parent = nullptr)
    {
        // The widget is held by the pool, by the Lua global and by the returned pointer if the
        // caller keeps it; the count of leftover references at the end of these tests depends on
        // that.
        const UIWidgetPtr widget = widgets.make(id, parent ? parent : root);
        widget->setRect(rect);
        luavalue_push(widget);
        g_lua.setGlobal(id);
        return widget;
    }

    void send(Fw::InputEventType type, const Point& position, Fw::MouseButton button = Fw::MouseLeftButton)
    {
        InputEvent event;
        event.reset(type);
        event.mouseButton = button;
        // The movement has to be taken before the window learns the new position: from (5, 5) to
        // (7, 8) it is (2, 3), and after handleMouseMove it would be zero. The window is moved
        // before the event is sent so that both give the same pointer position.
        event.mouseMoved = position - window.getMousePosition();
        window.handleMouseMove(position);
        event.mousePos = position;
        g_ui.inputEvent(event);
    }
    void press(const Point& at, Fw::MouseButton button = Fw::MouseLeftButton) { send(Fw::MousePressInputEvent, at, button); }
    void release(const Point& at, Fw::MouseButton button = Fw::MouseLeftButton) { send(Fw::MouseReleaseInputEvent, at, button); }
    void move(const Point& to) { send(Fw::MouseMoveInputEvent, to, Fw::MouseNoButton); }
    void key(Fw::InputEventType type, Fw::Key code, int heldTime = 0)
    {
        InputEvent event;
        event.reset(type);
        event.keyCode = code;
        event.keyHeldTime = heldTime;
        g_ui.inputEvent(event);
    }

    // The handlers read the global events at each call, so they log to the fresh table from here
    // on.
    std::string events()
    {
        const std::string recorded = text("table.concat(events, ', ')");
        run("events = {}");
        return recorded;
    }

    FakeWindow window;
    UIWidgetPtr root;
};

TEST_F(UIManagerTest, theLastValueAHandlerReturnsDecidesAndTheStackStaysClean)
{
    const UIWidgetPtr widget = add("w", Rect(0, 0, 10, 10));
    struct Case
    {
        const char* handler;
        bool handled;
    };
    // Only the last result counts: "false, true" is handled and "true, nil" is not. The number 0
    // is true in Lua, and the last row removes the handler altogether.
    const Case cases[] = {
        {"function() end", false},
        {"function() return false, true end", true},
        {"function() return true, nil end", false},
        {"function() return 0 end", true},
        {"nil", false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.handler);
        run(std::string("w.onKeyDown = ") + row.handler);
        // Measured after run, so the comparison covers the key call alone.
        const int stack = g_lua.stackSize();
        EXPECT_EQ(widget->propagateOnKeyDown(Fw::KeyA, 0), row.handled);
        EXPECT_EQ(g_lua.stackSize(), stack);
    }
}

TEST_F(UIManagerTest, aPressAndReleaseInsideAnEnabledWidgetIsAClick)
{
    add("button", Rect(10, 10, 50, 20));
    run("record(button, 'onClick') record(button, 'onMousePress') record(button, 'onMouseRelease')");
    // The button covers x 10 to 59 and y 10 to 29, so the press and the release one pixel further
    // on both fall inside it.
    press({20, 20});
    EXPECT_EQ(g_ui.getPressedWidget()->getId(), "button");
    EXPECT_TRUE(g_ui.getPressedWidget()->isPressed());
    release({21, 21});
    EXPECT_EQ(events(), "button onMousePress, button onMouseRelease, button onClick");
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);

    // Released outside: the widget still hears of the release, but no click.
    press({20, 20});
    release({300, 300});
    EXPECT_EQ(events(), "button onMousePress, button onMouseRelease");

    // A disabled widget is never pressed.
    run("button:setEnabled(false)");
    press({20, 20});
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    release({20, 20});
    // Only the click is ruled out; whether the disabled button hears of the release is left open.
    EXPECT_EQ(events().find("onClick"), std::string::npos);
}

TEST_F(UIManagerTest, twoLeftPressesWithinTwoHundredMillisecondsAreADoubleClick)
{
    add("w", Rect(0, 0, 100, 100));
    run("record(w, 'onDoubleClick') answers['w onDoubleClick'] = true");
    struct Case
    {
        int64_t gap;
        bool doubleClick;
    };
    // Each case starts 100 seconds after the one before, so its first press cannot pair with an
    // earlier one. The limit is inclusive: a gap of 200 still pairs, 201 does not.
    int64_t base = 100'000;
    for (const Case& row : {Case{200, true}, Case{201, false}}) {
        SCOPED_TRACE(row.gap);
        base += 100'000;
        setNow(base);
        press({5, 5});
        release({5, 5});
        setNow(base + row.gap);
        press({5, 5});
        release({5, 5});
        EXPECT_EQ(events(), row.doubleClick ? "w onDoubleClick" : "");
    }
    // The right button never touches the click timer.
    setNow(400'000);
    // The two left presses are 150 milliseconds apart and still pair, although a right press comes
    // between them.
    press({5, 5});
    setNow(400'100);
    press({5, 5}, Fw::MouseRightButton);
    setNow(400'150);
    press({5, 5});
    EXPECT_EQ(events(), "w onDoubleClick");
}

TEST_F(UIManagerTest, receiversAreTopmostFirstAndDeepestBeforeTheirAncestors)
{
    // The point (20, 20) lies in all four widgets. The phantom was added last and so is on top;
    // being phantom does not keep it out of this list.
    const UIWidgetPtr panel = add("panel", Rect(0, 0, 200, 200));
    add("inner", Rect(10, 10, 50, 50), panel);
    const UIWidgetPtr phantom = add("phantom", Rect(0, 0, 300, 300));
    phantom->setPhantom(true);
    UIWidgetList widgets;
    root->propagateOnMouseEvent({20, 20}, widgets);
    EXPECT_EQ(widgettest::idsOf(widgets), (std::vector<std::string>{"phantom", "inner", "panel", "root"}));

    // A clipping widget hides its children outside its padding rect.
    panel->setClipping(true);
    // With a padding of 30 the padding rect starts at (30, 30), which leaves (20, 20) outside. The
    // panel itself then drops out of the list along with its child, though the point is still
    // within its own rect.
    panel->setPadding(30);
    widgets.clear();
    root->propagateOnMouseEvent({20, 20}, widgets);
    EXPECT_EQ(widgettest::idsOf(widgets), (std::vector<std::string>{"phantom", "root"}));
}

TEST_F(UIManagerTest, aDraggableWidgetDragsFromFourPixelsAndAHandledDropEndsThePress)
{
    const UIWidgetPtr item = add("item", Rect(0, 0, 20, 20));
    item->setDraggable(true);
    add("slot", Rect(100, 0, 20, 20));
    run("record(item, 'onDragEnter') answers['item onDragEnter'] = true record(item, 'onDragLeave') answers['item onDragLeave'] = true record(item, 'onClick')"
        " record(item, 'onMouseRelease') record(slot, 'onDrop') answers['slot onDrop'] = true");
    press({5, 5});
    // The pointer is 2 and 3 pixels from the press, about 3.6 in a straight line, so no drag
    // starts; a sum of both axes would give 5 and start one.
    move({7, 8});
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    // Now it is 4 pixels from the press point but again only about 3.6 from the previous move, so
    // the distance is measured from the press.
    move({9, 5});
    ASSERT_EQ(g_ui.getDraggingWidget(), item);
    EXPECT_TRUE(item->isDragging());
    EXPECT_TRUE(g_ui.isDragging());
    // The release falls on the slot, whose onDrop answers true. The item hears onDragLeave after
    // the drop, and neither onMouseRelease nor onClick, though both are recorded.
    release({105, 5});
    EXPECT_EQ(events(), "item onDragEnter, slot onDrop, item onDragLeave");
    EXPECT_EQ(g_ui.getDraggingWidget(), nullptr);
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    EXPECT_FALSE(item->isDragging());
}

TEST_F(UIManagerTest, theWheelReachesTheWidgetsUnderThePointerDespiteAGrab)
{
    add("list", Rect(0, 0, 100, 100));
    const UIWidgetPtr grabber = add("grabber", Rect(200, 200, 10, 10));
    run("record(list, 'onMouseWheel') record(grabber, 'onMousePress')");
    grabber->grabMouse();
    EXPECT_TRUE(g_ui.isMouseGrabbed());
    // Built by hand because send sets no wheel direction.
    InputEvent wheel;
    wheel.reset(Fw::MouseWheelInputEvent);
    wheel.wheelDirection = Fw::MouseWheelUp;
    wheel.mousePos = {50, 50};
    g_ui.inputEvent(wheel);
    // The same point lies over the list, yet the press goes to the grabber, which is nowhere near
    // it.
    press({50, 50});
    EXPECT_EQ(events(), "list onMouseWheel, grabber onMousePress");
    grabber->ungrabMouse();
    EXPECT_FALSE(g_ui.isMouseGrabbed());
}

TEST_F(UIManagerTest, keysFollowTheFocusChainAndShortRepeatsAreDropped)
{
    const UIWidgetPtr panel = add("panel", Rect(0, 0, 100, 100));
    const UIWidgetPtr field = add("field", Rect(0, 0, 10, 10), panel);
    // Each parent names its own focused child, so both links are needed for a key to get from the
    // root to the field. The field answers true to onKeyDown, which keeps the key from the panel.
    root->focusChild(panel, Fw::ActiveFocusReason);
    panel->focusChild(field, Fw::ActiveFocusReason);
    run("record(field, 'onKeyDown') record(panel, 'onKeyDown') record(field, 'onKeyPress') answers['field onKeyDown'] = true");
    key(Fw::KeyDownInputEvent, Fw::KeyA);
    EXPECT_EQ(events(), "field onKeyDown");

    // A disabled focused child leaves the key to its parent.
    field->setEnabled(false);
    key(Fw::KeyDownInputEvent, Fw::KeyA);
    EXPECT_EQ(events(), "panel onKeyDown");
    field->setEnabled(true);
    // Focus is given again explicitly, so the repeats below do not depend on what disabling the
    // field did to it.
    panel->focusChild(field, Fw::ActiveFocusReason);

    // A hold time of 0 is the first press and is delivered. The rows place the end of the delay
    // above 300 and at or below 500 without fixing it exactly.
    for (const auto& [held, delivered] : {std::pair{0, true}, std::pair{300, false}, std::pair{500, true}}) {
        SCOPED_TRACE(held);
        key(Fw::KeyPressInputEvent, Fw::KeyA, held);
        EXPECT_EQ(events(), delivered ? "field onKeyPress" : "");
    }
}

TEST_F(UIManagerTest, theHoveredWidgetFollowsThePointerOnceAPass)
{
    add("a", Rect(0, 0, 50, 50));
    const UIWidgetPtr b = add("b", Rect(100, 0, 50, 50));
    run("record(a, 'onHoverChange') record(b, 'onHoverChange')");
    move({10, 10});
    EXPECT_EQ(g_ui.getHoveredWidget()->getId(), "a");
    EXPECT_TRUE(g_ui.getHoveredWidget()->isHovered());
    // The handler runs on entering and on leaving: "a" logged its entry at the first move, and
    // this one adds its exit and then the entry of "b".
    move({110, 10});
    EXPECT_EQ(events(), "a onHoverChange, a onHoverChange, b onHoverChange");
    EXPECT_EQ(root->getHoveredChild(), b);

    // Widgets appearing under the pointer in one pass cause one update.
    const UIWidgetPtr cover = add("cover", Rect(100, 0, 50, 50));
    add("cover2", Rect(100, 0, 50, 50));
    // Adding widgets leaves the hover as it was until the dispatcher is polled. The covers have no
    // recorded handlers, so the single exit of "b" shows that the update ran once.
    EXPECT_EQ(g_ui.getHoveredWidget(), b);
    g_dispatcher.poll();
    EXPECT_EQ(g_ui.getHoveredWidget()->getId(), "cover2");
    EXPECT_EQ(events(), "b onHoverChange");
}

TEST_F(UIManagerTest, destroyingThePressedWidgetReleasesItWithoutAClick)
{
    const UIWidgetPtr button = add("button", Rect(0, 0, 50, 50));
    run("record(button, 'onClick')");
    press({10, 10});
    // The pool and the local pointer still hold the object, so the pressed widget becomes null
    // because the manager lets go of it, not because it was freed.
    button->destroy();
    EXPECT_EQ(g_ui.getPressedWidget(), nullptr);
    release({10, 10});
    EXPECT_EQ(events(), "");
}

TEST_F(UIManagerTest, leftoverReferencesAreReportedASecondAfterADestroyWhileLiveReloadIsOn)
{
    // The pass without live reload has to come first, since the second switches it on and it stays
    // on until the end of the loop.
    for (const bool liveReload : {false, true}) {
        SCOPED_TRACE(liveReload);
        if (liveReload)
            g_modules.enableAutoReload();
        const int64_t destroyedAt = liveReload ? 60'000 : 50'000;
        setNow(destroyedAt);
        const UIWidgetPtr kept = add(liveReload ? "kept2" : "kept", Rect(0, 0, 5, 5));
        kept->destroy();
        const LogCapture log;
        // Exactly 1,000 milliseconds after the destroy is still too early for the report; it comes
        // at 1,001, and only in the second pass.
        setNow(destroyedAt + 1'000);
        g_dispatcher.poll();
        EXPECT_FALSE(log.saw("destroyed but still have"));
        setNow(destroyedAt + 1'001);
        g_dispatcher.poll();
        // The test, its pool and the script's global hold the widget.
        EXPECT_EQ(log.saw("WARNING: Widget '" + kept->getId() + "' destroyed but still have 3 reference(s) left"), liveReload) << log.text();
    }
    g_modules.clear();
}
