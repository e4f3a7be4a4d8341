// Lookups over small trees: by position, state, style and nearness, the
// recursive ones and the derived rectangles.

#include <support/widgetfixture.h>

#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>

using widgettest::idsOf;

// The tests share one fixed tree, built anew for each of them by gtest, so a test may change
// visibility, margins or states and leave them changed. Rectangles are given as left, top, width
// and height in the same coordinates at every level, which is why "leaf" sits at (20, 20) and not
// relative to "a".
class WidgetLookupTest : public WidgetTest
{
protected:
    // A parent at (0, 0, 100, 100) with padding 10, and two children: "a"
    // over the left half, "b" over the right half, "leaf" inside "a".
    void SetUp() override
    {
        WidgetTest::SetUp();
        parent = make("parent");
        parent->setRect(Rect(0, 0, 100, 100));
        parent->setPadding(10);
        a = make("a", parent);
        a->setRect(Rect(10, 10, 40, 80));
        b = make("b", parent);
        b->setRect(Rect(50, 10, 40, 80));
        leaf = make("leaf", a);
        leaf->setRect(Rect(20, 20, 10, 10));
    }

    UIWidgetPtr parent, a, b, leaf;
};

TEST_F(WidgetLookupTest, positionLookupsFindTheTopmostVisibleWidget)
{
    struct Case
    {
        const char* name;
        std::function<UIWidgetPtr()> lookup;
        const char* expected;
    };
    // The lookups are lambdas, so they run in the loop below and not while the table is built. A
    // row may therefore change the tree just before it looks.
    const Case cases[] = {
        {"child at a point", [&] { return parent->getChildByPos({25, 25}); }, "a"},
        {"inside the rect but in the padding", [&] { return parent->getChildByPos({5, 5}); }, nullptr},
        {"recursive reaches the leaf", [&] { return parent->recursiveGetChildByPos({25, 25}, false); }, "leaf"},
        {"a phantom leaf gives its parent", [&] {
             leaf->setPhantom(true);
             return parent->recursiveGetChildByPos({25, 25}, false);
         },
            "a"},
        {"unless phantoms are wanted", [&] {
             leaf->setPhantom(true);
             return parent->recursiveGetChildByPos({25, 25}, true);
         },
            "leaf"},
        {"a hidden child is skipped", [&] {
             a->setVisible(false);
             return parent->getChildByPos({25, 25});
         },
            nullptr},
        {"nearest child, the earlier on a tie", [&] { return parent->getNearestChild({49, 50}); }, "a"},
        {"nearest to the right", [&] { return parent->getNearestChild({95, 50}); }, "b"},
        {"by index", [&] { return parent->getChildByIndex(-1); }, "b"},
        {"backwards from the leaf", [&] { return leaf->backwardsGetWidgetById("b"); }, "b"},
        {"recursive by id", [&] { return parent->recursiveGetChildById("leaf"); }, "leaf"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // The rows share one tree and do not undo their changes, so the phantom and visible flags
        // go back to their defaults before each lookup.
        leaf->setPhantom(false);
        a->setVisible(true);
        const UIWidgetPtr found = row.lookup();
        // A null result and a null expectation both become "none", so a miss compares as text and
        // a failure prints the ids.
        EXPECT_EQ(found ? found->getId() : std::string("none"), row.expected ? row.expected : "none");
    }
}

TEST_F(WidgetLookupTest, listsGoTopmostFirstAndDeepestBeforeAncestors)
{
    EXPECT_EQ(idsOf(parent->recursiveGetChildrenByPos({25, 25})), (std::vector<std::string>{"leaf", "a"}));
    // Without a point to test, siblings keep their list order, "a" before "b", and only the
    // descendants move ahead of their ancestor.
    EXPECT_EQ(idsOf(parent->recursiveGetChildren()), (std::vector<std::string>{"leaf", "a", "b"}));
    a->setMarginRight(5);
    // "a" ends at x = 50 and its margin of 5 stretches it to 55, so x = 52 lies in that margin and
    // inside "b". The later sibling "b" comes first.
    EXPECT_EQ(idsOf(parent->recursiveGetChildrenByMarginPos({52, 50})), (std::vector<std::string>{"b", "a"}));
    a->setOn(true);
    leaf->setOn(true);
    EXPECT_EQ(idsOf(parent->recursiveGetChildrenByState(Fw::OnState)), (std::vector<std::string>{"leaf", "a"}));
    // Only direct children count here: "leaf" is on as well, but the answer is "a".
    EXPECT_EQ(parent->getChildByState(Fw::OnState), a);
    EXPECT_EQ(parent->getChildByState(Fw::InvalidState), nullptr);

    const ZBMLNodePtr style = ZBMLNode::create("Button");
    style->addValueChild("x", "1");
    b->setStyleFromNode(style);
    leaf->setStyleFromNode(style->clone());
    // The lookup without recursion skips "leaf" inside "a" and gives "b", while the recursive one
    // below lists both.
    EXPECT_EQ(parent->getChildByStyleName("Button"), b);
    EXPECT_EQ(idsOf(parent->recursiveGetChildrenByStyleName("Button")), (std::vector<std::string>{"leaf", "b"}));
}

TEST_F(WidgetLookupTest, theChildrenRectIsTheirUnionAtLeastAsLargeAsThePaddingRect)
{
    EXPECT_EQ(parent->getChildrenRect(), Rect(10, 10, 80, 80));
    b->setRect(Rect(50, 10, 40, 150));
    b->setMarginBottom(5);
    // The bottom of "b" is 10 + 150 = 160, its margin adds 5, and less the top at 10 that makes a
    // height of 155.
    EXPECT_EQ(parent->getChildrenRect(), Rect(10, 10, 80, 155));
    a->setVisible(false);
    b->setVisible(false);
    // Hidden children add nothing to the union, which leaves the padding rect.
    EXPECT_EQ(parent->getChildrenRect(), parent->getPaddingRect());
    EXPECT_EQ(parent->getMarginRect(), Rect(0, 0, 100, 100));
}

TEST_F(WidgetLookupTest, theHoveredChildIsFoundByTheHoveredWidgetsId)
{
    // Nothing has been hovered in this test, so both calls must give their empty answer.
    EXPECT_EQ(parent->getHoveredChild(), nullptr);
    EXPECT_FALSE(parent->isChildHovered());
}
