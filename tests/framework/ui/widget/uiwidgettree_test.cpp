// The widget tree: positions and indexes, the id index, re-parenting and the
// refused cycles, reordering, focus among children, and locks.

#include <support/widgetfixture.h>

#include <framework/ui/layouts/uilayout.h>

#include <support/logcapture.h>

using widgettest::idsOf;

namespace {

// Asks the parent for the index of each child in list order. Indexes count from one, so a
// consistent parent of n children gives 1 to n; a gap or a repeat means that the stored indexes
// and the list have drifted apart.
std::vector<int> childIndexesOf(const UIWidgetPtr& parent)
{
    std::vector<int> indexes;
    for (const UIWidgetPtr& child : parent->getChildren())
        indexes.push_back(parent->getChildIndex(child));
    return indexes;
}

// The links of one widget in both directions, as ids. The defaulted comparison covers the two
// members, so a change to either the child list or the parent shows up as a difference.
struct TreeSnapshot
{
    std::vector<std::string> children;
    std::string parent;
    bool operator==(const TreeSnapshot&) const = default;
};

TreeSnapshot snapshotOf(const UIWidgetPtr& widget)
{
    // A widget without a parent gets an empty parent id, which stays distinct as long as the
    // widgets in a test have ids.
    return {idsOf(widget->getChildren()), widget->getParent() ? widget->getParent()->getId() : ""};
}

} // namespace

TEST_F(WidgetTest, insertChildCountsFromOneOrFromTheEndAndClamps)
{
    struct Case
    {
        int index;
        std::vector<std::string> order;
    };
    // A positive index is the place the new child ends up in. Zero appends. A negative index
    // counts back over the children present before the call: -1 puts x in front of "c", the last
    // one, and -3 in front of "a". Anything beyond either end clamps, so -10 goes to the front and
    // 10 to the back.
    const Case cases[] = {
        {1, {"x", "a", "b", "c"}},
        {2, {"a", "x", "b", "c"}},
        {3, {"a", "b", "x", "c"}},
        {0, {"a", "b", "c", "x"}},
        {-1, {"a", "b", "x", "c"}},
        {-3, {"x", "a", "b", "c"}},
        {-10, {"x", "a", "b", "c"}},
        {10, {"a", "b", "c", "x"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.index);
        const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
        const UIWidgetPtr x = make("x");
        parent->insertChild(row.index, x);
        EXPECT_EQ(idsOf(parent->getChildren()), row.order);
        // The insertion shifts the children behind x, and their indexes must shift with them.
        EXPECT_EQ(childIndexesOf(parent), (std::vector<int>{1, 2, 3, 4}));
        EXPECT_EQ(x->getParent(), parent);
        EXPECT_EQ(parent->getChildById("x"), x);
    }
}

TEST_F(WidgetTest, removeChildByIndexNamesAChildFromOneOrFromTheEnd)
{
    struct Case
    {
        int index;
        std::vector<std::string> left;
    };
    // Here -1 names the last child itself, and nothing clamps: 0, 4 and -4 name no child among
    // three and leave the list as it was.
    const Case cases[] = {
        {1, {"b", "c"}}, {2, {"a", "c"}}, {3, {"a", "b"}}, {-1, {"a", "b"}}, {-2, {"a", "c"}}, {-3, {"b", "c"}}, {0, {"a", "b", "c"}},
        {4, {"a", "b", "c"}}, {-4, {"a", "b", "c"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.index);
        const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
        // The child is fetched before the removal, because afterwards the same index names another
        // child or none. Rows that expect all three to stay have nothing to fetch.
        const UIWidgetPtr removed = row.left.size() < 3 ? parent->getChildByIndex(row.index) : nullptr;
        parent->removeChildByIndex(row.index);
        EXPECT_EQ(idsOf(parent->getChildren()), row.left);
        EXPECT_EQ(childIndexesOf(parent).size(), row.left.size());
        if (removed) {
            EXPECT_EQ(removed->getParent(), nullptr);
            // A removed widget must not keep its old position; -1 stands for having none.
            EXPECT_EQ(removed->getChildIndex(), -1);
            EXPECT_EQ(parent->getChildById(removed->getId()), nullptr);
        }
        for (const UIWidgetPtr& child : parent->getChildren()) {
            EXPECT_EQ(child->getParent(), parent);
            EXPECT_EQ(parent->getChildById(child->getId()), child);
        }
    }
}

// The erase moves the list's entries under a pointer that is one of them.
TEST_F(WidgetTest, aChildNamedByItsEntryInTheChildListIsTheOneRemovedOrMoved)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b", "c", "d"});
    // A pointer of its own keeps hold of b, since entry 1 of the list is "c" once b has gone.
    const UIWidgetPtr b = parent->getChildById("b");
    parent->removeChild(parent->getChildren()[1]);
    EXPECT_EQ(idsOf(parent->getChildren()), (std::vector<std::string>{"a", "c", "d"}));
    EXPECT_EQ(b->getParent(), nullptr);
    for (const UIWidgetPtr& child : parent->getChildren())
        EXPECT_EQ(child->getParent(), parent);

    // The list is now a, c, d, so entry 2 is "d". Moving it to the front shifts the other two
    // entries while the argument still refers to the list.
    parent->moveChildToIndex(parent->getChildren()[2], 1);
    EXPECT_EQ(idsOf(parent->getChildren()), (std::vector<std::string>{"d", "a", "c"}));
    EXPECT_EQ(childIndexesOf(parent), (std::vector<int>{1, 2, 3}));

    // This is a copy of the list. It keeps the children alive and reachable after the parent has
    // let go of them, so that their parent links can be checked.
    const UIWidgetList removed = parent->getChildren();
    parent->removeChildren();
    EXPECT_TRUE(parent->getChildren().empty());
    for (const UIWidgetPtr& child : removed)
        EXPECT_EQ(child->getParent(), nullptr);
}

TEST_F(WidgetTest, theIdIndexKeepsTheLastWriterAndRemovalErasesTheIdWhateverItMapsTo)
{
    const UIWidgetPtr parent = make("parent");
    const UIWidgetPtr first = make("twin", parent);
    const UIWidgetPtr second = make("twin", parent);
    // Both children stay in the list, but the index holds one widget for each id, and the second
    // "twin" overwrote the first.
    EXPECT_EQ(parent->getChildById("twin"), second);

    parent->removeChild(second);
    // The removal drops the "twin" entry and does not fall back to the first twin, which is still
    // a child but can no longer be found by its id.
    EXPECT_EQ(parent->getChildById("twin"), nullptr);
    EXPECT_TRUE(parent->hasChild(first));

    // A new id moves the entry.
    first->setId("renamed");
    EXPECT_EQ(parent->getChildById("renamed"), first);
    EXPECT_EQ(parent->getChildById("twin"), nullptr);
}

TEST_F(WidgetTest, reParentingMovesTheChildAndKeepsBothTreesConsistent)
{
    const UIWidgetPtr oldParent = makeParentOf({"a", "b", "c"}, "old");
    const UIWidgetPtr newParent = makeParentOf({"d"}, "new");
    const UIWidgetPtr b = oldParent->getChildById("b");

    // Setting the parent does the whole move: b leaves the old list, the rest is renumbered, and b
    // goes to the end of the new list.
    b->setParent(newParent);
    EXPECT_EQ(idsOf(oldParent->getChildren()), (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(childIndexesOf(oldParent), (std::vector<int>{1, 2}));
    EXPECT_EQ(idsOf(newParent->getChildren()), (std::vector<std::string>{"d", "b"}));
    EXPECT_EQ(b->getChildIndex(), 2);
    EXPECT_EQ(b->getPrevWidget()->getId(), "d");
    EXPECT_EQ(b->getNextWidget(), nullptr);
    // Asking a parent about a widget that is not its child gives -1, even though the widget has a
    // valid index elsewhere.
    EXPECT_EQ(oldParent->getChildIndex(b), -1);

    b->setParent(nullptr);
    EXPECT_EQ(b->getParent(), nullptr);
    EXPECT_FALSE(newParent->hasChild(b));

    // Adding a child of another parent takes it out of that one first.
    const UIWidgetPtr c = oldParent->getChildById("c");
    newParent->insertChild(1, c);
    EXPECT_EQ(idsOf(oldParent->getChildren()), (std::vector<std::string>{"a"}));
    EXPECT_EQ(idsOf(newParent->getChildren()), (std::vector<std::string>{"c", "d"}));
    EXPECT_EQ(childIndexesOf(newParent), (std::vector<int>{1, 2}));
    // The same rule holds for addChild: "d" leaves the new parent and is appended behind "a", as
    // index 2.
    oldParent->addChild(newParent->getChildById("d"));
    EXPECT_EQ(childIndexesOf(oldParent), (std::vector<int>{1, 2}));
    EXPECT_EQ(oldParent->getChildById("d")->getChildIndex(), 2);
}

TEST_F(WidgetTest, aWidgetIsNeverAddedIntoItselfOrItsDescendants)
{
    const UIWidgetPtr top = make("top");
    const UIWidgetPtr middle = make("middle", top);
    const UIWidgetPtr leaf = make("leaf", middle);
    const std::vector<UIWidgetPtr> all = {top, middle, leaf};
    // The snapshots are taken once. That is enough because the attempts must all be refused, so
    // each one starts from the same tree.
    std::vector<TreeSnapshot> before;
    for (const UIWidgetPtr& widget : all)
        before.push_back(snapshotOf(widget));

    // The attempts cover a widget into itself, into its child and into its grandchild, through
    // each of the three ways in: addChild, insertChild and setParent. A check of the direct parent
    // alone would miss the grandchild, "top" into "leaf".
    const std::function<void()> attempts[] = {
        [&] { top->addChild(top); },
        [&] { leaf->addChild(top); },
        [&] { middle->addChild(top); },
        [&] { leaf->insertChild(1, middle); },
        [&] { top->insertChild(0, top); },
        [&] { top->setParent(leaf); },
        [&] { middle->setParent(middle); },
    };
    for (size_t i = 0; i < std::size(attempts); ++i) {
        SCOPED_TRACE(i);
        const LogCapture log;
        attempts[i]();
        EXPECT_TRUE(log.saw("WARNING: attempt to")) << log.text();
        // The whole tree is compared, not only the widget that was moved, since a half-done move
        // could already have detached it from its old parent.
        for (size_t w = 0; w < all.size(); ++w)
            EXPECT_EQ(snapshotOf(all[w]), before[w]) << all[w]->getId();
    }
}

TEST_F(WidgetTest, badAdditionsAreRefusedWithTheirMessages)
{
    const UIWidgetPtr parent = makeParentOf({"a"});
    // The pointer held here keeps the object in existence after destroy(), so the parent can be
    // handed a widget that is destroyed but not null.
    const UIWidgetPtr destroyed = make("gone");
    destroyed->destroy();
    struct Case
    {
        std::function<void()> call;
        const char* message;
    };
    // With "a" as the only child, 1 is the only valid target for a move, and the rows try 0 and 2
    // on either side of it. Unlike insertChild, a move does not clamp.
    const Case cases[] = {
        {[&] { parent->addChild(nullptr); }, "attempt to add a null child into a UIWidget"},
        {[&] { parent->addChild(destroyed); }, "attempt to add a destroyed child into a UIWidget"},
        {[&] { parent->addChild(parent->getChildById("a")); }, "attempt to add a child again into a UIWidget"},
        {[&] { parent->insertChild(1, nullptr); }, "attempt to insert a null child into a UIWidget"},
        {[&] { parent->insertChild(1, parent->getChildById("a")); }, "attempt to insert a child again into a UIWidget"},
        {[&] { parent->removeChild(make("stranger")); }, "ERROR: attempt to remove an unknown child from a UIWidget"},
        {[&] { parent->focusChild(make("stranger"), Fw::ActiveFocusReason); }, "ERROR: Attempt to focus an unknown child in a UIWidget"},
        {[&] { parent->moveChildToIndex(parent->getChildById("a"), 2); }, "ERROR: moving a to index 2 on parent"},
        {[&] { parent->moveChildToIndex(parent->getChildById("a"), 0); }, "ERROR: moving a to index 0 on parent"},
        {[&] { parent->raiseChild(make("stranger")); }, "ERROR: cannot find child"},
        {[&] { parent->lockChild(make("stranger")); }, "ERROR: cannot find child"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.message);
        const LogCapture log;
        row.call();
        EXPECT_TRUE(log.saw(row.message)) << log.text();
        // The parent is shared by the rows, so each refused call must leave exactly "a" behind for
        // the next one.
        EXPECT_EQ(idsOf(parent->getChildren()), (std::vector<std::string>{"a"}));
    }
}

TEST_F(WidgetTest, reorderChildrenTakesOnlyAPermutationOfTheChildren)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
    const UIWidgetPtr a = parent->getChildById("a");
    const UIWidgetPtr b = parent->getChildById("b");
    const UIWidgetPtr c = parent->getChildById("c");
    const UIWidgetPtr stranger = make("stranger");
    // The lists fail for different reasons: one child short, one widget too many, a child named
    // twice, a stranger in place of a child, and a null. {a, a, c} has the right length and holds
    // only children, so checking length and membership would not be enough.
    const std::vector<UIWidgetPtr> refused[] = {
        {a, b},
        {a, b, c, stranger},
        {a, a, c},
        {a, b, stranger},
        {a, nullptr, c},
    };
    for (const std::vector<UIWidgetPtr>& list : refused) {
        SCOPED_TRACE(list.size());
        const LogCapture log;
        parent->reorderChildren(list);
        EXPECT_TRUE(log.saw("ERROR: Invalid parameter for reorderChildren"));
        EXPECT_EQ(idsOf(parent->getChildren()), (std::vector<std::string>{"a", "b", "c"}));
        // A refused list must not adopt the stranger either.
        EXPECT_EQ(stranger->getParent(), nullptr);
    }

    parent->reorderChildren({c, a, b});
    EXPECT_EQ(idsOf(parent->getChildren()), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(childIndexesOf(parent), (std::vector<int>{1, 2, 3}));
}

TEST_F(WidgetTest, raiseLowerAndMoveRenumberTheChildren)
{
    struct Case
    {
        const char* name;
        std::function<void(const UIWidgetPtr&)> change;
        std::vector<std::string> order;
    };
    // Raising moves a child to the end of the list, the topmost place, and lowering moves it to
    // the front. A move names the final index: "d" moved to 2 stands second, and "b" and "c" shift
    // back by one. Raising the last child changes nothing.
    const Case cases[] = {
        {"raise the first", [](const UIWidgetPtr& p) { p->raiseChild(p->getChildById("a")); }, {"b", "c", "d", "a"}},
        {"raise the last", [](const UIWidgetPtr& p) { p->getChildById("d")->raise(); }, {"a", "b", "c", "d"}},
        {"lower the third", [](const UIWidgetPtr& p) { p->getChildById("c")->lower(); }, {"c", "a", "b", "d"}},
        {"move to the front", [](const UIWidgetPtr& p) { p->moveChildToIndex(p->getChildById("c"), 1); }, {"c", "a", "b", "d"}},
        {"move to the back", [](const UIWidgetPtr& p) { p->moveChildToIndex(p->getChildById("b"), 4); }, {"a", "c", "d", "b"}},
        {"move to the middle", [](const UIWidgetPtr& p) { p->moveChildToIndex(p->getChildById("d"), 2); }, {"a", "d", "b", "c"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr parent = makeParentOf({"a", "b", "c", "d"});
        row.change(parent);
        EXPECT_EQ(idsOf(parent->getChildren()), row.order);
        EXPECT_EQ(childIndexesOf(parent), (std::vector<int>{1, 2, 3, 4}));
    }
}

TEST_F(WidgetTest, theIndexStatesFollowOnTheNextDispatcherPass)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
    parent->insertChild(1, make("x"));
    // The index states are not updated within insertChild. This pass runs the queued update, and
    // without it the flags below would not yet match the new order.
    g_dispatcher.poll();
    struct Expected
    {
        const char* id;
        bool first, middle, last, alternate;
    };
    // The order is now x, a, b, c. The odd positions, 1 and 3, are the alternate ones, and a child
    // in the middle is neither first nor last.
    const Expected expected[] = {
        {"x", true, false, false, true},
        {"a", false, true, false, false},
        {"b", false, true, false, true},
        {"c", false, false, true, false},
    };
    for (const Expected& row : expected) {
        SCOPED_TRACE(row.id);
        const UIWidgetPtr child = parent->getChildById(row.id);
        EXPECT_EQ(child->isFirst(), row.first);
        EXPECT_EQ(child->isMiddle(), row.middle);
        EXPECT_EQ(child->isLast(), row.last);
        EXPECT_EQ(child->isAlternate(), row.alternate);
    }
    // A widget without a parent is middle only.
    const UIWidgetPtr alone = make("alone");
    // The direct call brings the states up to date at once, without a dispatcher pass.
    alone->updateStates();
    EXPECT_TRUE(alone->isMiddle());
    EXPECT_FALSE(alone->isFirst() || alone->isLast() || alone->isAlternate());
}

TEST_F(WidgetTest, focusMovesOverTheChildrenThatCanTakeIt)
{
    // b is disabled, d hidden, e unfocusable: only a, c and f take the focus.
    struct Case
    {
        const char* focused;
        bool forward;
        bool rotate;
        const char* expected;
    };
    // With no focus to start from, moving forward takes the first child that can have it and
    // moving back the last. At either end the focus stays where it is, "f" next giving "f", unless
    // rotation lets it wrap around to "a".
    const Case cases[] = {
        {nullptr, true, false, "a"},
        {"a", true, false, "c"},
        {"c", true, false, "f"},
        {"f", true, false, "f"},
        {"f", true, true, "a"},
        {nullptr, true, true, "a"},
        {nullptr, false, false, "f"},
        {"f", false, false, "c"},
        {"a", false, false, "a"},
        {"a", false, true, "f"},
        {nullptr, false, true, "f"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(std::string(row.focused ? row.focused : "none") + (row.forward ? " next" : " previous") + (row.rotate ? " rotating" : ""));
        const UIWidgetPtr parent = makeParentOf({"a", "b", "c", "d", "e", "f"});
        parent->setAutoFocusPolicy(Fw::AutoFocusNone);
        parent->getChildById("b")->setEnabled(false);
        parent->getChildById("d")->setVisible(false);
        parent->getChildById("e")->setFocusable(false);
        // A row without a starting child passes null, which clears any focus the children got
        // while the parent was being filled.
        parent->focusChild(row.focused ? parent->getChildById(row.focused) : nullptr, Fw::ActiveFocusReason);
        if (row.forward)
            parent->focusNextChild(Fw::KeyboardFocusReason, row.rotate);
        else
            parent->focusPreviousChild(Fw::KeyboardFocusReason, row.rotate);
        // This has to be an assertion that ends the test, because the next lines use the pointer.
        ASSERT_NE(parent->getFocusedChild(), nullptr);
        EXPECT_EQ(parent->getFocusedChild()->getId(), row.expected);
        EXPECT_TRUE(parent->getFocusedChild()->isFocused());
    }
}

TEST_F(WidgetTest, focusStatesFollowTheFocusChainUpToTheRoot)
{
    const UIWidgetPtr root = makeParentOf({"panel", "other"}, "root");
    const UIWidgetPtr panel = root->getChildById("panel");
    const UIWidgetPtr button = make("button", panel);
    root->updateStates();

    root->focusChild(panel, Fw::ActiveFocusReason);
    panel->focusChild(button, Fw::MouseFocusReason);
    EXPECT_TRUE(button->isFocused());
    EXPECT_TRUE(button->isActive());
    // The button keeps the reason given by its own parent, not the one with which the root focused
    // the panel.
    EXPECT_EQ(button->getLastFocusReason(), Fw::MouseFocusReason);

    // Moving the focus away at the top makes the whole branch inactive.
    root->focusChild(root->getChildById("other"), Fw::ActiveFocusReason);
    EXPECT_FALSE(panel->isActive());
    EXPECT_FALSE(panel->isFocused());
    // Being focused is relative to the parent: the button is still the focused child of the panel,
    // although the panel has lost the focus.
    EXPECT_TRUE(button->isFocused());
}

TEST_F(WidgetTest, removingTheFocusedChildHandsTheFocusToThePreviousOne)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
    parent->focusChild(parent->getChildById("a"), Fw::ActiveFocusReason);
    parent->removeChild(parent->getChildById("a"));
    ASSERT_NE(parent->getFocusedChild(), nullptr);
    // Nothing stands before "a", so the search backwards wraps around and ends at the last child,
    // "c".
    EXPECT_EQ(parent->getFocusedChild()->getId(), "c");

    // Without an automatic focus policy nobody takes over, and the parent is left with no focused
    // child.
    parent->setAutoFocusPolicy(Fw::AutoFocusNone);
    parent->removeChild(parent->getChildById("c"));
    EXPECT_EQ(parent->getFocusedChild(), nullptr);
}

TEST_F(WidgetTest, locksEnableOnlyTheMostRecentLockedChild)
{
    const UIWidgetPtr parent = makeParentOf({"a", "b", "c"});
    // Reads the enabled states in list order, so each vector below stands for a, b, c.
    const auto enabled = [&] {
        std::vector<bool> states;
        for (const UIWidgetPtr& child : parent->getChildren())
            states.push_back(child->isEnabled());
        return states;
    };
    parent->lockChild(parent->getChildById("b"));
    // Locking b disables its siblings and also gives b the focus.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(parent->getFocusedChild()->getId(), "b");

    parent->getChildById("c")->lock();
    EXPECT_EQ(enabled(), (std::vector<bool>{false, false, true}));
    // The most recent lock comes first, and an older one stays on the list while its child is
    // disabled.
    EXPECT_EQ(idsOf(parent->getLockedChildren()), (std::vector<std::string>{"c", "b"}));

    parent->unlockChild(parent->getChildById("c"));
    // With c unlocked, the lock on b applies again: b is enabled and focused, and c is disabled
    // like any other sibling.
    EXPECT_EQ(enabled(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(parent->getFocusedChild()->getId(), "b");

    parent->getChildById("b")->unlock();
    // Only when the last lock has gone are the children all enabled again.
    EXPECT_EQ(enabled(), (std::vector<bool>{true, true, true}));
    EXPECT_TRUE(parent->getLockedChildren().empty());
}

TEST_F(WidgetTest, walksThatRaiseCallbacksSurviveHandlersThatChangeTheTree)
{
    // A child that removes its siblings when it is hidden.
    class Remover : public UIWidget
    {
    protected:
        void onVisibilityChange(bool visible) override
        {
            // The parent is checked because the handler itself removes this widget from it, and a
            // later change of visibility would find none.
            if (!visible && getParent())
                getParent()->removeChildren();
        }
    };
    const UIWidgetPtr parent = make("parent");
    // The remover is added first, so hideChildren reaches it while "a" and "b" are still to come.
    // Its handler then empties the very list that is being walked.
    make<Remover>("remover", parent);
    make("a", parent);
    make("b", parent);
    parent->hideChildren();
    EXPECT_TRUE(parent->getChildren().empty());
}

TEST_F(WidgetTest, everyChildHasALayoutThatCountsItsDisabledUpdates)
{
    const UIWidgetPtr parent = makeParentOf({"a"});
    const UILayoutPtr layout = parent->getLayout();
    ASSERT_NE(layout, nullptr);
    EXPECT_TRUE(layout->isUIAnchorLayout());
    // The count of disables stops at 255, so the 300 calls leave 255. After 254 enables one is
    // left and updates are still disabled; the next enable frees them. A count that wrapped around
    // at 256 would stand at 44 and be used up much too early.
    for (int i = 0; i < 300; ++i)
        layout->disableUpdates();
    for (int i = 0; i < 254; ++i)
        layout->enableUpdates();
    EXPECT_TRUE(layout->isUpdateDisabled());
    layout->enableUpdates();
    EXPECT_FALSE(layout->isUpdateDisabled());
    // One enable too many must not take the count below zero, where it would read as disabled
    // again.
    layout->enableUpdates();
    EXPECT_FALSE(layout->isUpdateDisabled());
}
