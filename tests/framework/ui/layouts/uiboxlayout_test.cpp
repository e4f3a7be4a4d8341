// Rows, columns and grids: the sums of positions and spacings, hidden and
// fixed-size children, flow columns, line limits and fit-children.

#include <support/widgetfixture.h>

#include <framework/ui/layouts/uiboxlayout.h>
#include <framework/ui/layouts/uigridlayout.h>

// Checks the rectangles that box and grid layouts give a parent's children. The C++ tests build a
// parent with plain child widgets, install a layout, call update() and compare the results with
// literal rectangles; the Lua tests go through scripts or read the class tables. Children are
// placed within update(), while a parent that fits its children takes its new height later, when
// g_dispatcher.poll() runs, so the order of these two calls decides what a test sees.
class BoxLayoutTest : public WidgetTest
{
protected:
    // A parent at (0, 0, width, height) with children of the given sizes.
    UIWidgetPtr makeParentWithChildren(const Rect& rect, const std::vector<Size>& sizes)
    {
        const UIWidgetPtr parent = make("parent");
        parent->setRect(rect);
        for (size_t i = 0; i < sizes.size(); ++i)
            make("c" + std::to_string(i), parent)->setRect(Rect(Point(0, 0), sizes[i]));
        return parent;
    }

    static std::vector<Rect> rectsOf(const UIWidgetPtr& parent)
    {
        std::vector<Rect> rects;
        for (const UIWidgetPtr& child : parent->getChildren())
            rects.push_back(child->getRect());
        return rects;
    }
};

// Each top is the one before plus 10 px of height and the spacing: 0, 12, 24 with spacing 2, and
// 0, 7, 14 with -3. From the bottom the sums run back from 99, the last row inside: 99 - 10 = 89,
// then 89 - 2 - 10 = 77, then 65.
TEST_F(BoxLayoutTest, aVerticalLayoutStacksTheVisibleChildrenWithItsSpacing)
{
    struct Case
    {
        const char* name;
        int8_t spacing;
        bool hideMiddle;
        bool alignBottom;
        // A top of -1 marks a child whose rectangle is not compared, here the hidden one.
        std::vector<int> tops;
    };
    const Case cases[] = {
        {"spacing 2", 2, false, false, {0, 12, 24}},
        {"hidden child takes no space", 2, true, false, {0, -1, 12}},
        {"negative spacing overlaps", -3, false, false, {0, 7, 14}},
        {"from the bottom", 2, false, true, {65, 77, 89}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr parent = makeParentWithChildren(Rect(0, 0, 50, 100), {{10, 10}, {10, 10}, {10, 10}});
        // The index counts from 1, so 2 is the middle one of three.
        if (row.hideMiddle)
            parent->getChildByIndex(2)->setVisible(false);
        const auto layout = UIVerticalLayout::create(parent);
        layout->setSpacing(row.spacing);
        layout->setAlignBottom(row.alignBottom);
        parent->setLayout(layout);
        layout->update();
        for (size_t i = 0; i < row.tops.size(); ++i) {
            if (row.tops[i] < 0)
                continue;
            const Rect rect = parent->getChildByIndex(static_cast<int>(i) + 1)->getRect();
            EXPECT_EQ(rect.y1, row.tops[i]) << i;
            EXPECT_EQ(rect.height(), 10) << i;
            // Children without a fixed size fill the width.
            EXPECT_EQ(rect.x1, 0);
            EXPECT_EQ(rect.x2, 50 - 1);
        }
    }
}

// The children need 10 + 2 + 10 = 22, and the padding of 3 at both ends makes 28. The width is not
// fitted: padding on both sides leaves the children 44 of the 50 px, from x = 5 + 3 = 8.
TEST_F(BoxLayoutTest, fitChildrenResizesTheParentOnePassLater)
{
    const UIWidgetPtr parent = makeParentWithChildren(Rect(5, 5, 50, 100), {{10, 10}, {10, 10}});
    parent->setPadding(3);
    const auto layout = UIVerticalLayout::create(parent);
    layout->setSpacing(2);
    layout->setFitChildren(true);
    parent->setLayout(layout);
    layout->update();
    // The new height is still queued here; polling earlier would hide that delay.
    EXPECT_EQ(parent->getHeight(), 100);
    g_dispatcher.poll();
    EXPECT_EQ(parent->getRect(), Rect(5, 5, 50, 28));
    EXPECT_EQ(rectsOf(parent), (std::vector<Rect>{Rect(8, 8, 44, 10), Rect(8, 20, 44, 10)}));
}

TEST_F(BoxLayoutTest, fixedSizeChildrenKeepTheirSizeAndAlignByTheirTextAlignment)
{
    struct Case
    {
        Fw::AlignmentFlag align;
        // The left cases start at the left margin. The centred one halves what child and margins
        // leave over: (99 - 19 - 4 - 6) / 2 = 35.
        int expectedX;
    };
    // Content 0..99, child 20 wide (x2 - x1 = 19), margins 4 and 6.
    for (const Case& row : {Case{Fw::AlignLeft, 4}, Case{Fw::AlignTopLeft, 4}, Case{Fw::AlignRight, 35}, Case{Fw::AlignCenter, 35}}) {
        SCOPED_TRACE(row.align);
        const UIWidgetPtr parent = makeParentWithChildren(Rect(0, 0, 100, 100), {{20, 10}});
        const UIWidgetPtr child = parent->getFirstChild();
        // Without this the layout would stretch the child over the width, as in the stacking test.
        child->setFixedSize(true);
        child->setTextAlign(row.align);
        child->setMarginLeft(4);
        child->setMarginRight(6);
        parent->setLayout(UIVerticalLayout::create(parent));
        parent->getLayout()->update();
        EXPECT_EQ(child->getRect(), Rect(row.expectedX, 0, 20, 10));
    }
}

// Widths are kept and heights stretched to the parent's 30. From the right the sums run back from
// 99: 99 - 20 = 79, then 79 - 3 - 10 = 66.
TEST_F(BoxLayoutTest, aHorizontalLayoutPlacesLeftToRightOrFromTheRight)
{
    const UIWidgetPtr parent = makeParentWithChildren(Rect(0, 0, 100, 30), {{10, 5}, {20, 5}});
    const auto layout = UIHorizontalLayout::create(parent);
    layout->setSpacing(3);
    parent->setLayout(layout);
    layout->update();
    EXPECT_EQ(rectsOf(parent), (std::vector<Rect>{Rect(0, 0, 10, 30), Rect(13, 0, 20, 30)}));

    // No update() follows: the setter has to place the children again by itself.
    layout->setAlignRight(true);
    EXPECT_EQ(rectsOf(parent), (std::vector<Rect>{Rect(66, 0, 10, 30), Rect(79, 0, 20, 30)}));
}

// Flow derives the columns from the width: 100 / 32 gives 3, so 7 children take 3 lines. Two lines
// of 3 columns hold 6 children and leave the seventh unplaced. With 0 columns both getters return
// 0, yet the children stack as in one column.
TEST_F(BoxLayoutTest, gridCellsFollowColumnsFlowAndLineLimits)
{
    struct Case
    {
        const char* name;
        bool flow;
        uint8_t columns;
        uint16_t lines;
        int expectedColumns;
        int expectedLines;
        size_t placed;
    };
    const Case cases[] = {
        {"7 children flowing in 100 px", true, 1, 0, 3, 3, 7},
        {"2 lines of 3 columns", false, 3, 2, 3, 2, 6},
        {"0 columns is 1", false, 0, 0, 0, 0, 7},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr parent = makeParentWithChildren(Rect(0, 0, 100, 400), std::vector<Size>(7, Size(5, 5)));
        // Not laid out before it is installed.
        const auto grid = UIGridLayout::create(nullptr);
        grid->setCellSize(Size(32, 20));
        grid->setNumColumns(row.columns);
        grid->setNumLines(row.lines);
        grid->setFlow(row.flow);
        parent->setLayout(grid);
        grid->update();
        EXPECT_EQ(grid->getNumColumns(), row.expectedColumns);
        EXPECT_EQ(grid->getNumLines(), row.expectedLines);
        const int columns = std::max(1, row.expectedColumns);
        for (size_t i = 0; i < 7; ++i) {
            const Rect rect = parent->getChildByIndex(static_cast<int>(i) + 1)->getRect();
            if (i < row.placed) {
                const int column = static_cast<int>(i) % columns;
                const int lineNumber = static_cast<int>(i) / columns;
                EXPECT_EQ(rect, Rect(column * 32, lineNumber * 20, 32, 20)) << i;
            } else {
                // A child beyond the last cell keeps the rectangle it was made with.
                EXPECT_EQ(rect, Rect(0, 0, 5, 5)) << i;
            }
        }
    }
}

// The second cell starts at 30 + 4 = 34, and the left margin of 2 is taken out of the cell: x =
// 36, width 28. The second line starts at 10 + 4 = 14, so the fitted height is 24.
TEST_F(BoxLayoutTest, gridSpacingMarginsAndFitChildren)
{
    const UIWidgetPtr parent = makeParentWithChildren(Rect(0, 0, 100, 400), std::vector<Size>(3, Size(5, 5)));
    parent->getChildByIndex(2)->setMarginLeft(2);
    const auto grid = UIGridLayout::create(parent);
    grid->setCellSize(Size(30, 10));
    grid->setNumColumns(2);
    grid->setCellSpacing(4);
    grid->setFitChildren(true);
    parent->setLayout(grid);
    grid->update();
    EXPECT_EQ(rectsOf(parent), (std::vector<Rect>{Rect(0, 0, 30, 10), Rect(36, 0, 28, 10), Rect(0, 14, 30, 10)}));
    g_dispatcher.poll();
    EXPECT_EQ(parent->getHeight(), 24);

    // Auto spacing spreads the columns over the width: (100 - 60) / 1.
    grid->setAutoSpacing(true);
    // With 40 px of spacing the second cell starts at 30 + 40 = 70, and its margin adds 2.
    EXPECT_EQ(parent->getChildByIndex(2)->getX(), 72);
}

// Passing the parent to create() does not install the layout; setLayout() does. The ranges have
// inclusive ends: 0 to 9, two empty rows, then 12 to 21, which fits to a height of 22.
TEST_F(WidgetLuaTest, scriptsMakeLayoutsThatWaitToBeInstalled)
{
    run(R"(
        parent = UIWidget.create()
        parent:setRect({ x = 0, y = 0, width = 40, height = 100 })
        for i = 1, 2 do
            local child = UIWidget.create()
            child:setRect({ x = 0, y = 0, width = 10, height = 10 })
            parent:addChild(child)
        end
        layout = UIVerticalLayout.create(parent)
        installed = parent:getLayout() == layout
        layout:setSpacing(2)
        layout:setFitChildren(true)
        parent:setLayout(layout)
        layout:update()
        local first, second = parent:getChildByIndex(1):getRect(), parent:getChildByIndex(2):getRect()
        tops = first.y .. '..' .. (first.y + first.height - 1) .. ' ' .. second.y .. '..' .. (second.y + second.height - 1)
    )");
    EXPECT_EQ(text("installed"), "false");
    EXPECT_EQ(text("tops"), "0..9 12..21");
    g_dispatcher.poll();
    EXPECT_EQ(text("parent:getHeight()"), "22");
    EXPECT_EQ(text("layout:isUIBoxLayout() and layout:isUIVerticalLayout() and not layout:isUIGridLayout()"), "true");
    run("parent:destroy()");
}

TEST_F(WidgetLuaTest, theLayoutClassesHaveTheirBasesAndOnlyTheConcreteOnesAFactory)
{
    // ipairs keeps the order of the list, so the joined text can be compared as a whole.
    run(R"(
        local shown = {}
        for _, name in ipairs({ 'UILayout', 'UIBoxLayout', 'UIVerticalLayout', 'UIHorizontalLayout', 'UIGridLayout', 'UIAnchorLayout' }) do
            local class = _G[name]
            shown[#shown + 1] = name .. ':' .. class.__baseName .. ':' .. type(class.create)
        end
        result = table.concat(shown, ' ')
    )");
    EXPECT_EQ(text("result"),
        "UILayout:LuaObject:nil UIBoxLayout:UILayout:nil UIVerticalLayout:UIBoxLayout:function UIHorizontalLayout:UIBoxLayout:function "
        "UIGridLayout:UILayout:function UIAnchorLayout:UILayout:function");
}
