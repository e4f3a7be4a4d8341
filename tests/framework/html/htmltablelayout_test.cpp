// The layout of HTML tables on widget trees built by hand, as a document's
// elements would stand: which grid the cells make with their spans, the
// column widths the cells need and how they fit the table and its parent,
// the heights of rows, cells, groups and the table, and the column stage's
// one width per cell position.

#include <framework/html/layout/htmltablecolumns.h>
#include <framework/html/layout/htmltablegrid.h>
#include <framework/html/layout/htmltablelayout.h>

#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>
#include <support/widgetfixture.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using TableAttributes = std::map<std::string, std::string, std::less<>>;

// Widgets of a document under a 1000 × 1000 page that is not one. The
// builders are public for the case tables' own builders.
class HtmlTableTest : public WidgetTest
{
public:
    // The page is made after the base fixture is set up, as it needs that fixture's widgets.
    void SetUp() override
    {
        WidgetTest::SetUp();
        page = newPage();
    }

    // Separate pages let the cases of one test use the same ids, such as "table" and "a", without
    // finding each other's widgets.
    UIWidgetPtr newPage()
    {
        UIWidgetPtr widget = make("page");
        widget->resize(1000, 1000);
        return widget;
    }

    // A widget without an html node or display type, used as a parent whose size limits the table.
    UIWidgetPtr plain(const std::string& id, const UIWidgetPtr& parent) { return make(id, parent); }

    // Sized by their content until a test gives them a size, as a
    // document's elements are.
    UIWidgetPtr element(DisplayType display, const UIWidgetPtr& parent, const std::string& id = {}, TableAttributes attributes = {})
    {
        // Node and widget refer to each other, and the node has its attributes before the widget
        // takes it.
        UIWidgetPtr widget = make(id, parent);
        const auto node = makeTestHtmlNode();
        node->widget = widget;
        node->attributes = std::move(attributes);
        widget->setHtmlNode(node);
        widget->setDisplay(display);
        widget->setWidth("auto");
        widget->setHeight("auto");
        return widget;
    }

    // A content-sized table: the given width is only the rect's, while the CSS width stays auto.
    // Such a table may be narrowed to its parent, unlike the one from fixedTable().
    UIWidgetPtr table(const UIWidgetPtr& parent, int width)
    {
        UIWidgetPtr widget = element(DisplayTable, parent, "table");
        widget->resize(width, 0);
        return widget;
    }

    // A table with a CSS width, in pixels or percent, given as text with its unit. Both builders
    // use the id "table", by which expectGrid() finds it, so a page should hold one table.
    UIWidgetPtr fixedTable(const UIWidgetPtr& parent, const std::string& width)
    {
        UIWidgetPtr widget = element(DisplayTable, parent, "table");
        widget->setWidth(width);
        return widget;
    }

    UIWidgetPtr row(const UIWidgetPtr& parent) { return element(DisplayTableRow, parent); }

    // The width goes into the rect only. The grid stage takes it as the width the cell needs; a
    // test that wants a fixed cell calls setWidth() on the result.
    UIWidgetPtr cell(const UIWidgetPtr& parent, const std::string& id, int width, TableAttributes attributes = {})
    {
        UIWidgetPtr widget = element(DisplayTableCell, parent, id, std::move(attributes));
        widget->resize(width, 0);
        return widget;
    }

    int widthOf(const std::string& id) const { return widthIn(page, id); }
    // Static and given its root, so that cases with a page of their own can use it as well. The id
    // has to exist below the root, as the result is not checked.
    static int widthIn(const UIWidgetPtr& root, const std::string& id) { return root->recursiveGetChildById(id)->getWidth(); }

    UIWidgetPtr page;
};

// One reading of a span from a node's attributes, with the number expected.
struct SpanCase
{
    const char* name;
    TableAttributes attributes;
    const char* key;
    // Asked when the first key is absent or empty; an empty text means there is no second key.
    const char* secondKey;
    uint32_t span;
};

TEST(HtmlTableSpans, readSpanAttributeCapsAndFallsBackToOne)
{
    // The results stay between 1 and the limit of 1000: 5000 is cut to 1000, while 0, -2 and text
    // without digits fall back to 1. A fraction is rounded, so 2.5 gives 3.
    const SpanCase cases[] = {
        {"a plain number", {{"colspan", "3"}}, "colspan", "", 3},
        {"above the limit", {{"colspan", "5000"}}, "colspan", "", 1000},
        {"zero", {{"colspan", "0"}}, "colspan", "", 1},
        {"no digits", {{"colspan", "x"}}, "colspan", "", 1},
        {"negative", {{"colspan", "-2"}}, "colspan", "", 1},
        {"a fraction rounds", {{"colspan", "2.5"}}, "colspan", "", 3},
        {"absent", {}, "colspan", "", 1},
        {"the second key when the first is absent", {{"colrows", "2"}}, "rowspan", "colrows", 2},
        {"the second key when the first is empty", {{"rowspan", ""}, {"colrows", "4"}}, "rowspan", "colrows", 4},
        {"the first key wins", {{"rowspan", "3"}, {"colrows", "2"}}, "rowspan", "colrows", 3},
    };
    for (const SpanCase& row : cases) {
        SCOPED_TRACE(row.name);
        const auto node = makeTestHtmlNode();
        node->attributes = row.attributes;
        EXPECT_EQ(HtmlTableGrid::readSpanAttribute(HtmlTableGrid::kMaxSpan, node.get(), row.key, row.secondKey), row.span);
    }
    EXPECT_EQ(HtmlTableGrid::readSpanAttribute(HtmlTableGrid::kMaxSpan, nullptr, "colspan"), 1u) << "no node";
}

// One table and the widths expected after the grid stage. Widgets are named by id, and those not
// listed are not checked.
struct GridCase
{
    const char* name;
    // Builds the table under the page.
    std::function<void(HtmlTableTest&, const UIWidgetPtr& page)> build;
    std::vector<std::pair<const char*, int>> widths;
};

class HtmlTableGridTest : public HtmlTableTest
{
protected:
    // Runs the grid stage alone. HtmlTableLayout would run the column stage after it for a table,
    // and that replaces these widths with its own.
    void expectGrid(const GridCase& row)
    {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr root = newPage();
        // The builder has to leave a widget with the id "table" somewhere under the page, as the
        // next step looks it up.
        row.build(*this, root);
        HtmlTableGrid(*root->recursiveGetChildById("table")).layout();
        for (const auto& [id, width] : row.widths)
            EXPECT_EQ(widthIn(root, id), width) << id;
    }
};

TEST_F(HtmlTableGridTest, cellsTakeTheirPlacesWithTheirSpans)
{
    const GridCase cases[] = {
        {"a rowspan pushes the next row's first cell to column 1",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The columns need 30 and 70 and fill the 100 pixels exactly, so nothing is shared
                // out. Cell c needs only 10 but is 70 wide, which shows it stands in column 1.
                const UIWidgetPtr table = t.fixedTable(page, "100px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 30, {{"rowspan", "2"}});
                t.cell(first, "b", 70);
                t.cell(t.row(table), "c", 10);
            },
            {{"a", 30}, {"b", 70}, {"c", 70}}},
        {"colrows does the same without a rowspan",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                const UIWidgetPtr table = t.fixedTable(page, "100px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 30, {{"colrows", "2"}});
                t.cell(first, "b", 70);
                t.cell(t.row(table), "c", 10);
            },
            {{"c", 70}}},
        {"a colspan of 5000 spans 1000 columns",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The span is cut to 1000 columns of 2 pixels each. The second row's cell covers
                // one of them and makes a single column's width visible.
                const UIWidgetPtr table = t.fixedTable(page, "2000px");
                t.cell(t.row(table), "a", 0, {{"colspan", "5000"}});
                t.cell(t.row(table), "b", 0);
            },
            {{"a", 2000}, {"b", 2}}},
        {"colspans of 0 and without digits span one column",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The second row has two plain cells. Had a span in the first row counted for more
                // than one column, the widths would not be 150 throughout.
                const UIWidgetPtr table = t.fixedTable(page, "300px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 0, {{"colspan", "0"}});
                t.cell(first, "b", 0, {{"colspan", "x"}});
                const UIWidgetPtr second = t.row(table);
                t.cell(second, "c", 0);
                t.cell(second, "d", 0);
            },
            {{"a", 150}, {"b", 150}, {"c", 150}, {"d", 150}}},
        {"a column covered from above is skipped in the middle of a row",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The second row's d takes column 0, column 1 is still covered by b, and e goes on
                // to column 2, where it gets c's 30 pixels.
                const UIWidgetPtr table = t.fixedTable(page, "60px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 10);
                t.cell(first, "b", 20, {{"rowspan", "2"}});
                t.cell(first, "c", 30);
                const UIWidgetPtr second = t.row(table);
                t.cell(second, "d", 0);
                t.cell(second, "e", 0);
            },
            {{"d", 10}, {"e", 30}}},
        {"a span too wide for a gap moves past the covered columns after it",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // In the second row only column 1 is free between a and c, too narrow for two
                // columns. So d starts after c, in column 3, and the grid grows to five columns.
                const UIWidgetPtr table = t.fixedTable(page, "100px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 10, {{"rowspan", "2"}});
                t.cell(first, "b", 20);
                t.cell(first, "c", 30, {{"rowspan", "2"}});
                t.cell(t.row(table), "d", 0, {{"colspan", "2"}});
            },
            // Columns 10, 20, 30, 0, 0 share the 40 pixels left; d is in the last two.
            {{"a", 18}, {"b", 28}, {"c", 38}, {"d", 16}}},
        {"spans open for several rows push each later row further right",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // Each cell is still open when the next row begins, so a covers columns 0 and 1, b
                // 2 and 3, c 4 and 5. Six columns share 600 pixels, which gives each cell 200.
                const UIWidgetPtr table = t.fixedTable(page, "600px");
                for (const char* id : {"a", "b", "c"})
                    t.cell(t.row(table), id, 0, {{"colspan", "2"}, {"rowspan", "3"}});
            },
            {{"a", 200}, {"b", 200}, {"c", 200}}},
        {"side by side spans free their own columns as each closes",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // In the second row both a and b are open and c goes to column 2. In the third row
                // a has ended and b has not, so d gets column 0 and e again column 2.
                const UIWidgetPtr table = t.fixedTable(page, "60px");
                const UIWidgetPtr first = t.row(table);
                t.cell(first, "a", 10, {{"rowspan", "2"}});
                t.cell(first, "b", 20, {{"rowspan", "3"}});
                t.cell(t.row(table), "c", 30);
                const UIWidgetPtr third = t.row(table);
                t.cell(third, "d", 0);
                t.cell(third, "e", 0);
            },
            {{"c", 30}, {"d", 10}, {"e", 30}}},
        {"a rowspan past the last row is cut to the rows left",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // Only one row is left for b, so its span of 9 becomes 1. Each of the two columns
                // gets half of the 100 pixels.
                const UIWidgetPtr table = t.fixedTable(page, "100px");
                t.cell(t.row(table), "a", 0);
                const UIWidgetPtr second = t.row(table);
                t.cell(second, "b", 0, {{"rowspan", "9"}});
                t.cell(second, "c", 0);
            },
            {{"a", 50}, {"b", 50}, {"c", 50}}},
        {"the header group's rows are visited after the body group's",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The table starts without a width and takes the sum of its columns, 10 + 20, from
                // the header's cells, which need more than the body's.
                const UIWidgetPtr table = t.table(page, 0);
                const UIWidgetPtr head = t.row(t.element(DisplayTableHeaderGroup, table));
                t.cell(head, "h1", 10, {{"rowspan", "2"}});
                t.cell(head, "h2", 20);
                const UIWidgetPtr body = t.row(t.element(DisplayTableRowGroup, table));
                t.cell(body, "b1", 5);
                t.cell(body, "b2", 7);
            },
            // Visited first, the header's rowspan would push b1 into column 1.
            {{"table", 30}, {"b1", 10}, {"b2", 20}}},
    };
    for (const GridCase& row : cases)
        expectGrid(row);
}

TEST_F(HtmlTableGridTest, columnsFillTheTableAndFitTheParent)
{
    const GridCase cases[] = {
        {"a content-sized table spreads its width over the columns",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The columns need 40 and 60. The 200 pixels left of the 300 are split evenly, 100
                // to each, which gives 140 and 160 in both rows.
                const UIWidgetPtr table = t.table(page, 300);
                for (int rows = 0; rows < 2; ++rows) {
                    const UIWidgetPtr tableRow = t.row(table);
                    t.cell(tableRow, rows == 0 ? "a" : "c", 40);
                    t.cell(tableRow, rows == 0 ? "b" : "d", 60);
                }
            },
            {{"table", 300}, {"a", 140}, {"b", 160}, {"c", 140}, {"d", 160}}},
        {"a percentage cell is fixed at its part of the table",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // A quarter of 400 is fixed at 100, and the remaining 300 go to the column that is
                // not fixed.
                const UIWidgetPtr tableRow = t.row(t.fixedTable(page, "400px"));
                t.cell(tableRow, "a", 0)->setWidth("25%");
                t.cell(tableRow, "b", 0);
            },
            {{"a", 100}, {"b", 300}}},
        {"a pixel cell's width holds its padding",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The cell's rect is its 50 pixels plus 5 of padding on each side, which leaves 40
                // of the 100 for b.
                const UIWidgetPtr tableRow = t.row(t.fixedTable(page, "100px"));
                const UIWidgetPtr fixed = t.cell(tableRow, "a", 0);
                fixed->setPaddingHorizontal(5);
                fixed->setWidth("50px");
                t.cell(tableRow, "b", 0);
            },
            {{"a", 60}, {"b", 40}}},
        {"fixed cells all narrow with their columns when every column is fixed",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The fixed columns ask for 150 pixels and the parent has 60, so both are scaled
                // by the same factor: 100 becomes 40 and 50 becomes 20.
                const UIWidgetPtr narrow = t.plain("narrow", page);
                narrow->resize(60, 100);
                const UIWidgetPtr tableRow = t.row(t.table(narrow, 0));
                t.cell(tableRow, "a", 0)->setWidth("100px");
                t.cell(tableRow, "b", 0)->setWidth("50px");
            },
            {{"table", 60}, {"a", 40}, {"b", 20}}},
        {"only the columns that are not fixed shrink while the fixed ones fit",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The parent has 200 pixels and the fixed column keeps its 50, so the other two
                // have to fit into 150.
                const UIWidgetPtr narrow = t.plain("narrow", page);
                narrow->resize(200, 100);
                const UIWidgetPtr tableRow = t.row(t.table(narrow, 0));
                t.cell(tableRow, "a", 0)->setWidth("50px");
                t.cell(tableRow, "b", 300);
                t.cell(tableRow, "c", 100);
            },
            // 300 and 100 scaled to 150 make 112 and 37; the pixel left goes to the first.
            {{"table", 200}, {"a", 50}, {"b", 113}, {"c", 37}}},
        {"the parent's padding and the table's margins narrow the limit",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The limit is 130 less 20 of padding and 5 of left margin, which is 105; the
                // negative right margin does not widen it. Scaled to that, 300 and 100 make 78 and
                // 26, and the pixel left over goes to the first column.
                const UIWidgetPtr narrow = t.plain("narrow", page);
                narrow->resize(130, 100);
                narrow->setPaddingHorizontal(10);
                const UIWidgetPtr table = t.table(narrow, 0);
                table->setMarginLeft(5);
                table->setMarginRight(-50);
                const UIWidgetPtr tableRow = t.row(table);
                t.cell(tableRow, "a", 300);
                t.cell(tableRow, "b", 100);
            },
            {{"table", 105}, {"a", 79}, {"b", 26}}},
        {"a pixel table is never narrowed and keeps its width",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The cells need 400 pixels, more than the table's 300 and the parent's 100, and
                // yet keep their widths: a width in pixels limits neither the columns nor the
                // table here.
                const UIWidgetPtr narrow = t.plain("narrow", page);
                narrow->resize(100, 100);
                const UIWidgetPtr tableRow = t.row(t.fixedTable(narrow, "300px"));
                t.cell(tableRow, "a", 200);
                t.cell(tableRow, "b", 200);
            },
            {{"table", 300}, {"a", 200}, {"b", 200}}},
        {"a percentage table fits its columns into its own width",
            [](HtmlTableTest& t, const UIWidgetPtr& page) {
                // The limit is the 200 pixels of the table's rect, not half of the 1000-pixel
                // page, so 300 and 100 shrink to 150 and 50.
                const UIWidgetPtr table = t.fixedTable(page, "50%");
                table->resize(200, 0);
                const UIWidgetPtr tableRow = t.row(table);
                t.cell(tableRow, "a", 300);
                t.cell(tableRow, "b", 100);
            },
            {{"table", 200}, {"a", 150}, {"b", 50}}},
    };
    for (const GridCase& row : cases)
        expectGrid(row);
}

TEST_F(HtmlTableTest, aRowspanSharesItsHeightNeedAndTakesItsFirstRowsHeight)
{
    const UIWidgetPtr tableWidget = table(page, 100);
    const UIWidgetPtr first = row(tableWidget);
    const UIWidgetPtr spanning = cell(first, "a", 0, {{"rowspan", "2"}});
    // The content is 51 tall and no other cell has any, so the rowspan alone decides the row
    // heights. Each of its two rows takes half of the 51, rounded up to 26, which makes the table
    // 52.
    element(DisplayBlock, spanning)->resize(10, 51);
    const UIWidgetPtr beside = cell(first, "b", 0);
    const UIWidgetPtr second = row(tableWidget);
    const UIWidgetPtr below = cell(second, "c", 0);

    HtmlTableGrid(*tableWidget).layout();

    EXPECT_EQ(first->getHeight(), 26);
    EXPECT_EQ(second->getHeight(), 26);
    // The spanning cell gets the height of its first row, not the 52 pixels of both rows it
    // covers.
    EXPECT_EQ(spanning->getHeight(), 26);
    EXPECT_EQ(beside->getHeight(), 26);
    EXPECT_EQ(below->getHeight(), 26);
    EXPECT_EQ(tableWidget->getHeight(), 52);
    EXPECT_EQ(spanning->getCssHeight().computed, 26) << "a content-sized height is resolved";
    // The height was auto; the layout has to store its result and clear this flag, so that the
    // height no longer counts as open.
    EXPECT_FALSE(spanning->getCssHeight().needsComputing);
}

TEST_F(HtmlTableTest, aCellsContentHeightBreaksInlineBoxesIntoLinesAtItsInnerWidth)
{
    const UIWidgetPtr tableRow = row(table(page, 100));
    const UIWidgetPtr content = cell(tableRow, "a", 100);
    // Adds 2 and 3 to the height and nothing to the width, so the lines have the full 100 pixels.
    content->setPadding(2, 0, 3, 0);
    // Two boxes of 60 do not fit side by side into 100, so each makes a line of its own, 10 and 20
    // tall.
    element(DisplayInlineBlock, content)->resize(60, 10);
    element(DisplayInlineBlock, content)->resize(60, 20);
    element(DisplayBlock, content)->resize(80, 5);
    // This box and the floating one after it are each 100 tall and stand outside the flow.
    // Counted, either would push the row well past the expected 40.
    const UIWidgetPtr absolute = element(DisplayBlock, content);
    absolute->setPositionType(1);
    absolute->resize(10, 100);
    const UIWidgetPtr floating = element(DisplayInlineBlock, content);
    floating->setCssFloat(1);
    floating->resize(10, 100);

    HtmlTableGrid(*tableRow->getParent()).layout();

    // Two lines of 10 and 20, a block of 5, and the padding around them,
    // inside the cell's rect.
    EXPECT_EQ(tableRow->getHeight(), 40);
    EXPECT_EQ(content->getHeight(), 40);
}

TEST_F(HtmlTableTest, groupsCaptionsAndTheTableTakeTheirRowsSizes)
{
    const UIWidgetPtr tableWidget = table(page, 200);
    const UIWidgetPtr caption = element(DisplayTableCaption, tableWidget);
    // The caption's height of 15 is its own and counts in the table's height; its width of 0 is
    // replaced by the table's.
    caption->resize(0, 15);
    const UIWidgetPtr head = element(DisplayTableHeaderGroup, tableWidget);
    const UIWidgetPtr body = element(DisplayTableRowGroup, tableWidget);
    cell(row(head), "h", 0)->setHeight("10px");
    cell(row(body), "b1", 0)->setHeight("20px");
    const UIWidgetPtr lastRow = row(body);
    // The margin belongs to the group and not to the row: the body is 20 + 20 + 4 tall, while the
    // row itself stays at 20.
    lastRow->setMarginBottom(4);
    cell(lastRow, "b2", 0)->setHeight("20px");

    HtmlTableGrid(*tableWidget).layout();

    EXPECT_EQ(head->getSize(), Size(200, 10));
    EXPECT_EQ(body->getSize(), Size(200, 44)) << "a row's margins count in its group";
    EXPECT_EQ(lastRow->getSize(), Size(200, 20));
    EXPECT_EQ(caption->getWidth(), 200);
    EXPECT_EQ(tableWidget->getHeight(), 15 + 10 + 44);
    EXPECT_EQ(widthOf("b2"), 200);
}

// One cell of a column case, described by its CSS width, its content and its attributes.
struct ColumnCell
{
    const char* width;
    // The pixel width of its one child, 0 for no child.
    int content = 0;
    TableAttributes attributes = {};
};

// One table for both stages. The expected widths are laid out like the rows, one number for each
// cell and not for each column, so a spanning cell has a single entry.
struct ColumnCase
{
    const char* name;
    int tableWidth;
    std::vector<std::vector<ColumnCell>> rows;
    std::vector<std::vector<int>> widths;
};

// Covers how the column stage settles fixed widths, content and even shares, and what it does with
// left-over pixels and spans.
TEST_F(HtmlTableTest, theColumnStageGivesEveryColumnOneWidth)
{
    // An example of the rounds: of 300 pixels a share is 100, and content of 120 exceeds it and is
    // settled. The 180 left make shares of 90, which content of 95 exceeds. The last column gets
    // the remaining 85.
    const ColumnCase cases[] = {
        {"a pixel width is fixed, the rest is shared", 300, {{{"100px"}, {"auto"}, {"auto"}}}, {{100, 100, 100}}},
        {"a percentage takes its part of the table", 400, {{{"25%"}, {"auto"}}}, {{100, 300}}},
        {"content wider than a share takes its width", 300, {{{"auto", 200}, {"auto"}, {"auto"}}}, {{200, 50, 50}}},
        {"each round compares content with a share of what is left", 300, {{{"auto", 120}, {"auto", 95}, {"auto"}}}, {{120, 95, 85}}},
        {"the remainder of an even share goes to the first positions", 302, {{{"auto"}, {"auto"}, {"auto"}, {"auto"}}}, {{76, 76, 75, 75}}},
        {"widths past the table scale down, the pixel lost to the first", 100, {{{"80px"}, {"60px"}}}, {{58, 42}}},
        {"scaling keeps one pixel and takes back from the first that can give", 4, {{{"100px"}, {"1px"}, {"1px"}, {"1px"}}},
            {{2, 1, 1, 1}}},
        {"a percentage beyond 32 bits of the table stays in range", 100000, {{{"50000000%"}, {"auto"}}}, {{99999, 1}}},
        {"rows of any length share the columns", 300, {{{"100px"}, {"auto"}}, {{"auto"}}}, {{100, 200}, {100}}},
        {"a cell spanning columns takes them all", 300, {{{"auto"}, {"auto"}}, {{"auto", 0, {{"colspan", "2"}}}}}, {{150, 150}, {300}}},
        {"the pixels more of an even share follow their columns into a span", 302,
            {{{"auto"}, {"auto"}, {"auto"}}, {{"auto", 0, {{"colspan", "2"}}}, {"auto"}}}, {{101, 101, 100}, {202, 100}}},
        {"a cell below a rowspan takes its own column's width", 300, {{{"auto", 0, {{"rowspan", "2"}}}, {"100px"}}, {{"50px"}}},
            {{200, 100}, {100}}},
        {"a spanning cell's pixel width is shared by its columns", 300,
            {{{"240px", 0, {{"colspan", "2"}}}, {"auto"}}, {{"auto"}, {"auto"}, {"auto"}}}, {{240, 60}, {120, 120, 60}}},
    };
    for (const ColumnCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Each case has a page of its own, and its table width is a fixed pixel width.
        const UIWidgetPtr tableWidget = fixedTable(newPage(), std::to_string(row.tableWidth) + "px");
        std::vector<std::vector<UIWidgetPtr>> cells;
        for (const std::vector<ColumnCell>& rowCells : row.rows) {
            // The loop variable hides the fixture's method of the same name, hence the explicit
            // this.
            const UIWidgetPtr tableRow = this->row(tableWidget);
            cells.emplace_back();
            for (const ColumnCell& spec : rowCells) {
                // The cell's rect starts at 7 pixels, a width that no case expects, so a cell the
                // layout left untouched would be noticed.
                const UIWidgetPtr widget = cell(tableRow, {}, 7, spec.attributes);
                widget->setWidth(spec.width);
                // A cell's content is given as a child with a pixel width; the cell's own rect
                // would not count as content in the column stage.
                if (spec.content > 0)
                    element(DisplayBlock, widget)->setWidth(std::to_string(spec.content) + "px");
                cells.back().push_back(widget);
            }
        }
        HtmlTableLayout::layout(*tableWidget);
        for (size_t r = 0; r < cells.size(); ++r) {
            for (size_t i = 0; i < cells[r].size(); ++i) {
                const UIWidget& widget = *cells[r][i];
                EXPECT_EQ(widget.getWidth(), row.widths[r][i]) << "row " << r << " cell " << i;
                // The layout may change the cell's rect but not its declared width. stoi stops at
                // the unit and reads "100px" as 100; auto and percentage cells are passed over.
                if (widget.getCssWidth().unit == CssLength::Pixels)
                    EXPECT_EQ(widget.getCssWidth().value, std::stoi(row.rows[r][i].width)) << "only the rect changes";
            }
        }
    }
}

TEST_F(HtmlTableTest, theColumnStageLeavesATableWithoutWidthAlone)
{
    // With a width of zero there is nothing to distribute, and the column stage must return
    // without touching the cells.
    const UIWidgetPtr tableWidget = fixedTable(page, "0px");
    const UIWidgetPtr only = cell(row(tableWidget), "a", 0);
    // The grid is kept in a variable because the column stage reads the cells' places from it, so
    // it has to be laid out first.
    HtmlTableGrid grid(*tableWidget);
    grid.layout();
    // Set between the two stages, so a width other than 33 at the end could only come from the
    // column stage.
    only->resize(33, 0);
    HtmlTableColumns(*tableWidget, grid).layout();
    EXPECT_EQ(only->getWidth(), 33);
}

// Cells are border boxes, as pixel boxes are: padded cells tile their rows,
// and a cell spanning two columns is as wide as both.
TEST_F(HtmlTableTest, paddedCellsFillTheirColumnsAndRows)
{
    const UIWidgetPtr tableWidget = fixedTable(page, "200px");
    // The box makes each cell need 20 + 8 pixels of width and 12 + 8 of height. The columns are
    // wider than that, so only the height follows from the content.
    const auto paddedCell = [this](const UIWidgetPtr& parent, const std::string& id, TableAttributes attributes) {
        const UIWidgetPtr widget = cell(parent, id, 0, std::move(attributes));
        widget->setPadding(4);
        const UIWidgetPtr box = element(DisplayBlock, widget);
        box->setWidth("20px");
        box->setHeight("12px");
    };
    const UIWidgetPtr first = row(tableWidget);
    paddedCell(first, "c11", {});
    paddedCell(first, "c12", {});
    const UIWidgetPtr second = row(tableWidget);
    paddedCell(second, "c21", {{"colspan", "2"}});

    HtmlTableLayout::layout(*tableWidget);

    // Two columns share the 200 pixels, and the padding lies inside the 100 of each cell. Added
    // outside, it would make the cells overflow the row.
    for (const auto& [id, size] : {std::pair{"c11", Size(100, 20)}, {"c12", Size(100, 20)}, {"c21", Size(200, 20)}})
        EXPECT_EQ(page->recursiveGetChildById(id)->getSize(), size) << id;
    EXPECT_EQ(first->getSize(), Size(200, 20));
    EXPECT_EQ(second->getSize(), Size(200, 20));
    EXPECT_EQ(tableWidget->getSize(), Size(200, 40));
}

// The second argument is the level at which the search starts; the calls here begin at 0 and let
// the function go down by itself.
TEST_F(HtmlTableTest, fixedContentWidthAddsPaddingAndPositiveMarginsDownTo32Levels)
{
    EXPECT_EQ(HtmlTableColumns::fixedContentWidth(nullptr, 0), 0);

    const UIWidgetPtr leaf = element(DisplayBlock, page);
    leaf->setWidth("50px");
    leaf->setMarginLeft(3);
    // A negative margin does not reduce the result: 50 and the left margin of 3 make 53.
    leaf->setMarginRight(-2);
    EXPECT_EQ(HtmlTableColumns::fixedContentWidth(leaf.get(), 0), 53);
    leaf->setVisible(false);
    EXPECT_EQ(HtmlTableColumns::fixedContentWidth(leaf.get(), 0), 0) << "hidden";

    const UIWidgetPtr wrapper = element(DisplayBlock, page);
    wrapper->setPaddingHorizontal(4);
    // The element in the middle has no width of its own, so the search goes on to its child: 50
    // plus the wrapper's padding of 4 on each side is 58.
    element(DisplayBlock, element(DisplayBlock, wrapper))->setWidth("50px");
    EXPECT_EQ(HtmlTableColumns::fixedContentWidth(wrapper.get(), 0), 58);
    EXPECT_EQ(HtmlTableColumns::fixedContentWidth(element(DisplayBlock, page).get(), 0), 0) << "no children";

    // An element 32 levels below the top still counts; one level deeper it is no longer reached
    // and the result is 0.
    for (const int depth : {32, 33}) {
        SCOPED_TRACE(depth);
        const UIWidgetPtr top = element(DisplayBlock, page);
        UIWidgetPtr inner = top;
        for (int level = 0; level < depth; ++level)
            inner = element(DisplayBlock, inner);
        inner->setWidth("50px");
        EXPECT_EQ(HtmlTableColumns::fixedContentWidth(top.get(), 0), depth == 32 ? 50 : 0);
    }
}

// Tells the stages apart by the widths they leave: 40 and 60 as built, 140 and 160 after the grid
// stage, 150 throughout after the column stage.
class HtmlTableLayoutTest : public HtmlTableTest
{
protected:
    // The 300-pixel content-sized table of two rows of 40 and 60 pixel cells.
    void SetUp() override
    {
        HtmlTableTest::SetUp();
        tableWidget = table(page, 300);
        // Each string holds the ids of one row's two cells.
        for (const char* ids : {"ab", "cd"}) {
            const UIWidgetPtr tableRow = row(tableWidget);
            cell(tableRow, std::string(1, ids[0]), 40);
            cell(tableRow, std::string(1, ids[1]), 60);
        }
    }

    std::vector<int> cellWidths() const { return {widthOf("a"), widthOf("b"), widthOf("c"), widthOf("d")}; }

    UIWidgetPtr tableWidget;
};

// The grid stage starts from the cells' rects, but the column stage goes by their children. These
// cells have none, so the 300 pixels are split evenly and the difference between 40 and 60
// disappears.
TEST_F(HtmlTableLayoutTest, aTableRunsTheGridThenTheColumnStage)
{
    HtmlTableLayout::layout(*tableWidget);
    EXPECT_EQ(tableWidget->getWidth(), 300);
    EXPECT_EQ(cellWidths(), (std::vector<int>{150, 150, 150, 150}));
}

// Called for a single cell, the layout finds the table above it and sizes all of its cells, but
// stops after the grid stage.
TEST_F(HtmlTableLayoutTest, aTablePartRunsTheGridStageOfItsTable)
{
    HtmlTableLayout::layout(*page->recursiveGetChildById("c"));
    EXPECT_EQ(cellWidths(), (std::vector<int>{140, 160, 140, 160}));
}

// A block is no part of a table, and the stray cell stands under the page without a table above
// it. Neither call may reach the table that stands beside them.
TEST_F(HtmlTableLayoutTest, otherWidgetsAreLeftAlone)
{
    HtmlTableLayout::layout(*element(DisplayBlock, page));
    const UIWidgetPtr stray = element(DisplayTableCell, page, "stray");
    HtmlTableLayout::layout(*stray);
    EXPECT_EQ(cellWidths(), (std::vector<int>{40, 60, 40, 60}));
}

TEST_F(HtmlTableLayoutTest, theRefreshPassLaysOutAQueuedTable)
{
    // Notes the layout calls that the refresh pass makes. The table's layout is hooked in before
    // the dispatcher is polled, as the queued work runs there.
    RecordingHtmlLayout layout;
    layout.onBoxLayout = [](UIWidget& widget) { HtmlTableLayout::layout(widget); };
    // A content-sized width queues the box layout; its parts queued
    // themselves while the table was built, and their grid stages run too.
    tableWidget->setWidth("fit-content");
    g_dispatcher.poll();
    EXPECT_NE(std::find(layout.calls.begin(), layout.calls.end(), "boxLayout:table"), layout.calls.end());
    // The even widths show that the table's column stage has the last word, whatever the grid
    // stages of its parts left before it.
    EXPECT_EQ(cellWidths(), (std::vector<int>{150, 150, 150, 150}));
}

// The row has no cell and therefore no column, so the layout keeps the sizes of row and table,
// where it would otherwise set the row to the table's width.
TEST_F(HtmlTableTest, aTableWithoutCellsIsLeftAsItIs)
{
    const UIWidgetPtr tableWidget = table(page, 300);
    const UIWidgetPtr empty = row(tableWidget);
    empty->resize(20, 20);
    HtmlTableLayout::layout(*tableWidget);
    EXPECT_EQ(empty->getSize(), Size(20, 20));
    EXPECT_EQ(tableWidget->getWidth(), 300);
}

// Spans are outside text: a thousand cells, each spanning a thousand rows
// and columns, one a row, stand side by side in a million columns (each
// row's cell right of the earlier rows' open spans). The work follows the
// cells and their spans; rows × columns would be a billion steps.
TEST_F(HtmlTableTest, aThousandCellsSpanningAThousandEachWayStayCheap)
{
    // The width is chosen to give every column exactly 2 pixels, so a cell across 1000 columns is
    // 2000 wide and no remainder has to be shared out.
    const UIWidgetPtr tableWidget = fixedTable(page, "2000000px");
    std::vector<UIWidgetPtr> cells;
    // A span of 1000 rows is still open in each later row, so the cell of row 0 starts at column
    // 0, that of row 1 at column 1000, and the last one at column 999000.
    for (int index = 0; index < 1000; ++index)
        cells.push_back(cell(row(tableWidget), {}, 0, {{"colspan", "1000"}, {"rowspan", "1000"}}));

    HtmlTableGrid(*tableWidget).layout();

    // Asserted rather than expected, so that a wrong layout stops at the first cell instead of
    // reporting up to a thousand of them.
    for (const UIWidgetPtr& spanning : cells)
        ASSERT_EQ(spanning->getWidth(), 2000) << "two pixels in each of a million columns";
}

} // namespace
