// The reads of the children that the fused flex pass keeps between passes:
// after any change to an input, the next pass gives the general pass's
// rectangles and marks, and the kept reads serve only while nothing changed.

#include "flexfixture.h"

#include <framework/ui/layouts/flexpass.h>

#include <support/testhtmlnode.h>

#include <functional>

namespace {

using Change = std::function<void(const UIWidgetPtr& container, const UIWidgetPtr& item)>;

// A change is run once on each of two alike rows, so it must do the same to both: it works on the
// container and item passed in and keeps no state between calls.
struct ChangeCase
{
    const char* name;
    Change change;
};

} // namespace

// Compares two rows built alike, one laid out by the fused pass with its kept reads and the other
// by the general pass, which serves as the reference. Any input the kept reads fail to watch shows
// up as a difference between the two.
class FlexKeptItemsTest : public FlexTest
{
protected:
    // A wrapping row of alike items with two unlike ones among them, so that
    // lines resolve both from the items and from the line before.
    UIWidgetPtr makeRow(const std::string& id)
    {
        const UIWidgetPtr row = makeHtml(id, nullptr);
        row->setDisplay(DisplayFlex);
        row->setFlexWrap(1);
        // The gap between the items of a line is 3. Six items of 28 with five gaps take 183 of the
        // 200 pixels, and a seventh would need 214, so lines hold six. The 17 left over are shared
        // equally, which gives 30.83 for each item.
        row->setGap(2, 3);
        row->setWidth("200px");
        row->setHeight("auto");
        row->setRect(Rect(10, 20, 200, 0));
        for (int i = 0; i < 24; ++i) {
            const UIWidgetPtr item = makeHtml(id + "." + std::to_string(i), row);
            // Item 9 falls on the second line, which still holds six: five times 28, 41 and 15 of
            // gaps make 196. Each item there grows by 4 / 6 of a pixel, unlike those of the other
            // lines.
            item->setWidth(i == 9 ? "41px" : "28px");
            // Item 17 ends the third line, whose widths match the first line's but whose height is
            // 26 instead of 20.
            item->setHeight(i == 17 ? "26px" : "20px");
            item->setFlexGrow(1);
        }
        return row;
    }

    static void layOut(const UIWidgetPtr& container, bool general)
    {
        // The switch is global, so it is turned off again right after the pass; otherwise later
        // passes of any container would be general too.
        forceGeneralFlexPass(general);
        container->layoutFlex();
        forceGeneralFlexPass(false);
    }

    // The rects of the container and its children, and the marks a pass
    // leaves on their CSS sizes.
    static std::vector<std::vector<int>> stateOf(const UIWidgetPtr& container)
    {
        // The container comes first and its children follow in their order, so two states also
        // differ when the children's number or order does. Ids are left out because the two rows
        // have different ones.
        std::vector<std::vector<int>> state;
        const auto add = [&](const UIWidgetPtr& widget) {
            const Rect& rect = widget->getRect();
            const CssLength& width = widget->getCssWidth();
            const CssLength& height = widget->getCssHeight();
            // The marks are compared along with the rectangles: a pass that gets the pixels right
            // but marks other sizes for computing would lead to a different later layout.
            state.push_back({rect.x1, rect.y1, rect.width(), rect.height(), width.needsComputing, width.computed, height.needsComputing,
                height.computed});
        };
        add(container);
        for (const UIWidgetPtr& child : container->getChildren())
            add(child);
        return state;
    }

    // Lays out two alike rows twice, the second time from the kept reads;
    // makes the same change to both, and holds the next two passes over the
    // kept row to the general pass's results.
    void expectChangeFollowed(const ChangeCase& row)
    {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr kept = makeRow("kept");
        const UIWidgetPtr general = makeRow("general");
        // The first pass moves and sizes the items, so the reads are expected to serve once the
        // rectangles have settled.
        for (int pass = 0; pass < 3; ++pass) {
            layOut(kept, false);
            // Has to be asked before the general row is laid out, since the answer is about the
            // last pass run.
            if (pass == 2) {
                // A failure leaves this function but not the caller's loop, which goes on with its
                // next change.
                ASSERT_TRUE(lastFlexPassKeptItems()) << "the reads of the unchanged row are kept";
            }
            layOut(general, true);
        }
        // Item 5 is the last of the first line, so a wider one can wrap: at 60 pixels the line
        // would need 215 of 200, and the item moves to the second line.
        const auto item = [](const UIWidgetPtr& container) { return container->getChildren()[5]; };
        row.change(kept, item(kept));
        row.change(general, item(general));
        // The first pass has to notice the change; the second, which may run on reads taken just
        // before, has to agree as well.
        for (int pass = 0; pass < 2; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            layOut(kept, false);
            layOut(general, true);
            ASSERT_EQ(stateOf(kept), stateOf(general));
        }
        widgets.destroyAll();
    }
};

TEST_F(FlexKeptItemsTest, aChangeToAnItemAfterAKeptPassGivesTheGeneralPassesRectangles)
{
    // Writes into the node's style map directly, so no setter of the widget runs that could
    // announce the change.
    const auto style = [](const UIWidgetPtr& widget, const char* name, const char* value) {
        std::static_pointer_cast<TestHtmlNode>(widget->getHtmlNode())->styles[name] = value;
    };
    const ChangeCase cases[] = {
        {"width in pixels", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setWidth("60px"); }},
        {"width in percent", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setWidth("40%"); }},
        {"width from content", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setWidth("auto"); }},
        {"height in pixels", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setHeight("33px"); }},
        {"height from content", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setHeight("fit-content"); }},
        {"minimum width", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMinWidth(50); }},
        {"maximum width", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMaxWidth(26); }},
        // The item grew to 30.83 pixels, shown as 31.
        {"minimum width that leaves the rect as it is", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMinWidth(31); }},
        {"minimum height", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMinHeight(31); }},
        {"maximum height", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMaxHeight(12); }},
        {"margin on the main axis", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMarginLeft(7); }},
        {"margin across", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMarginTop(4); }},
        {"auto margin across", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMarginBottomAuto(); }},
        {"auto margin on the main axis", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setMarginLeftAuto(); }},
        {"one border", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setBorderWidthLeft(3); }},
        {"every border", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setBorderWidth(2); }},
        {"grow", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setFlexGrow(4); }},
        {"shrink", [](const UIWidgetPtr&, const UIWidgetPtr& item) {
             item->setWidth("190px");
             item->setFlexShrink(3);
         }},
        {"basis in pixels", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setFlexBasis(FlexBasis::Pixels, 70); }},
        {"basis in percent", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setFlexBasis(FlexBasis::Percent, 30); }},
        {"flex shorthand", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setFlex("2 1 45px"); }},
        {"order", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setFlexOrder(-1); }},
        {"align-self", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setAlignSelf(4); }},
        {"display none", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setDisplay(DisplayNone); }},
        {"display from one shown kind to another", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setDisplay(DisplayInlineBlock); }},
        {"absolute position", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setPositionType(1); }},
        {"another node", [](const UIWidgetPtr&, const UIWidgetPtr& item) {
             // The new node brings its own height style, so the pass has to look at the node the
             // item has now and not at one it remembers.
             const auto node = makeTestHtmlNode();
             node->styles["height"] = "20px";
             item->setHtmlNode(node);
         }},
        {"no node", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setHtmlNode(nullptr); }},
        {"the node's height style, set behind the widget's back",
            [&](const UIWidgetPtr&, const UIWidgetPtr& item) { style(item, "height", "20px"); }},
        {"the node's height style back to auto", [&](const UIWidgetPtr&, const UIWidgetPtr& item) {
             // Goes from a fixed height style to "auto" in the map, again with no call on the
             // widget.
             style(item, "height", "auto");
         }},
        {"the item's rect, set from outside", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setRect(Rect(0, 0, 3, 0)); }},
        {"the item's height, set from outside", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->setPixelHeight(0); }},
        {"a child of the item", [this](const UIWidgetPtr&, const UIWidgetPtr& item) { makeHtml("inner", item)->setWidth("5px"); }},
        {"a flex item given children", [this](const UIWidgetPtr&, const UIWidgetPtr& item) {
             // Turns the item into a flex container as well, so its content takes part in the
             // layout of the row.
             item->setDisplay(DisplayFlex);
             makeHtml("inner", item)->setWidth("5px");
         }},
    };
    for (const ChangeCase& row : cases)
        expectChangeFollowed(row);
}

TEST_F(FlexKeptItemsTest, aChangeToTheChildrenOrToTheContainerAfterAKeptPassGivesTheGeneralPassesRectangles)
{
    const ChangeCase cases[] = {
        {"a child added", [this](const UIWidgetPtr& container, const UIWidgetPtr&) {
             // The 24 items fill four lines of six, so this one starts a fifth line alone and
             // grows to the full 200 pixels.
             const UIWidgetPtr added = makeHtml("added", container);
             added->setWidth("28px");
             added->setHeight("20px");
             added->setFlexGrow(1);
         }},
        {"a child inserted", [this](const UIWidgetPtr& container, const UIWidgetPtr&) {
             // Made without an HTML node, unlike its siblings, and sized before it joins the row.
             // It has no grow factor set either, so it breaks the run of alike items.
             const UIWidgetPtr added = make("inserted");
             added->setWidth("35px");
             added->setHeight("20px");
             // Places count from 1: the new child becomes the third one and pushes every later
             // item on by one.
             container->insertChild(3, added);
         }},
        {"a child removed", [](const UIWidgetPtr& container, const UIWidgetPtr& item) { container->removeChild(item); }},
        {"a child destroyed", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->destroy(); }},
        {"a child moved", [](const UIWidgetPtr& container, const UIWidgetPtr&) {
             // The item of 41 pixels moves from the second line to the first, so the widths of
             // both lines change.
             const UIWidgetPtr moved = container->getChildren()[9];
             container->moveChildToIndex(moved, 2);
         }},
        {"a child raised", [](const UIWidgetPtr&, const UIWidgetPtr& item) { item->raise(); }},
        {"a child lowered", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->getChildren()[9]->lower(); }},
        {"the children reordered", [](const UIWidgetPtr& container, const UIWidgetPtr&) {
             // In reverse order the tall item comes to index 6 and the wide one to index 14, which
             // puts them on the second and third lines.
             std::vector<UIWidgetPtr> children(container->getChildren().rbegin(), container->getChildren().rend());
             container->reorderChildren(children);
         }},
        {"the container moved", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setRect(Rect(-7, 41, 200, 60)); }},
        {"the container resized", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setWidth("131px"); }},
        {"the container's content moved", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setPaddingLeft(1); }},
        {"the container's padding across", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setPaddingTop(5); }},
        {"the container's height given", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setHeight("90px"); }},
        {"column", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setFlexDirection(2); }},
        {"reversed row", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setFlexDirection(1); }},
        {"no wrapping", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setFlexWrap(0); }},
        {"wrapping reversed", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setFlexWrap(2); }},
        {"justify-content", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setJustifyContent(5); }},
        {"align-items", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setAlignItems(2); }},
        {"align-content", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setAlignContent(3); }},
        {"gaps", [](const UIWidgetPtr& container, const UIWidgetPtr&) { container->setGap(0, 9); }},
    };
    for (const ChangeCase& row : cases)
        expectChangeFollowed(row);
}

TEST_F(FlexKeptItemsTest, percentSizesFollowTheContainersInnerSizes)
{
    // The percent size is set before the first pass here, so it is part of the reads being kept,
    // and the container's later change has to reach it through them.
    const ChangeCase cases[] = {
        {"resized", [](const UIWidgetPtr& container, const UIWidgetPtr& item) {
             // Taken of the 150 pixels set next, 30% is 45.
             item->setWidth("30%");
             container->setWidth("150px");
         }},
        {"content moved by padding", [](const UIWidgetPtr& container, const UIWidgetPtr& item) {
             item->setFlexBasis(FlexBasis::Percent, 25);
             container->setPaddingLeft(9);
         }},
    };
    for (const ChangeCase& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr kept = makeRow("kept");
        const UIWidgetPtr general = makeRow("general");
        row.change(kept, kept->getChildren()[5]);
        row.change(general, general->getChildren()[5]);
        for (int pass = 0; pass < 3; ++pass) {
            layOut(kept, false);
            layOut(general, true);
            ASSERT_EQ(stateOf(kept), stateOf(general));
            if (pass == 1) {
                // Changes the inner width between the second and the third pass, by the same
                // amount in both rows. The items themselves are untouched, so a percent size kept
                // as pixels would now be out of date.
                kept->setPaddingLeft(kept->getPaddingLeft() + 4);
                general->setPaddingLeft(general->getPaddingLeft() + 4);
            }
        }
        widgets.destroyAll();
    }
}

TEST_F(FlexKeptItemsTest, onlyItemsWithGivenSizesAreKept)
{
    const UIWidgetPtr row = makeRow("row");
    // The first pass has no reads to go by and takes them; the second is served from them.
    row->layoutFlex();
    row->layoutFlex();
    EXPECT_TRUE(lastFlexPassKeptItems());
    row->setPaddingLeft(1);
    row->layoutFlex();
    EXPECT_TRUE(lastFlexPassKeptItems()) << "the content moved, the items stayed";

    // A text sized from content reads its rect: a new text may resize it.
    const UIWidgetPtr label = row->getChildren()[3];
    // One item sized from content is enough to keep the whole row's reads from serving.
    label->setWidth("auto");
    label->setText("a longer text");
    // Gives the label a new size directly, as a measured text would get, which the next pass has
    // to take as the label's content width.
    label->resize(57, 20);
    row->layoutFlex();
    EXPECT_FALSE(lastFlexPassKeptItems());
    // This is the width after the pass, with the label's share of the free space, so the later
    // comparison is between two laid out widths.
    const int width = label->getWidth();
    label->resize(90, 20);
    row->layoutFlex();
    EXPECT_FALSE(lastFlexPassKeptItems());
    EXPECT_GT(label->getWidth(), width) << "the next pass read the new size";
}

TEST_F(FlexKeptItemsTest, aGeneralPassInBetweenDropsTheKeptReads)
{
    const UIWidgetPtr row = makeRow("row");
    row->layoutFlex();
    row->layoutFlex();
    // Without reads in use at this point, the false result after the general pass would prove
    // nothing.
    ASSERT_TRUE(lastFlexPassKeptItems());
    // The general pass runs on the same row and may move its items without updating the kept
    // reads. The next fused pass therefore reads every child again, and the one after it can be
    // served from those reads.
    layOut(row, true);
    row->layoutFlex();
    EXPECT_FALSE(lastFlexPassKeptItems());
    row->layoutFlex();
    EXPECT_TRUE(lastFlexPassKeptItems());
}
