// The flow placement of HTML widgets: the anchors each case of the decision
// gets, in their order (block and inline flow, wrapping, floats, clear,
// table cells, placements, absolute boxes, container alignment, the
// children of flex and table containers), one pass placing a line that
// wraps, and the scroll bars of boxes set to overflow scroll.

#include <framework/html/layout/htmlflowplacement.h>

#include <framework/events/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmldocument.h>
#include <framework/ui/html/htmllayout.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/layouts/uiboxlayout.h>
#include <framework/ui/uimanager.h>

#include <support/logcapture.h>
#include <support/testhtmlnode.h>
#include <support/widgetfixture.h>

#include <functional>
#include <sstream>

namespace {

// The switch has no default, so AnchorNone, and a value outside the enum, both end at "none" below
// it.
std::string edgeName(Fw::AnchorEdge edge)
{
    switch (edge) {
    case Fw::AnchorTop: return "top";
    case Fw::AnchorBottom: return "bottom";
    case Fw::AnchorLeft: return "left";
    case Fw::AnchorRight: return "right";
    case Fw::AnchorVerticalCenter: return "vcenter";
    case Fw::AnchorHorizontalCenter: return "hcenter";
    case Fw::AnchorNone: break;
    }
    return "none";
}

// The widget's anchors in their order, as "edge:hooked.edge" words.
std::string anchorsOf(const UIWidgetPtr& widget)
{
    // An empty result covers three cases the tests don't tell apart: no anchor layout for the
    // widget, no group in that layout, and a group without anchors. The rows that expect "" rely
    // on this.
    const UIAnchorLayoutPtr layout = widget->getAnchoredLayout();
    const UIAnchorGroupPtr group = layout ? layout->getAnchorGroup(widget) : nullptr;
    if (!group)
        return "";
    std::ostringstream out;
    // The group's own order is kept, not sorted, so an expectation fixes the order in which the
    // anchors were added: "top:l.bottom left:l.right" and "left:l.right top:l.bottom" are
    // different results.
    for (const UIAnchorPtr& anchor : group->getAnchors()) {
        if (out.tellp() > 0)
            out << ' ';
        // The hooked id is printed as the anchor holds it, so a relative word such as "next" can
        // stand where another anchor has a sibling's id such as "a". Margins and offsets are not
        // printed; a wrong distance would not show here.
        out << edgeName(anchor->getAnchoredEdge()) << ':' << anchor->getHookedWidgetId() << '.' << edgeName(anchor->getHookedEdge());
    }
    return out.str();
}

// A box of a case: its id, display and size, and what else it sets.
struct Box
{
    // The rows fill these fields by position, so their order matters. {"a"} alone gives an
    // inline-block box of 50 x 20, and two of those take 100 of the container's 150 pixels.
    std::string id;
    DisplayType display = DisplayInlineBlock;
    int width = 50;
    int height = 20;
    // Empty unless the row gives one. placeBoxes tests it before the call, because calling an
    // empty std::function throws.
    std::function<void(UIWidget&)> extra = {};
};

// Writes to the element's node, not to the widget, so the widget must have come from makeHtml: the
// node is dereferenced without a check.
void setStyle(UIWidget& widget, const std::string& property, const std::string& value)
{
    widget.getHtmlNode()->setInlineStyle(property, value);
}

} // namespace

// The tests call update() on the placement themselves and read the anchors back at once. Only
// oneRefreshPassPlacesAWrappedLine goes through the dispatcher and an installed HtmlLayout.
class HtmlFlowPlacementTest : public WidgetTest
{
protected:
    // A widget of a document, `width` by `height`, under the parent.
    UIWidgetPtr makeHtml(const std::string& id, const UIWidgetPtr& parent, DisplayType display, int width, int height)
    {
        const UIWidgetPtr widget = make(id, parent);
        // Node and widget are linked in both directions before the display is set, so that
        // whatever reacts to the display already finds a complete element.
        const auto node = makeTestHtmlNode();
        node->widget = widget;
        widget->setHtmlNode(node);
        widget->setDisplay(display);
        widget->setRect(Rect(0, 0, width, height));
        // Every widget made here gets an anchor layout for its own children, so the result can
        // serve as a container too; the cell test nests a table, a row and a cell this way.
        widget->setLayout(UIAnchorLayout::create(widget));
        return widget;
    }

    // A 150-px container of the display with left-aligned text, as pages have it.
    UIWidgetPtr makeContainer(DisplayType display, const UIWidgetPtr& parent = nullptr, const std::string& id = "parent")
    {
        // The width of 150 is what the wrap cases count against: two boxes of 60 fit with 120, a
        // third makes 180 and wraps.
        const UIWidgetPtr container = makeHtml(id, parent, display, 150, 400);
        // Set before a case's own containerSetup runs, so a row that wants centred or right text
        // simply overrides it.
        container->setTextAlign(Fw::AlignLeft);
        return container;
    }

    // Places the boxes in order under the container, as one refresh pass does.
    std::vector<UIWidgetPtr> placeBoxes(const UIWidgetPtr& container, const std::vector<Box>& boxes)
    {
        // Creation and placement are two separate loops: each update() must see the full list of
        // siblings, including the ones behind it. With a single loop the first box would be placed
        // as if it were alone.
        std::vector<UIWidgetPtr> made;
        for (const Box& box : boxes) {
            const UIWidgetPtr widget = makeHtml(box.id, container, box.display, box.width, box.height);
            // Runs after makeHtml, so it can change what the constructor-like defaults set, and
            // before any box of the row is placed.
            if (box.extra)
                box.extra(*widget);
            made.push_back(widget);
        }
        for (const UIWidgetPtr& widget : made)
            placement.update(*widget);
        return made;
    }

    // One object serves all rows of a table within a test, so what it remembers between calls must
    // not leak from one container into the next. googletest builds a new fixture, and with it a
    // new placement, for each test.
    html::HtmlFlowPlacement placement;
};

// An aggregate filled by position in the table below; a new field in the middle would shift the
// rows.
struct FlowCase
{
    const char* name;
    DisplayType container;
    // Called for each row without a test for emptiness, so a row with nothing to set passes the
    // do-nothing lambda.
    std::function<void(UIWidget&)> containerSetup;
    // In sibling order, which is also the order of placement. At least one box is needed, as the
    // test reads the last.
    std::vector<Box> boxes;
    // The anchors of the last box.
    const char* anchors;
};

TEST_F(HtmlFlowPlacementTest, eachFlowCaseGetsItsAnchorsInOrder)
{
    const auto floatLeft = [](UIWidget& widget) { widget.setCssFloat(1); };
    const auto floatRight = [](UIWidget& widget) { widget.setCssFloat(2); };
    const auto none = [](UIWidget&) {};
    // The sizes sit close to the limit of 150. Two boxes of 70 make 140: 20 of padding would make
    // 160 and wrap if it counted, while a margin of 11 makes 151 and does wrap. In a block, a
    // third box of 60 goes below the tallest of its line (a, 30 high); in a list item the same
    // boxes give b.bottom, the box just before. After a wrap the count restarts: 100 + 40 fits
    // beside b, although all three together make 240.
    const FlowCase cases[] = {
        // Inline boxes aligned by a block container's text alignment; a box that
        // wraps goes below the tallest of the line above.
        {"first inline box", DisplayBlock, none, {{"a"}}, "left:parent.left top:parent.top"},
        {"fitting inline box", DisplayBlock, none, {{"a"}, {"b"}}, "left:a.right vcenter:a.vcenter"},
        {"wrapping inline box", DisplayBlock, none, {{"a", DisplayInlineBlock, 100}, {"b", DisplayInlineBlock, 100}},
            "left:parent.left top:a.bottom"},
        {"wrapping below the tallest of the line", DisplayBlock, none,
            {{"a", DisplayInlineBlock, 60, 30}, {"b", DisplayInlineBlock, 60, 10}, {"c", DisplayInlineBlock, 60}},
            "left:parent.left top:a.bottom"},
        {"centred text: a box that does not follow is centred", DisplayBlock,
            [](UIWidget& container) { container.setTextAlign(Fw::AlignCenter); }, {{"a"}}, "hcenter:parent.hcenter top:parent.top"},
        {"right text: a following box hangs from the next", DisplayBlock,
            [](UIWidget& container) { container.setTextAlign(Fw::AlignRight); }, {{"a"}, {"b"}}, "right:next.left vcenter:a.vcenter"},
        // The wrap test counts margins, never padding.
        {"padding does not wrap", DisplayBlock, none,
            {{"a", DisplayInlineBlock, 70}, {"b", DisplayInlineBlock, 70, 20, [](UIWidget& box) { box.setPaddingLeft(20); }}},
            "left:a.right vcenter:a.vcenter"},
        {"a margin wraps", DisplayBlock, none,
            {{"a", DisplayInlineBlock, 70}, {"b", DisplayInlineBlock, 70, 20, [](UIWidget& box) { box.setMarginLeft(11); }}},
            "left:parent.left top:a.bottom"},
        // The same flow where the container does not align: the line so far decides.
        {"first inline box in a list item", DisplayListItem, none, {{"a"}}, "left:parent.left top:parent.top"},
        {"fitting inline box in a list item", DisplayListItem, none, {{"a"}, {"b"}}, "left:a.right top:a.top"},
        {"wrapping inline box in a list item", DisplayListItem, none,
            {{"a", DisplayInlineBlock, 60, 30}, {"b", DisplayInlineBlock, 60, 10}, {"c", DisplayInlineBlock, 60}},
            "left:parent.left top:b.bottom"},
        {"the line width starts again on the second line", DisplayListItem, none,
            {{"a", DisplayInlineBlock, 100}, {"b", DisplayInlineBlock, 100}, {"c", DisplayInlineBlock, 40}}, "left:b.right top:b.top"},
        // Blocks below a line go below its tallest box; a tie keeps the first.
        {"block below the taller second box", DisplayBlock, none,
            {{"a", DisplayInlineBlock, 50, 10}, {"b", DisplayInlineBlock, 50, 30}, {"c", DisplayBlock}}, "left:parent.left top:b.bottom"},
        {"block below the taller first box", DisplayBlock, none,
            {{"a", DisplayInlineBlock, 50, 30}, {"b", DisplayInlineBlock, 50, 10}, {"c", DisplayBlock}}, "left:parent.left top:a.bottom"},
        {"block below equally tall boxes", DisplayBlock, none, {{"a"}, {"b"}, {"c", DisplayBlock}}, "left:parent.left top:a.bottom"},
        {"justify-items centre", DisplayBlock, [](UIWidget& container) { container.setJustifyItems(1); },
            {{"a", DisplayBlock}, {"b", DisplayBlock}}, "hcenter:parent.hcenter top:a.bottom"},
        {"align-items centre centres vertically alone", DisplayBlock,
            [](UIWidget& container) {
                // The row above sets justify-items alone and keeps "top:a.bottom". With
                // align-items added, the vertical centre of the parent takes the place of that
                // anchor, so b is no longer below a.
                container.setJustifyItems(1);
                setStyle(container, "align-items", "center");
            },
            {{"a", DisplayBlock}, {"b", DisplayBlock}}, "hcenter:parent.hcenter vcenter:parent.vcenter"},
        // Floats.
        {"block beside a left float", DisplayBlock, none, {{"l", DisplayBlock, 40, 40, floatLeft}, {"a", DisplayBlock}},
            "left:l.right right:parent.right top:parent.top"},
        {"left float after a left float", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft}, {"m", DisplayBlock, 40, 40, floatLeft}}, "left:l.right top:l.top"},
        {"right float after a left float and a block", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft}, {"a", DisplayBlock}, {"r", DisplayBlock, 40, 40, floatRight}},
            "right:parent.right top:a.top"},
        {"right float after a left float alone", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft}, {"r", DisplayBlock, 40, 40, floatRight}}, "right:parent.right top:parent.top"},
        {"inline-end floats right", DisplayBlock, none, {{"r", DisplayBlock, 40, 40, [](UIWidget& box) { box.setCssFloat(4); }}},
            "right:parent.right top:parent.top"},
        {"inline box beside a left float", DisplayListItem, none, {{"l", DisplayBlock, 40, 40, floatLeft}, {"a"}},
            "left:l.right top:parent.top"},
        // Clear: the top goes below the float, the flow adds the horizontal anchors.
        {"clear left", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft}, {"a", DisplayBlock, 50, 20, [](UIWidget& box) { box.setCssClear(1); }}},
            "top:l.bottom left:l.right right:parent.right"},
        {"clear both takes the lower float", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft}, {"r", DisplayBlock, 40, 60, floatRight},
                {"a", DisplayBlock, 50, 20, [](UIWidget& box) { box.setCssClear(3); }}},
            "top:r.bottom left:l.right right:parent.right"},
        {"a cleared float keeps its top", DisplayBlock, none,
            {{"l", DisplayBlock, 40, 40, floatLeft},
                {"m", DisplayBlock, 40, 40,
                    [](UIWidget& box) {
                        // Float and clear on one box: clear adds "top:l.bottom" first, and the
                        // float then adds its left anchor only. Without clear, the same two floats
                        // give "top:l.top".
                        box.setCssFloat(1);
                        box.setCssClear(4);
                    }}},
            "top:l.bottom left:l.right"},
        // Containers that place their children themselves, or in rows and columns.
        {"nothing inside a flex container", DisplayFlex, none, {{"a", DisplayBlock}, {"b"}}, ""},
        {"a float in a table is not floating", DisplayTable, none, {{"l", DisplayBlock, 40, 40, floatLeft}},
            "left:parent.left right:parent.right top:parent.top"},
        {"table rows stack", DisplayTable, none, {{"a", DisplayTableRow}, {"b", DisplayTableRow}},
            "left:parent.left right:parent.right top:a.bottom"},
        {"table caption", DisplayTable, none, {{"a", DisplayTableRow}, {"c", DisplayTableCaption}},
            "left:parent.left right:parent.right top:parent.top"},
        {"table column", DisplayTable, none, {{"c", DisplayTableColumn}}, "left:parent.left top:parent.top bottom:parent.bottom"},
        {"cells follow in a row", DisplayTableRow, none, {{"a", DisplayTableCell}, {"b", DisplayTableCell}}, "top:parent.top left:a.right"},
        {"grid items follow each other", DisplayGrid, none, {{"a", DisplayBlock}, {"b", DisplayBlock}}, "left:a.right top:a.top"},
        // Absolute boxes hang from the parent by their set offsets.
        {"absolute with both horizontal offsets", DisplayBlock, none,
            {{"a", DisplayBlock, 50, 20,
                [](UIWidget& box) {
                    // The 5 pixels don't appear in the expected text, as anchorsOf prints edges
                    // only. What counts is which sides have an offset; with none for top or
                    // bottom, the box still gets "top:parent.top".
                    box.setPositionType(1);
                    box.setCssOffset(Fw::AnchorLeft, CssLength::Pixels, 5);
                    box.setCssOffset(Fw::AnchorRight, CssLength::Pixels, 5);
                }}},
            "right:parent.right left:parent.left top:parent.top"},
        {"absolute with only the right offset", DisplayBlock, none,
            {{"a", DisplayBlock, 50, 20,
                [](UIWidget& box) {
                    // One horizontal offset gives one horizontal anchor: there is no left anchor
                    // here, so the box is not stretched between both sides as in the row above.
                    box.setPositionType(1);
                    box.setCssOffset(Fw::AnchorRight, CssLength::Pixels, 5);
                }}},
            "right:parent.right top:parent.top"},
        {"absolute with the bottom offset", DisplayBlock, none,
            {{"a", DisplayBlock, 50, 20,
                [](UIWidget& box) {
                    // The bottom offset replaces the default top anchor, and with no horizontal
                    // offset the left edge is used.
                    box.setPositionType(1);
                    box.setCssOffset(Fw::AnchorBottom, CssLength::Pixels, 5);
                }}},
            "left:parent.left bottom:parent.bottom"},
        {"absolute with top and bottom offsets", DisplayBlock, none,
            {{"a", DisplayBlock, 50, 20,
                [](UIWidget& box) {
                    // Offsets on both sides keep both anchors, which ties the height to the parent
                    // instead of to the box's own 20 pixels.
                    box.setPositionType(1);
                    box.setCssOffset(Fw::AnchorTop, CssLength::Pixels, 5);
                    box.setCssOffset(Fw::AnchorBottom, CssLength::Pixels, 5);
                }}},
            "left:parent.left top:parent.top bottom:parent.bottom"},
        // Siblings that take no part are counted out of the flow.
        {"an absolute box is not the previous box", DisplayListItem, none,
            {{"a"}, {"x", DisplayBlock, 50, 20, [](UIWidget& box) { box.setPositionType(1); }}, {"b"}}, "left:a.right top:a.top"},
        {"a hidden box is not the previous box", DisplayListItem, none, {{"a"}, {"x", DisplayNone}, {"b"}}, "left:a.right top:a.top"},
        {"a box out of the flow is not the previous box", DisplayListItem, none,
            {{"a"}, {"x", DisplayBlock, 50, 20, [](UIWidget& box) { box.setHtmlFlow(false); }}, {"b"}}, "left:a.right top:a.top"},
        // The explicit placement wins over everything else.
        {"placement top-right", DisplayTableCell, none,
            {{"a", DisplayBlock, 50, 20,
                [](UIWidget& box) {
                    // Position and container are picked to compete with the placement: an absolute
                    // box inside a table cell still gets just the two anchors of "top-right".
                    box.setPositionType(1);
                    box.setPlacement("top-right");
                }}},
            "right:parent.right top:parent.top"},
        {"display none", DisplayBlock, none, {{"a", DisplayNone}}, ""},
    };
    for (const FlowCase& row : cases) {
        SCOPED_TRACE(row.name);
        // A new container for each row, so that anchors, floats and line widths of one case can't
        // reach the next.
        const UIWidgetPtr container = makeContainer(row.container);
        row.containerSetup(*container);
        const std::vector<UIWidgetPtr> boxes = placeBoxes(container, row.boxes);
        // EXPECT rather than ASSERT: a failing row is reported under its name, the container below
        // is still destroyed and the remaining rows still run.
        EXPECT_EQ(anchorsOf(boxes.back()), row.anchors);
        container->destroy();
    }
}

TEST_F(HtmlFlowPlacementTest, thePlacementWordsAnchorTwoEdgesToTheParent)
{
    // The order within the text is part of the check. Corners name the horizontal edge first, the
    // words with "-center" name their edge first and then the centre, and "center" alone starts
    // with the vertical one.
    const std::pair<const char*, const char*> cases[] = {
        {"top-left", "left:parent.left top:parent.top"},
        {"top-right", "right:parent.right top:parent.top"},
        {"bottom-left", "left:parent.left bottom:parent.bottom"},
        {"bottom-right", "right:parent.right bottom:parent.bottom"},
        {"top-center", "top:parent.top hcenter:parent.hcenter"},
        {"bottom-center", "bottom:parent.bottom hcenter:parent.hcenter"},
        {"left-center", "left:parent.left vcenter:parent.vcenter"},
        {"right-center", "right:parent.right vcenter:parent.vcenter"},
        {"center", "vcenter:parent.vcenter hcenter:parent.hcenter"},
    };
    const UIWidgetPtr container = makeContainer(DisplayBlock);
    // The same box takes all nine words in turn, so each update() must replace the anchors of the
    // word before; if it only added to them, the second row would already show more than two.
    const UIWidgetPtr box = makeHtml("a", container, DisplayInline, 20, 20);
    for (const auto& [word, anchors] : cases) {
        SCOPED_TRACE(word);
        box->setPlacement(word);
        placement.update(*box);
        EXPECT_EQ(anchorsOf(box), anchors);
    }
}

// The cell's "text-align" and "vertical-align" reach its content, climbing
// only through the parts of a table.
TEST_F(HtmlFlowPlacementTest, aCellsAlignmentPlacesItsContent)
{
    struct CellCase
    {
        const char* name;
        // Pairs of property and value, set as inline styles on the cell itself.
        std::vector<std::pair<std::string, std::string>> cellStyles;
        // The text-align of the block around the table; it is set only if the text has a first
        // character.
        const char* aboveTableAlign;
        std::vector<Box> boxes;
        const char* anchors;
        // The box whose anchors are looked at; the last one without.
        const char* target = nullptr;
    };
    // In the last row x and y take 120 of the cell's 150 pixels and z would make 180, so it wraps;
    // it goes below x, which is 30 high against 10 for y.
    const CellCase cases[] = {
        {"a centred cell centres its one child", {{"text-align", "center"}, {"vertical-align", "middle"}}, "", {{"x"}},
            "hcenter:parent.hcenter vcenter:parent.vcenter"},
        {"right and bottom", {{"text-align", "right"}, {"vertical-align", "bottom"}}, "", {{"x"}},
            "right:parent.right bottom:parent.bottom"},
        {"the table passes its alignment down", {}, "", {{"x"}}, "hcenter:parent.hcenter top:parent.top"},
        {"a block above the table does not", {}, "center", {{"x"}}, "left:parent.left top:parent.top"},
        {"a second inline box follows the first", {{"text-align", "center"}}, "", {{"x"}, {"y"}}, "left:x.right vcenter:x.vcenter"},
        {"the first of two boxes starts at the top", {{"text-align", "center"}}, "", {{"x"}, {"y", DisplayBlock}},
            "hcenter:parent.hcenter top:parent.top", "x"},
        {"a block goes below the previous box", {{"text-align", "right"}}, "", {{"x"}, {"y", DisplayBlock}},
            "right:parent.right top:x.bottom"},
        {"a wrapping inline box goes below the tallest", {}, "",
            {{"x", DisplayInlineBlock, 60, 30}, {"y", DisplayInlineBlock, 60, 10}, {"z", DisplayInlineBlock, 60}},
            "hcenter:parent.hcenter top:x.bottom"},
    };
    for (const CellCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Named "outer" because the id "parent" belongs to the cell in this test, the direct
        // parent of the boxes looked at.
        const UIWidgetPtr outer = makeContainer(DisplayBlock, nullptr, "outer");
        if (*row.aboveTableAlign)
            setStyle(*outer, "text-align", row.aboveTableAlign);
        const UIWidgetPtr table = makeHtml("table", outer, DisplayTable, 150, 400);
        // The table is given its own alignment only when neither the cell nor the block above has
        // one, so a row tests one source of alignment at a time.
        if (!*row.aboveTableAlign && row.cellStyles.empty())
            setStyle(*table, "text-align", "center");
        // The row between table and cell sets no style, so an alignment from the table has to
        // climb through it to reach the content.
        const UIWidgetPtr tableRow = makeHtml("row", table, DisplayTableRow, 150, 400);
        const UIWidgetPtr cell = makeHtml("parent", tableRow, DisplayTableCell, 150, 400);
        for (const auto& [property, value] : row.cellStyles)
            setStyle(*cell, property, value);
        const std::vector<UIWidgetPtr> boxes = placeBoxes(cell, row.boxes);
        EXPECT_EQ(anchorsOf(row.target ? cell->getChildById(row.target) : boxes.back()), row.anchors);
        // Destroying the outermost block takes the table, row, cell and boxes with it.
        outer->destroy();
    }
}

// Placing the boxes of a list one after another reuses what was seen of the
// earlier ones; a change to them, a later pass or a changed list must be seen.
TEST_F(HtmlFlowPlacementTest, aPlacementSeesTheSiblingsAsTheyAreNow)
{
    // Boxes of 70: a and b take 140, c would make 210 and wraps. All are 20 high, and a tie keeps
    // the first, hence a.bottom.
    const UIWidgetPtr container = makeContainer(DisplayBlock);
    const std::vector<UIWidgetPtr> boxes =
        placeBoxes(container, {{"a", DisplayInlineBlock, 70}, {"b", DisplayInlineBlock, 70}, {"c", DisplayInlineBlock, 70}});
    const UIWidgetPtr& c = boxes[2];
    ASSERT_EQ(anchorsOf(c), "left:parent.left top:a.bottom");

    // A first box replaced by a wider one: b now opens the second line.
    boxes[0]->destroy();
    // Made without a parent because a parent given here would put it behind the others. Position 1
    // is the front of the list, which the next expectation depends on.
    const UIWidgetPtr wide = makeHtml("wide", nullptr, DisplayInlineBlock, 100, 20);
    container->insertChild(1, wide);
    // Only c is placed again; b still has its anchors from the first round. The result must
    // therefore come from the sizes as they are: 100 + 70 makes 170, so b opens a line, and c fits
    // beside it with 140.
    placement.update(*c);
    EXPECT_EQ(anchorsOf(c), "left:b.right vcenter:b.vcenter");

    // In the next pass, a narrower first box takes b onto its line again,
    // and c wraps below them.
    placement.update(*boxes[1]);
    // Resized after b was placed, so anything remembered from that call is out of date. The new
    // pass has to drop it: 60 + 70 makes 130, c would make 200 and wraps, and equal heights choose
    // the first box, "wide".
    wide->setRect(Rect(0, 0, 60, 20));
    g_htmlRefreshQueue.runPass();
    placement.update(*c);
    EXPECT_EQ(anchorsOf(c), "left:parent.left top:wide.bottom");
}

TEST_F(HtmlFlowPlacementTest, widgetsOutsideTheFlowKeepTheirAnchors)
{
    const UIWidgetPtr container = makeContainer(DisplayBlock);
    const UIWidgetPtr outOfFlow = makeHtml("bar", container, DisplayBlock, 10, 10);
    // This box has a node but is taken out of the flow, while "plain" below never gets a node;
    // update() must leave both alone.
    outOfFlow->setHtmlFlow(false);
    const UIWidgetPtr plain = make("plain", container);
    for (const UIWidgetPtr& widget : {outOfFlow, plain}) {
        // An anchor the flow would not choose for a first box, which gets "top:parent.top" in the
        // cases above. If it is still there, and alone, update() neither cleared nor added
        // anything.
        widget->addAnchor(Fw::AnchorTop, "parent", Fw::AnchorBottom);
        placement.update(*widget);
        EXPECT_EQ(anchorsOf(widget), "top:parent.bottom");
    }

    // A parent of another layout takes no anchors, and none are asked of it.
    const LogCapture log;
    const UIWidgetPtr boxParent = makeContainer(DisplayBlock, nullptr, "box");
    // Replaces the anchor layout that makeHtml installed.
    boxParent->setLayout(UIVerticalLayout::create(boxParent));
    const UIWidgetPtr child = makeHtml("child", boxParent, DisplayBlock, 10, 10);
    placement.update(*child);
    EXPECT_EQ(log.text(), "");
}

TEST_F(HtmlFlowPlacementTest, aWidgetSetToDisplayNoneLosesItsAnchors)
{
    const UIWidgetPtr container = makeContainer(DisplayBlock);
    const std::vector<UIWidgetPtr> boxes = placeBoxes(container, {{"a"}});
    // Makes sure there is something to lose; otherwise the last expectation would also hold for a
    // box that was never placed.
    ASSERT_NE(anchorsOf(boxes[0]), "");
    boxes[0]->setDisplay(DisplayNone);
    placement.update(*boxes[0]);
    EXPECT_EQ(anchorsOf(boxes[0]), "");
}

namespace {

// Forwards the placement step of the refresh pass; the box layout has
// nothing to do for boxes of set sizes.
class FlowPlacementLayout : public HtmlLayout
{
public:
    // In place of the program's layout, which comes back after.
    FlowPlacementLayout() : m_previous(htmlLayout()) { setHtmlLayout(this); }
    // Puts back what the constructor found, so objects of this kind must be destroyed in the
    // reverse order of their creation.
    ~FlowPlacementLayout() override { setHtmlLayout(m_previous); }
    // A copy would hold the same previous layout, and its destructor would put that back while the
    // original is still in use.
    FlowPlacementLayout(const FlowPlacementLayout&) = delete;
    FlowPlacementLayout& operator=(const FlowPlacementLayout&) = delete;

    void measureFitContent(UIWidget&, Axis) override {}
    void updateWhiteSpace(UIWidget&) override {}
    Size naturalTextSize(const UIWidget&) override { return {}; }
    void measureChildren(UIWidget&) override {}
    void layoutAbsoluteChildren(UIWidget&) override {}
    void refreshInheritedText(UIWidget&) override {}
    void updateBoxLayout(UIWidget&) override {}
    // The one step of the pass with an effect here; the others do nothing or return empty values,
    // so the boxes keep the sizes the test gave them.
    void updateFlowPlacement(UIWidget& widget) override { placement.update(widget); }
    UIWidgetPtr createWidgetFromHtml(std::string_view, const UIWidgetPtr&, int, bool) override { return nullptr; }
    std::optional<std::string> documentModuleName(int) override { return std::nullopt; }

    // Separate from the fixture's placement of the same name, which the refresh pass never
    // touches.
    html::HtmlFlowPlacement placement;

private:
    // Not owned; it must outlive this object, whose destructor hands it back.
    HtmlLayout* m_previous;
};

} // namespace

// Two 100-px boxes in a 150-px container: the pass puts the second on a line
// of its own, at the content's left edge.
TEST_F(HtmlFlowPlacementTest, oneRefreshPassPlacesAWrappedLine)
{
    // Declared before the widgets, so that it is already installed when they are made and goes
    // away only after the test's own pointers to them.
    const FlowPlacementLayout layout;
    const UIWidgetPtr root = make("root");
    root->setRect(Rect(0, 0, 400, 400));
    root->setLayout(UIAnchorLayout::create(root));
    const UIWidgetPtr container = makeContainer(DisplayBlock, root);
    // Leaves 140 of the 150 pixels for content and moves its corner, so a box placed at the
    // container's edge instead of the content's fails below.
    container->setPadding(5);
    const UIWidgetPtr first = makeHtml("first", container, DisplayInlineBlock, 100, 30);
    const UIWidgetPtr second = makeHtml("second", container, DisplayInlineBlock, 100, 30);
    // Setting their displays queued them, and the container, for placement.
    g_dispatcher.poll();

    EXPECT_EQ(second->getX(), container->getPaddingRect().left());
    // A lower bound, enough to show that the second box stands on a line of its own.
    EXPECT_GE(second->getY(), first->getRect().bottom());
    EXPECT_EQ(first->getPosition(), container->getPaddingRect().topLeft());
}

class ScrollBarTest : public WidgetLuaTest
{
protected:
    void SetUp() override
    {
        WidgetLuaTest::SetUp();
        static const char* const style =
            "VerticalScrollBar < UIWidget\n"
            "  width: 12\n"
            "  @setStep: function(self, step) calls = (calls or '') .. 'step ' .. step .. ';' end\n"
            "  @setPixelsScroll: function(self, on) calls = (calls or '') .. 'pixels ' .. tostring(on) .. ';' end\n";
        // The parsed document is only a wrapper; its first child is the style itself.
        g_ui.importStyleFromZBML(ZBMLDocument::parseString(style, "scrollbar.zbui", {})->children().front());
    }

    // A box between two siblings of a parent with anchors; its script notes
    // the bar it is given and where the bar stands then.
    UIWidgetPtr makeBox(bool withParent)
    {
        const UIWidgetPtr parent = widgets.make("parent");
        parent->setLayout(UIAnchorLayout::create(parent));
        widgets.make("before", parent);
        const UIWidgetPtr box = widgets.make("box", withParent ? parent : nullptr);
        // Added behind the box, so that a bar appended at the end of the parent can be told from
        // one inserted right beside the box.
        widgets.make("after", parent);
        // Puts the widget on the Lua stack; setGlobal then names it, so the script below can
        // define a function on this one box.
        luavalue_push(box);
        g_lua.setGlobal("box");
        // Clears the record, so each row starts from nothing. The bar's index is taken at the time
        // of the call, which also requires the bar to have its parent by then.
        run("calls = ''\n"
            "function box:setVerticalScrollBar(bar) calls = calls .. 'bar at ' .. bar:getParent():getChildIndex(bar) .. ';' end");
        return box;
    }
};

TEST_F(ScrollBarTest, eachChangeToScrollPutsABarBesideTheBox)
{
    struct Case
    {
        const char* name;
        // Set one after another on the same box.
        std::vector<uint8_t> overflows;
        DisplayType display;
        bool withParent;
        // Bars made over the whole sequence, not those in use at its end.
        size_t bars;
    };
    // A bar is made on each change to 2, not on each call: {2, 2} gives one, {2, 1, 2} gives two.
    // The first bar is not removed when the overflow changes to 1 in between.
    const Case cases[] = {
        {"once", {2}, DisplayBlock, true, 1},
        {"scroll twice is one change", {2, 2}, DisplayBlock, true, 1},
        {"scroll, hidden, scroll", {2, 1, 2}, DisplayBlock, true, 2},
        {"hidden, clip and auto make none", {1, 4, 3, 0}, DisplayBlock, true, 0},
        {"a box of display none gets a hidden bar", {2}, DisplayNone, true, 1},
        {"a box without a parent gets none", {2}, DisplayBlock, false, 0},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const LogCapture log;
        const UIWidgetPtr box = makeBox(row.withParent);
        // Set before the overflow, since the bar is expected to have the box's display when it is
        // made.
        box->setDisplay(row.display);
        for (const uint8_t overflow : row.overflows)
            box->setOverflow(overflow);
        EXPECT_EQ(box->getOverflow(), row.overflows.back());
        EXPECT_EQ(log.text(), "");
        if (!row.withParent) {
            // Without a parent there is nowhere to put a bar, so the box must not be told of one
            // either. The overflow itself is still stored, as checked above.
            EXPECT_EQ(text("calls"), "");
            box->destroy();
            continue;
        }

        const UIWidgetPtr parent = box->getParent();
        // The three are "before", "box" and "after". ASSERT, because the loop below indexes into
        // the children by the expected count.
        ASSERT_EQ(parent->getChildCount(), 3 + static_cast<int>(row.bars));
        // Each bar goes right after the box, before the bars made earlier.
        for (size_t at = 0; at < row.bars; ++at) {
            // Counted from zero here: "before" is 0, the box 1, and the bars start at 2.
            const UIWidgetPtr bar = parent->getChildren()[2 + at];
            // Out of the flow, so a later placement leaves the bar's anchors to the box in place.
            EXPECT_FALSE(bar->isHtmlFlow());
            EXPECT_EQ(bar->getDisplay(), row.display);
            EXPECT_EQ(bar->isVisible(), row.display != DisplayNone);
            // No left anchor: top and bottom give the bar the box's height, while its width is
            // left to the style.
            EXPECT_EQ(anchorsOf(bar), "top:box.top right:box.right bottom:box.bottom");
        }
        std::string calls;
        // Lua counts from one, so right after the box is 3. The second bar reports 3 as well,
        // because it pushes the earlier one on to 4. The text also fixes the order: the box gets
        // its bar first, then step and pixel scrolling are set.
        for (size_t made = 0; made < row.bars; ++made)
            calls += "bar at 3;step 48;pixels true;";
        EXPECT_EQ(text("calls"), calls);
        EXPECT_EQ(parent->getChildren().back()->getId(), "after");
        parent->destroy();
    }
}

TEST_F(ScrollBarTest, theBarTakesItsWidthFromItsStyleAndTheBoxsHeight)
{
    const UIWidgetPtr box = makeBox(true);
    box->setRect(Rect(10, 20, 100, 60));
    box->setOverflow(2);
    // The bar is found as the next sibling, which is where "after" stood before the overflow was
    // set.
    const UIWidgetPtr bar = box->getNextWidget();
    ASSERT_NE(bar, nullptr);
    // The box ends at 10 + 100 = 110, and a bar 12 wide that ends there starts at 98. Top and
    // height, 20 and 60, are the box's. The test runs no dispatcher poll in between, so the
    // rectangle must be right without one.
    EXPECT_EQ(bar->getRect(), Rect(98, 20, 12, 60));
    box->getParent()->destroy();
}
