// The box layout of HTML widgets: sizes from the parent, from content and
// from the containing block, flex items measured by their content, text
// holders, absolutely positioned boxes laid out again.

#include "htmlboxlayoutfixture.h"

#include <functional>
#include <optional>

class HtmlBoxSizesTest : public HtmlBoxLayoutTest
{
public:
    // One row of the size table: how to build the widgets and what the checked one must measure
    // once the deferred passes have run.
    struct BoxCase
    {
        const char* name;
        // Builds the widgets under a plain 800 x 600 root and returns the one
        // checked; the deferred passes run after it.
        std::function<UIWidgetPtr(HtmlBoxSizesTest&, const UIWidgetPtr& root)> build;
        // The size with padding included: a box of zero content width and 3 pixels of padding is 6
        // wide.
        Size size;
        // In the order top, right, bottom, left. Left out, the margins are not compared at all,
        // which differs from expecting zeros.
        std::optional<EdgeValues<int32_t>> margins = std::nullopt;
    };

    // A block of 400 x 400 pixels with 10 pixels of padding on each side.
    UIWidgetPtr makePage(const UIWidgetPtr& root, DisplayType display = DisplayBlock)
    {
        const UIWidgetPtr page = makeBox("page", root, display);
        page->setPadding(10);
        // The style's width is that of the content, so 380 and twice 10 of padding make 400, and
        // percentages of children in the flow count from 380.
        page->setWidth("380px");
        page->setHeight("380px");
        return page;
    }
    // A positioned block of 200 x 400 pixels.
    UIWidgetPtr makeContainingBlock(const UIWidgetPtr& root)
    {
        const UIWidgetPtr block = makeBox("block", root);
        block->setPositionType(2);
        block->setWidth("200px");
        block->setHeight("400px");
        return block;
    }
    // Both sizes are auto, so that the offsets, the content or the limits a case adds decide them.
    // The box is laid out against its nearest positioned ancestor, not simply its parent.
    UIWidgetPtr makeAbsolute(const UIWidgetPtr& parent)
    {
        const UIWidgetPtr box = makeBox("box", parent);
        box->setPositionType(1);
        box->setWidth("auto");
        box->setHeight("auto");
        return box;
    }
    UIWidgetPtr makeFixed(const std::string& id, const UIWidgetPtr& parent, int width, int height)
    {
        const UIWidgetPtr box = makeBox(id, parent);
        box->setWidth(std::to_string(width) + "px");
        box->setHeight(std::to_string(height) + "px");
        return box;
    }

    // Builds a row under a fresh root, lets the deferred layout finish and only then reads the
    // size. Rows share one fixture, so each has to leave no widgets or queued work behind.
    void check(const BoxCase& row)
    {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr checked = row.build(*this, makeRoot());
        drain();
        EXPECT_EQ(checked->getSize(), row.size);
        if (row.margins)
            EXPECT_EQ(checked->getMargin(), *row.margins);
        widgets.destroyAll();
        // Runs whatever destroying the widgets has left in the queue, so that it cannot reach into
        // the next row.
        drain();
    }
};

TEST_F(HtmlBoxSizesTest, sizesResolveFromTheParentTheContentAndTheContainingBlock)
{
    using T = HtmlBoxSizesTest;
    const BoxCase cases[] = {
        {"an auto block fills its parent's inner width",
            [](T& t, const UIWidgetPtr& root) {
                // The page's inner width is 380, and without content or a set height the box stays
                // 0 high.
                const UIWidgetPtr div = t.makeBox("div", t.makePage(root));
                div->setWidth("auto");
                return div;
            },
            {380, 0}},
        {"50% of the parent's inner width",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr div = t.makeBox("div", t.makePage(root));
                // Half of 380 is 190, and 10% of the same inner height is 38.
                div->setWidth("50%");
                div->setHeight("10%");
                return div;
            },
            {190, 38}},
        {"30% on an inline box waits for nothing",
            [](T& t, const UIWidgetPtr& root) {
                // The percentage has no effect on an inline box, and with no content its size is 0
                // x 0.
                const UIWidgetPtr span = t.makeBox("span", t.makePage(root), DisplayInline);
                span->setWidth("30%");
                return span;
            },
            {0, 0}},
        {"abc reads as 0 pixels: as wide as the padding",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr div = t.makeBox("div", t.makePage(root));
                div->setPadding(3);
                // An unreadable length counts as 0, leaving the 3 pixels of padding on either
                // side.
                div->setWidth("abc");
                return div;
            },
            {6, 0}},
        {"a block flex item keeps its content width",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr item = t.makeBox("item", t.makePage(root, DisplayFlex));
                item->setWidth("auto");
                item->setHeight("auto");
                // Only the main axis follows this content of 120; across it the auto height is
                // stretched to the row's inner 380, not 20.
                t.makeFixed("content", item, 120, 20);
                return item;
            },
            {120, 380}},
        {"a flex item with only a text of its own takes the text's width",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr item = t.makeBox("item", t.makePage(root, DisplayFlex));
                item->setPadding(2);
                item->setWidth("auto");
                // Three glyphs of 6 pixels and twice 2 of padding give 22, although the item has
                // no child to measure.
                item->setText("abc");
                return item;
            },
            {3 * kGlyphWidth + 4, 380}},
        {"a fit-content box takes its content unwrapped: inline boxes side by side, a block on a line of its own",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr box = t.makeBox("box", t.makePage(root), DisplayInlineBlock);
                box->setWidth("fit-content");
                box->setHeight("fit-content");
                // Three times 150 is 450, wider than the page's 380, so the page's width must not
                // limit the measure or the third box would wrap.
                for (const char* id : {"a", "b", "c"})
                    t.makeFixed(id, box, 150, 20)->setDisplay(DisplayInlineBlock);
                // The block starts a line of its own and adds its 5 to the 20 of the first line;
                // its width of 30 changes nothing.
                t.makeFixed("d", box, 30, 5);
                return box;
            },
            {450, 25}},
        {"a column's content-sized item takes its content height",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr column = t.makePage(root, DisplayFlex);
                column->setFlexDirection(2);
                const UIWidgetPtr item = t.makeBox("item", column);
                // Along the column the height is the content's, 30 + 12 = 42, while the width is
                // stretched across to 380.
                item->setHeight("fit-content");
                t.makeFixed("first", item, 50, 30);
                t.makeFixed("second", item, 50, 12);
                return item;
            },
            {380, 42}},
        {"left 10px and right 20px in a 200 pixel block: 170, with the offsets as margins",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr box = t.makeAbsolute(t.makeContainingBlock(root));
                box->setCssOffset(Fw::AnchorLeft, CssLength::Pixels, 10);
                // With both sides given and an auto width, the offsets decide the width: 200 - 10
                // - 20 = 170.
                box->setCssOffset(Fw::AnchorRight, CssLength::Pixels, 20);
                return box;
            },
            {170, 0}, EdgeValues<int32_t>{0, 20, 0, 10}},
        {"top 25% of a 400 pixel block is a top margin of 100",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr box = t.makeAbsolute(t.makeContainingBlock(root));
                // Only the top is given, so the width is not stretched between two sides but taken
                // from the content.
                box->setCssOffset(Fw::AnchorTop, CssLength::Percent, 25);
                t.makeFixed("content", box, 40, 30);
                return box;
            },
            {40, 30}, EdgeValues<int32_t>{100, 0, 0, 0}},
        {"right and bottom with a fixed size and limits: the free sides follow",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr box = t.makeAbsolute(t.makeContainingBlock(root));
                box->setWidth("50px");
                // The limits win over the other sizes: 50 is cut to 40, and the auto height of an
                // empty box is raised from 0 to 60. The right offset is 10% of 200, so 20.
                box->setMaxWidth(40);
                box->setMinHeight(60);
                box->setCssOffset(Fw::AnchorRight, CssLength::Percent, 10);
                box->setCssOffset(Fw::AnchorBottom, CssLength::Pixels, 15);
                return box;
            },
            {40, 60}, EdgeValues<int32_t>{0, 20, 15, 0}},
        {"an absolute child of a flex container is sized after the items",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr row = t.makePage(root, DisplayFlex);
                // Makes the flex container itself the containing block. Its padding counts here:
                // left is 50% of 400, not of 380, which gives 200 and leaves 400 - 200 = 200 for
                // the width. The item's 50 pixels take nothing away, as the box is outside the
                // flow.
                row->setPositionType(2);
                t.makeFixed("item", row, 50, 20);
                const UIWidgetPtr box = t.makeAbsolute(row);
                box->setCssOffset(Fw::AnchorLeft, CssLength::Percent, 50);
                box->setCssOffset(Fw::AnchorRight, CssLength::Pixels, 0);
                return box;
            },
            {200, 0}, EdgeValues<int32_t>{0, 0, 0, 200}},
        {"an absolute box whose ancestors are all static keeps its size and margins",
            [](T& t, const UIWidgetPtr& root) {
                const UIWidgetPtr box = t.makeAbsolute(t.makePage(root));
                // With no positioned ancestor there is nothing to resolve the offset against, so
                // this size and the margin of 7 have to come through the layout unchanged.
                box->setRect(Rect(0, 0, 33, 44));
                box->setMarginLeft(7);
                box->setCssOffset(Fw::AnchorLeft, CssLength::Pixels, 10);
                return box;
            },
            {33, 44}, EdgeValues<int32_t>{0, 0, 0, 7}},
    };
    for (const BoxCase& row : cases)
        check(row);
}

// A content-sized flex item that measures within a pixel of its size keeps
// it: rounding must not move it back and forth.
TEST_F(HtmlBoxSizesTest, aFlexItemMeasuringOnePixelMoreKeepsItsWidth)
{
    const UIWidgetPtr root = makeRoot();
    const UIWidgetPtr row = makePage(root, DisplayFlex);
    const UIWidgetPtr item = makeBox("item", row, DisplayInlineBlock);
    // The content measures 101, which is what the two widths below are held against.
    makeFixed("content", item, 101, 20);
    drain();
    // At 100 the measure differs by one pixel and the width stays; at 98 it differs by three and
    // the item takes the measured 101.
    for (const int width : {100, 98}) {
        SCOPED_TRACE(width);
        // Sets the resolved width the next measure is compared with; the style is then put back to
        // fit-content, so that the flex pass measures the item instead of taking 100 or 98 as a
        // fixed width.
        item->setPixelWidth(width);
        item->setWidth("fit-content");
        row->layoutFlex();
        drain();
        EXPECT_EQ(item->getWidth(), width == 100 ? 100 : 101);
    }
}

TEST_F(HtmlBoxSizesTest, laidOutAgainAnAbsoluteBoxKeepsItsRectAndMarginsAndTakesNewStyleMargins)
{
    // The layout writes the resolved offsets into the same margins that the style sets, so a later
    // pass has to tell its own values from the style's. Here the first pass gives 200 - 10 - 20 -
    // 5 = 165 and leaves 10 as the left margin.
    const UIWidgetPtr root = makeRoot();
    const UIWidgetPtr box = makeAbsolute(makeContainingBlock(root));
    box->setMarginLeft(5);
    box->setCssOffset(Fw::AnchorLeft, CssLength::Pixels, 10);
    box->setCssOffset(Fw::AnchorRight, CssLength::Pixels, 20);
    drain();
    const Rect first = box->getRect();
    EXPECT_EQ(first.width(), 165) << "the style's margin is taken off the width";
    // If a pass took the left margin of 10 it wrote itself for the style's, the width would fall
    // to 160; the remembered 5 keeps it at 165.
    for (int pass = 0; pass < 2; ++pass) {
        layout.box.updateBoxLayout(*box);
        EXPECT_EQ(box->getRect(), first);
        EXPECT_EQ(box->getMargin(), (EdgeValues<int32_t>{0, 20, 0, 10}));
    }
    // This differs from the 10 that the layout left behind and so counts as a new style margin:
    // 200 - 10 - 20 - 8 = 162.
    box->setMarginLeft(8);
    layout.box.updateBoxLayout(*box);
    EXPECT_EQ(box->getWidth(), 162) << "a margin set since is the style's";
}

class HtmlTextHolderTest : public HtmlBoxLayoutTest
{};

// Each case lays out one text holder directly and then checks its size and which auto-resize
// switches it was left with. Horizontal auto-resize stays on only where the text may set its own
// width; vertical stays on in every case, as the height follows from the lines.
TEST_F(HtmlTextHolderTest, aTextHolderTakesItsWidthFromItsParentOrItsText)
{
    // "abcd" is 24 x 10 pixels in the synthetic font; at 16 it wraps in two lines.
    struct Case
    {
        const char* name;
        std::function<UIWidgetPtr(HtmlTextHolderTest&)> build;
        Size size;
        bool horizontal;
        // The siblings expected to be placed again, in order. Empty means that placements are not
        // checked, not that there must be none.
        std::vector<std::string> placed;
    };
    const Case cases[] = {
        {"in a fit-content parent: its natural width, both auto-resize switches",
            [](HtmlTextHolderTest& t) {
                const UIWidgetPtr parent = t.makeBox("parent", t.makeRoot(), DisplayInlineBlock);
                parent->setWidth("fit-content");
                return t.makeTextNode("text", parent, "abcd");
            },
            {24, 10}, true, {}},
        {"in a table cell narrower than the text: the cell's inner width, vertical only",
            [](HtmlTextHolderTest& t) {
                const UIWidgetPtr cell = t.makeBox("cell", t.makeRoot(), DisplayTableCell);
                cell->setWidth("fit-content");
                const UIWidgetPtr text = t.makeTextNode("text", cell, "abcd");
                // Lets the cell settle at its content width first, so that the narrowing below
                // works on a finished layout.
                drain();
                // The table narrows its cells.
                cell->setPadding(2);
                // Less twice 2 of padding, 16 pixels remain. Two glyphs take 12 and three would
                // take 18, so "abcd" breaks into two lines of 10 and is 20 high.
                cell->setPixelWidth(20);
                return text;
            },
            {16, 20}, false, {}},
        {"in a 300 pixel block: the block's width",
            [](HtmlTextHolderTest& t) {
                const UIWidgetPtr parent = t.makeBox("parent", t.makeRoot());
                parent->setWidth("300px");
                return t.makeTextNode("text", parent, "abcd");
            },
            {300, 10}, false, {}},
        {"beside an inline sibling: at most its natural width, the siblings placed again",
            [](HtmlTextHolderTest& t) {
                const UIWidgetPtr parent = t.makeBox("parent", t.makeRoot());
                parent->setWidth("300px");
                const UIWidgetPtr text = t.makeTextNode("text", parent, "abcd");
                t.makeBox("span", parent, DisplayInline);
                drain();
                // Drops what the first layout recorded, so that only placements caused by the pass
                // under test are compared.
                t.layout.placements.clear();
                // Starts the holder far wider than its text, so the layout has to bring it down to
                // the natural 24 and then move the sibling after it.
                text->setPixelWidth(300);
                return text;
            },
            {24, 10}, false, {"text", "span"}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr text = row.build(*this);
        layout.box.updateBoxLayout(*text);
        drain();
        EXPECT_EQ(text->getSize(), row.size);
        EXPECT_EQ(text->isTextHorizontalAutoResize(), row.horizontal);
        EXPECT_TRUE(text->isTextVerticalAutoResize());
        if (!row.placed.empty())
            EXPECT_EQ(layout.placements, row.placed);
        widgets.destroyAll();
        drain();
        // Cleared after the drain, since passes still queued could record placements of their own.
        layout.placements.clear();
    }
}

TEST_F(HtmlTextHolderTest, aTextInAFitContentBoxSizesTheBoxWithoutWrapping)
{
    const UIWidgetPtr box = makeBox("box", makeRoot(), DisplayInlineBlock);
    box->setWidth("fit-content");
    box->setHeight("fit-content");
    box->setPadding(1);
    const UIWidgetPtr text = makeTextNode("text", box, "ab cd ef");
    drain();
    // Eight glyphs with their blanks take 48 pixels, plus 2 of padding: 50 x 12. A wrapped text
    // would be higher and have a line break in its drawn text.
    EXPECT_EQ(box->getSize(), Size(8 * kGlyphWidth + 2, kGlyphHeight + 2));
    EXPECT_EQ(text->getDrawText(), "ab cd ef");

    // A longer text grows the box on the next pass.
    text->setText("ab cd ef gh");
    drain();
    // Eleven glyphs make 66 + 2 = 68. Measured at the old inner width of 48, the text would wrap
    // and the box would never grow.
    EXPECT_EQ(box->getWidth(), 11 * kGlyphWidth + 2);
}

// Only the outermost is queued again; the measure reaches the text through
// the boxes between, which are blocks and so measured only when marked.
TEST_F(HtmlTextHolderTest, aTextChangeInsideNestedFitContentBlocksResizesEachOfThem)
{
    UIWidgetPtr parent = makeRoot();
    std::vector<UIWidgetPtr> boxes;
    for (const char* id : {"outer", "middle", "inner"}) {
        // Each box becomes the parent of the next, so after the loop parent is the innermost one
        // and the text goes there.
        parent = makeBox(id, parent);
        parent->setWidth("fit-content");
        parent->setHeight("fit-content");
        boxes.push_back(parent);
    }
    const UIWidgetPtr text = makeTextNode("text", parent, "ab");
    drain();
    for (const UIWidgetPtr& box : boxes)
        EXPECT_EQ(box->getSize(), Size(2 * kGlyphWidth, kGlyphHeight)) << box->getId();
    // Every box has to go from 12 to 36 pixels wide. One that kept an old measure would hold its
    // ancestors at the old width too.
    text->setText("abcdef");
    drain();
    for (const UIWidgetPtr& box : boxes)
        EXPECT_EQ(box->getSize(), Size(6 * kGlyphWidth, kGlyphHeight)) << box->getId();
}

// The flex pass gives a stretched item its width and then has its text laid
// out again at that width, under its white-space.
TEST_F(HtmlBoxSizesTest, aFlexItemsTextWrapsAtTheWidthTheFlexPassGivesIt)
{
    const UIWidgetPtr row = makeBox("row", makeRoot(), DisplayFlex);
    row->setWidth("60px");
    row->setHeight("40px");
    const UIWidgetPtr item = makeBox("item", row);
    item->setHeight("auto");
    item->setText("aaaa bbbb cccc");
    // The text is 14 glyphs, 84 pixels, in a row of 60. As the only item it ends at the row's
    // width, whether it has to grow or to shrink to get there.
    item->setFlexGrow(1);
    item->setFlexShrink(1);
    drain();
    EXPECT_EQ(item->getWidth(), 60);
    // Ten glyphs fill the 60 pixels exactly, so the blank after "bbbb" stays on the first line and
    // the break follows it.
    EXPECT_EQ(item->getDrawText(), "aaaa bbbb \ncccc");

    nodeOf(item).styles["white-space"] = "nowrap";
    // At 70 pixels the 84 of the text still do not fit, so a single line can come only from the
    // changed white-space and not from the extra room.
    row->setWidth("70px");
    drain();
    EXPECT_EQ(item->getDrawText(), "aaaa bbbb cccc") << "nowrap lays the text out on one line";
    EXPECT_FALSE(item->isTextWrap());
}
