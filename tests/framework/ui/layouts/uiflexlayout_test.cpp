// The flexible box layout of HTML widgets: lines, growing and shrinking,
// distribution on both axes, cut and stretched items, the nesting limit and
// the integer range of the rectangles.

#include "flexfixture.h"

#include <support/logcapture.h>
#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>

#include <cmath>
#include <limits>

// Checks where the flexible box layout puts its items and how large it makes them. A test builds a
// container and items with sizes given as CSS text, sets the flex properties, calls layoutFlex()
// directly and compares the resulting rectangles, which rectsOf() lists in child order whatever
// the visual order is. Most properties are small numeric codes, and the case names tell what each
// code selects. Some tests also write to the styles of an item's HTML node, record the calls made
// to the HTML layout, or capture the log.
class FlexLayoutTest : public FlexTest
{
protected:
    // Sizes are CSS text, so a container can be "auto" and take its size from its items.
    // Directions 0 and 1 are rows, 2 and 3 columns.
    UIWidgetPtr makeContainer(std::string_view width, std::string_view height, uint8_t direction = 0)
    {
        const UIWidgetPtr container = makeHtml("container");
        container->setDisplay(DisplayFlex);
        container->setFlexDirection(direction);
        container->setWidth(std::string(width));
        container->setHeight(std::string(height));
        return container;
    }

    UIWidgetPtr makeItem(const UIWidgetPtr& parent, int width, int height)
    {
        // The id comes from the child count before the item is added, so the first one is "item1".
        const UIWidgetPtr item = makeHtml("item" + std::to_string(parent->getChildCount() + 1), parent);
        item->setWidth(std::to_string(width) + "px");
        item->setHeight(std::to_string(height) + "px");
        return item;
    }

    static std::vector<Rect> rectsOf(const UIWidgetPtr& container)
    {
        std::vector<Rect> rects;
        for (const UIWidgetPtr& child : container->getChildren())
            rects.push_back(child->getRect());
        return rects;
    }
};

// Two items use 200 of the 250 px; a third would need 300, so it opens a second line at y = 20.
TEST_F(FlexLayoutTest, wrappingRowBreaksLinesWhereTheNextItemNoLongerFits)
{
    const UIWidgetPtr row = makeContainer("250px", "auto");
    row->setFlexWrap(1);
    for (int i = 0; i < 3; ++i)
        makeItem(row, 100, 20);
    row->layoutFlex();
    EXPECT_EQ(rectsOf(row), (std::vector<Rect>{Rect(0, 0, 100, 20), Rect(100, 0, 100, 20), Rect(0, 20, 100, 20)}));
    EXPECT_EQ(row->getHeight(), 40) << "the height comes from the two lines";
}

TEST_F(FlexLayoutTest, overflowShrinksItemsInProportionToShrinkTimesBaseSize)
{
    const UIWidgetPtr row = makeContainer("150px", "20px");
    makeItem(row, 100, 20);
    // The shrink weights are 1 x 100 and 3 x 100, so the items lose 12.5 and 37.5. Position and
    // width are rounded separately, which is why the widths add up to 151 in a container of 150.
    makeItem(row, 100, 20)->setFlexShrink(3);
    row->layoutFlex();
    // 50 too many, shared 100 : 300: 87.5 and 62.5, rounded half away from zero.
    EXPECT_EQ(rectsOf(row), (std::vector<Rect>{Rect(0, 0, 88, 20), Rect(88, 0, 63, 20)}));
}

// Of the 150 px left over each item would get 50 and grow to 100. The first stops at 70, so the
// other two divide 300 - 70 = 230 into 115 each, and the third starts at 70 + 115 = 185.
TEST_F(FlexLayoutTest, anItemFrozenAtItsMaximumLeavesItsShareToASecondRound)
{
    const UIWidgetPtr row = makeContainer("300px", "20px");
    makeItem(row, 50, 20)->setMaxWidth(70);
    makeItem(row, 50, 20);
    makeItem(row, 50, 20);
    for (const UIWidgetPtr& item : row->getChildren())
        item->setFlexGrow(1);
    row->layoutFlex();
    EXPECT_EQ(rectsOf(row), (std::vector<Rect>{Rect(0, 0, 70, 20), Rect(70, 0, 115, 20), Rect(185, 0, 115, 20)}));
}

// The free space is 200 - 2 x 50 - 10 = 90. Centred, half of it comes first: 45, then 45 + 50 + 10
// = 105. A reversed row starts at the far end, so its first item is at 200 - 50 = 150 and the next
// at 150 - 10 - 50 = 90.
TEST_F(FlexLayoutTest, justifyContentPlacesTwoItemsInNinetyPixelsOfFreeSpace)
{
    struct Case
    {
        const char* name;
        uint8_t direction;
        uint8_t justify;
        int first;
        int second;
    };
    const Case cases[] = {
        {"flex-start", 0, 0, 0, 60},
        {"flex-end", 0, 1, 90, 150},
        {"center", 0, 2, 45, 105},
        {"space-between", 0, 3, 0, 150},
        {"space-around", 0, 4, 28, 133},
        {"space-evenly", 0, 5, 40, 130},
        {"row-reverse flex-start", 1, 0, 150, 90},
        {"column space-evenly", 2, 5, 40, 130},
        {"column-reverse flex-end", 3, 1, 60, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const bool column = row.direction >= 2;
        // The 200 px side follows the main axis, so row and column cases share the same numbers.
        const UIWidgetPtr container = makeContainer(column ? "50px" : "200px", column ? "200px" : "50px", row.direction);
        container->setGap(10, 10);
        container->setJustifyContent(row.justify);
        makeItem(container, 50, 50);
        makeItem(container, 50, 50);
        container->layoutFlex();
        const std::vector<Rect> rects = rectsOf(container);
        EXPECT_EQ(column ? rects[0].y1 : rects[0].x1, row.first);
        EXPECT_EQ(column ? rects[1].y1 : rects[1].x1, row.second);
        // Each case builds its own container, so the widgets of this one go first.
        widgets.destroyAll();
    }
}

TEST_F(FlexLayoutTest, alignContentPlacesThreeLinesInOneHundredAndTwentyPixelsOfFreeSpace)
{
    struct Case
    {
        const char* name;
        uint8_t wrap;
        uint8_t alignContent;
        std::vector<int> tops;
    };
    // Three lines of 20 and two gaps of 10 in 200 px; each item keeps its height.
    const Case cases[] = {
        {"stretch", 1, 0, {0, 70, 140}},
        {"flex-start", 1, 1, {0, 30, 60}},
        {"flex-end", 1, 2, {120, 150, 180}},
        {"center", 1, 3, {60, 90, 120}},
        {"space-between", 1, 4, {0, 90, 180}},
        {"space-around", 1, 5, {25, 95, 165}},
        {"space-evenly", 1, 6, {40, 100, 160}},
        {"wrap-reverse flex-start", 2, 1, {60, 30, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr container = makeContainer("100px", "200px");
        container->setFlexWrap(row.wrap);
        container->setGap(10, 0);
        // Code 1 is flex-start. Stretching would make the items as high as their lines and break
        // the check for 20.
        container->setAlignItems(1);
        container->setAlignContent(row.alignContent);
        // Two items of 60 do not fit into 100 px, so each one gets a line of its own.
        for (int i = 0; i < 3; ++i)
            makeItem(container, 60, 20);
        container->layoutFlex();
        std::vector<int> tops;
        for (const Rect& rect : rectsOf(container)) {
            tops.push_back(rect.y1);
            EXPECT_EQ(rect.height(), 20);
        }
        EXPECT_EQ(tops, row.tops);
        widgets.destroyAll();
    }
}

// Order -1 goes to x = 0 and order 0 to 10; the two items of order 1 follow at 20 and 30, the
// earlier child first. The expected list is in child order, not in the order on screen.
TEST_F(FlexLayoutTest, itemsAreLaidOutByOrderThenByPlaceAmongTheChildren)
{
    const UIWidgetPtr row = makeContainer("300px", "10px");
    for (const int order : {1, 0, 1, -1})
        makeItem(row, 10, 10)->setFlexOrder(order);
    row->layoutFlex();
    std::vector<int> xs;
    for (const Rect& rect : rectsOf(row))
        xs.push_back(rect.x1);
    EXPECT_EQ(xs, (std::vector<int>{20, 10, 30, 0}));
}

// The item starts at 5 + 3 = 8 and gets the inner 90 px less its margins: 90 - 3 - 2 = 85.
TEST_F(FlexLayoutTest, aSingleLineTakesTheWholeInnerHeightOfAFixedHeightContainer)
{
    // 90 px and the padding: a rect of 100.
    const UIWidgetPtr row = makeContainer("90px", "90px");
    row->setPadding(5);
    const UIWidgetPtr item = makeHtml("item", row);
    item->setWidth("40px");
    item->setHeight("auto");
    item->setMarginTop(3);
    item->setMarginBottom(2);
    row->layoutFlex();
    EXPECT_EQ(item->getRect(), Rect(5, 8, 40, 85));
}

// Flex-end gives 50 - 20 = 30. Centred, the item and its margin leave 25 px, so y is 12.5 + 5 =
// 17.5, rounded to 18. The item of 80 is cut to the 45 px below its margin.
TEST_F(FlexLayoutTest, crossAlignmentOfAnItemThatDoesNotStretch)
{
    struct Case
    {
        const char* name;
        uint8_t alignItems;
        // 0 leaves the choice to the container. The other codes are one higher than those of
        // alignItems: flex-end is 3 here and 2 there.
        uint8_t alignSelf;
        int height;
        int expectedY;
        int expectedHeight;
    };
    // A 50 px line and an item whose height the markup fixes; its top margin is 5.
    const Case cases[] = {
        {"flex-start", 1, 0, 20, 5, 20},
        {"flex-end", 2, 0, 20, 30, 20},
        {"center", 3, 0, 20, 18, 20},
        {"align-self overrides", 1, 3, 20, 30, 20},
        {"stretch keeps a fixed height", 0, 0, 20, 5, 20},
        {"taller than the line: cut", 1, 0, 80, 5, 45},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr container = makeContainer("100px", "50px");
        container->setAlignItems(row.alignItems);
        const UIWidgetPtr item = makeItem(container, 10, row.height);
        std::static_pointer_cast<TestHtmlNode>(item->getHtmlNode())->styles["height"] = std::to_string(row.height) + "px";
        item->setMarginTop(5);
        item->setAlignSelf(row.alignSelf);
        container->layoutFlex();
        EXPECT_EQ(item->getY(), row.expectedY);
        EXPECT_EQ(item->getHeight(), row.expectedHeight);
        widgets.destroyAll();
    }
}

// The 100 px left over go into the auto margin, so the second item ends at the right edge and the
// first stays at 50 in spite of its grow factor.
TEST_F(FlexLayoutTest, autoMarginsTakeTheFreeSpaceInsteadOfGrowing)
{
    const UIWidgetPtr row = makeContainer("200px", "10px");
    const UIWidgetPtr first = makeItem(row, 50, 10);
    first->setFlexGrow(1);
    const UIWidgetPtr second = makeItem(row, 50, 10);
    second->setMarginLeftAuto();
    row->layoutFlex();
    EXPECT_EQ(rectsOf(row), (std::vector<Rect>{Rect(0, 0, 50, 10), Rect(150, 0, 50, 10)}));
}

// The second item starts at 30 + 4 = 34, and the automatic height is 34 + 16 = 50. The HTML layout
// is asked to measure the "fit-content" item, but not the one with a height in pixels.
TEST_F(FlexLayoutTest, aColumnSizesItselfFromItsItemsAndAsksTheHtmlLayoutToMeasureThem)
{
    RecordingHtmlLayout layout;
    const UIWidgetPtr column = makeContainer("60px", "auto", 2);
    column->setGap(4, 0);
    makeItem(column, 60, 30);
    const UIWidgetPtr measured = makeHtml("measured", column);
    measured->setWidth("60px");
    measured->setHeight("fit-content");
    measured->setPixelHeight(16);
    // Drops what was recorded while the widgets were built, so the comparison covers layoutFlex()
    // alone.
    layout.calls.clear();
    column->layoutFlex();
    EXPECT_EQ(rectsOf(column), (std::vector<Rect>{Rect(0, 0, 60, 30), Rect(0, 34, 60, 16)}));
    EXPECT_EQ(column->getHeight(), 50);
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"measureHeight:measured", "absoluteChildren:container"}));
}

TEST_F(FlexLayoutTest, thirtyThreeNestedContainersLayOutThirtyTwoAndWarnOnce)
{
    UIWidgetPtr outer = makeContainer("300px", "50px");
    std::vector<UIWidgetPtr> nested;
    // The step reads nested.back(), so the body must append the new container before it ends. With
    // the outer one this makes 33 levels.
    for (UIWidgetPtr parent = outer; nested.size() < 32; parent = nested.back()) {
        const UIWidgetPtr inner = makeHtml("level" + std::to_string(nested.size() + 2), parent);
        inner->setDisplay(DisplayFlex);
        inner->setFlexGrow(1);
        inner->setHeight("auto");
        // The innermost has a height already, which stretching replaces.
        if (nested.size() == 31)
            inner->setPixelHeight(10);
        nested.push_back(inner);
    }
    const LogCapture log;
    outer->layoutFlex();
    for (const UIWidgetPtr& inner : nested)
        EXPECT_EQ(inner->getWidth(), 300) << inner->getId();
    size_t warnings = 0;
    for (const std::string& line : log.lines())
        warnings += widgettest::occurrences(line, "layoutFlex: maximum nesting depth (32) exceeded, skipping layout");
    EXPECT_EQ(warnings, 1u);

    // The depth is back to 0: the innermost container lays out its own child now.
    const UIWidgetPtr leaf = makeHtml("leaf", nested.back());
    const LogCapture again;
    nested.back()->layoutFlex();
    EXPECT_FALSE(again.saw("maximum nesting depth"));
    // A height of 10 here would mean that the stretched height never reached the innermost
    // container.
    EXPECT_EQ(leaf->getHeight(), 50) << "stretched to the height the outermost fixes";
}

// Sizes far outside the integer range once made an undefined conversion.
TEST_F(FlexLayoutTest, hugeFlexValuesStayWithinTheIntegerRange)
{
    const UIWidgetPtr row = makeContainer("100px", "10px");
    const UIWidgetPtr item = makeItem(row, 10, 10);
    item->setFlexBasis(FlexBasis::Pixels, 1e30f);
    // With shrinking allowed, the item could be brought back to the container's 100 px, and the
    // huge size would not reach the conversion to integers.
    item->setFlexShrink(0);
    makeItem(row, 10, 10)->setFlexGrow(std::numeric_limits<float>::max());
    row->layoutFlex();
    EXPECT_EQ(item->getX(), 0);
    EXPECT_GT(item->getRect().x2, 0);
    EXPECT_LE(static_cast<int64_t>(item->getRect().x2), std::numeric_limits<int32_t>::max());
}

// The sizes a style sheet gives reach the node's CSS values, not its
// attributes: a row's own width and an item's own height hold.
TEST_F(FlexLayoutTest, aSheetsWidthAndHeightHoldAgainstTheAncestorsWidthAndStretching)
{
    // The wider page shows which width counts: the row's 300 leaves 280 to grow by, so the item
    // gets 10 + 280 = 290. Measured against the page's 500 it would be 490.
    const UIWidgetPtr page = makeHtml("page");
    page->setWidth("500px");
    const UIWidgetPtr row = makeHtml("row", page);
    row->setDisplay(DisplayFlex);
    row->setWidth("300px");
    row->setHeight("100px");
    const UIWidgetPtr grown = makeItem(row, 10, 40);
    grown->setFlexGrow(1);
    const UIWidgetPtr stretched = makeItem(row, 10, 40);
    std::static_pointer_cast<TestHtmlNode>(stretched->getHtmlNode())->styles["height"] = "auto";
    row->layoutFlex();
    EXPECT_EQ(grown->getRect(), Rect(0, 0, 290, 40));
    EXPECT_EQ(stretched->getRect(), Rect(290, 0, 10, 100)) << "a node that leaves its height open stretches";
}
