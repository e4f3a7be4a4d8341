// Destroying widgets, layouts changing hands, and the plain switches.

#include <support/widgetfixture.h>

#include <framework/core/exception.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/uimanager.h>

#include <support/logcapture.h>

// Destroys a tree of three from its top and reads the order of the callbacks, the links that
// remain and the warning for a repeated call.
TEST_F(WidgetLuaTest, destroyRunsTheDescendantsCallbacksFirstAndWarnsOfASecondDestroy)
{
    const LogCapture log;
    // The parent is created on the third line of this script, counting the empty first one, and
    // the warning quotes that as test:3. A line added above it changes the expected text.
    run(R"(
        order = {}
        parent = UIWidget.create()
        parent:setId('parent')
        local child = UIWidget.create()
        child:setId('child')
        local grandchild = UIWidget.create()
        grandchild:setId('grandchild')
        parent:addChild(child)
        child:addChild(grandchild)
        for _, w in ipairs({ parent, child, grandchild }) do
            w.onDestroy = function(self) order[#order + 1] = self:getId() end
        end
        parent:destroy()
        state = tostring(parent:isDestroyed()) .. ' ' .. tostring(child:isDestroyed()) .. ' ' .. child:getChildCount()
            .. ' ' .. tostring(child:getParent()) .. ' ' .. tostring(parent.child)
        parent:destroy()
    )");
    // Read after both destroy calls, so the single entry for the parent also shows that the second
    // call did not run its callback again.
    EXPECT_EQ(text("table.concat(order, ' ')"), "grandchild child parent");
    // Both widgets are destroyed, the child has lost its own child and its parent, and the parent
    // no longer answers to the child's id.
    EXPECT_EQ(text("state"), "true true 0 nil nil");
    EXPECT_TRUE(log.saw("WARNING: Attempt to destroy widget 'parent' (test:3) two times")) << log.text();
}

TEST_F(WidgetTest, destroyTakesTheWidgetOutOfItsParentAndRunsItsCallbacks)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b"});
    const UIWidgetPtr a = parent->getChildById("a");
    int callbacks = 0;
    // The callbacks are registered under different names and both must run. They capture the
    // counter by reference, so the widget has to be destroyed while this scope is alive.
    a->addOnDestroyCallback("count", [&callbacks] { ++callbacks; });
    a->addOnDestroyCallback("again", [&callbacks] { ++callbacks; });
    a->destroy();
    EXPECT_EQ(callbacks, 2);
    EXPECT_FALSE(parent->hasChild(a));
    // Child indices start at 1, so b moves up from 2 once a is gone.
    EXPECT_EQ(parent->getChildById("b")->getChildIndex(), 1);
    EXPECT_FALSE(a->isExplicitlyEnabled() || a->isExplicitlyVisible());

    // Removes what is left below the parent without destroying the parent itself.
    parent->destroyChildren();
    EXPECT_EQ(parent->getChildCount(), 0);
    EXPECT_FALSE(parent->isDestroyed());
}

TEST_F(WidgetTest, aDestroyedWidgetIsForgottenByTheManager)
{
    // The root is needed because the mouse and the keyboard fall back to it when the widget
    // holding them goes away.
    g_ui.createRoot();
    const UIWidgetPtr widget = make("grabber", g_ui.getRootWidget());
    widget->grabMouse();
    widget->grabKeyboard();
    EXPECT_EQ(g_ui.getMouseReceiver(), widget);
    widget->destroy();
    EXPECT_EQ(g_ui.getMouseReceiver(), g_ui.getRootWidget());
    EXPECT_EQ(g_ui.getKeyboardReceiver(), g_ui.getRootWidget());
    // Undoes createRoot within the test itself, so the root does not stay behind in the global
    // manager.
    g_ui.terminate();
}

TEST_F(WidgetTest, aNewLayoutTakesOverTheChildrenAndANilOneThrows)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b"});
    // Kept so that the old layout can still be asked for its parent after it has been replaced.
    const UILayoutPtr old = parent->getLayout();
    // Created without a parent widget. It is setLayout that ties it to the widget, as the check on
    // getParentWidget shows.
    const UIAnchorLayoutPtr replacement = UIAnchorLayout::create(nullptr);
    EXPECT_THROW(parent->setLayout(nullptr), stdext::exception);
    parent->setLayout(replacement);
    EXPECT_EQ(parent->getLayout(), replacement);
    EXPECT_EQ(replacement->getParentWidget(), parent);
    EXPECT_EQ(old->getParentWidget(), nullptr);
    // The handover must not leave a hold on the new layout, or it would never arrange the children
    // it took over.
    EXPECT_FALSE(replacement->isUpdateDisabled());
}

TEST_F(WidgetTest, soundsAreKeptByKindAndRemovedByNonPositiveValues)
{
    const UIWidgetPtr widget = make();
    // The click sound is kind 1, which is how it is read back below.
    widget->setClickSound(7);
    widget->addSound(2, 9);
    widget->addSound(0, 5);
    EXPECT_EQ(widget->getSound(1), 7);
    EXPECT_EQ(widget->getSound(2), 9);
    // A sound of 0 removes that kind instead of storing a silent entry, so getSound returns 0 as
    // it does for a kind that has none.
    widget->addSound(1, 0);
    EXPECT_EQ(widget->getSound(1), 0);
    // Kind 0 is no single kind here: removing it takes the sound of kind 2 away as well.
    widget->removeSound(0);
    EXPECT_EQ(widget->getSound(2), 0);
}

TEST_F(WidgetTest, focusabilityHandsTheFocusOnWhenItChanges)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b"});
    const UIWidgetPtr a = parent->getChildById("a");
    const UIWidgetPtr b = parent->getChildById("b");
    parent->focusChild(b, Fw::ActiveFocusReason);
    // The focused child can no longer hold the focus, so the parent passes it to the remaining
    // one.
    b->setFocusable(false);
    EXPECT_EQ(parent->getFocusedChild(), a);

    parent->focusChild(nullptr, Fw::ActiveFocusReason);
    // With no child focused, the one that becomes focusable takes the focus at once, even though a
    // could have held it all along.
    b->setFocusable(true);
    EXPECT_EQ(parent->getFocusedChild(), b);
}

TEST_F(WidgetTest, aShaderNameTakesEffectOnTheNextPassAndAnEmptyOneAtOnce)
{
    const UIWidgetPtr widget = make();
    widget->setShader("no such shader");
    // The name is looked up in the dispatcher pass, so the result for an unknown shader can be
    // checked only after it.
    g_dispatcher.poll();
    EXPECT_FALSE(widget->hasShader());
    // No pass follows this call, because clearing the shader does not wait for one.
    widget->setShader("");
    EXPECT_FALSE(widget->hasShader());
}
