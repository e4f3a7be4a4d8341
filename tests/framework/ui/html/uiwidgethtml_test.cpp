// The document operations of widgets and the sizes of HTML widgets that
// travel up to their content-sized ancestors, with the HTML layer's node and
// layout played by test doubles.

#include <support/widgetfixture.h>

#include <framework/ui/html/htmlrefreshqueue.h>

#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>

#include <functional>
#include <tuple>

// Checks how a widget works with the HTML node attached to it: selector queries, insertion and
// removal of content, CSS sizes, and a node tree that follows the widget tree. The tests pair
// widgets with nodes through makeHtml, set what the node finds or what the layout creates, call
// the widget, then compare the widgets returned, the node's children or the calls the layout
// recorded. Box layouts and placements are queued, so g_dispatcher has to be polled before
// layout.calls shows them; tests also poll and clear the list after their setup to count just the
// step under test.
class WidgetHtmlTest : public WidgetTest
{
protected:
    // Links both ways, since queries come back as nodes and need the widget behind each, while
    // changes to a widget need its node. A widget given a parent here joins it before it has a
    // node; tests about the node tree therefore leave the parent out and call addChild once both
    // sides have nodes.
    std::pair<UIWidgetPtr, std::shared_ptr<TestHtmlNode>> makeHtml(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        const UIWidgetPtr widget = make(id, parent);
        const auto node = makeTestHtmlNode();
        node->widget = widget;
        widget->setHtmlNode(node);
        return {widget, node};
    }

    // Constructing it is enough to put it in place as the HTML layout: no test hands it to a
    // widget.
    RecordingHtmlLayout layout;
};

TEST_F(WidgetHtmlTest, outsideADocumentEveryOperationGivesNothing)
{
    const UIWidgetPtr plain = makeParentOf({"child"});
    // With a widget ready to be handed out, the null results below mean that the HTML layer was
    // not asked, rather than that it had nothing to give.
    layout.created = make("made");
    EXPECT_EQ(plain->querySelector("div"), nullptr);
    EXPECT_TRUE(plain->querySelectorAll("div, p").empty());
    EXPECT_EQ(plain->insert(1, "<p/>"), nullptr);
    EXPECT_EQ(plain->append("<p/>"), nullptr);
    EXPECT_EQ(plain->prepend("<p/>"), nullptr);
    EXPECT_EQ(plain->html("<p/>"), nullptr);
    EXPECT_EQ(plain->remove("*"), 0);
    EXPECT_EQ(plain->getChildCount(), 1) << "html() keeps the children of a plain widget";
    EXPECT_TRUE(layout.calls.empty());
}

TEST_F(WidgetHtmlTest, querySelectorAllListsEachWidgetOnceInTheOrderFirstFoundNeverTheScope)
{
    auto [scope, scopeNode] = makeHtml("scope");
    auto [a, aNode] = makeHtml("a", scope);
    auto [b, bNode] = makeHtml("b", scope);
    const auto widgetless = makeTestHtmlNode();
    // One inner list for each selector of "b, a". Read in order they give b, scope, widgetless, a,
    // b: the scope, the node without a widget and the second b drop out, which leaves b, a. The
    // order is that of the selectors, not of the children, who stand as a, b.
    scopeNode->matches = {{bNode, scopeNode, widgetless}, {aNode, bNode}};
    EXPECT_EQ(widgettest::idsOf(scope->querySelectorAll("b, a")), (std::vector<std::string>{"b", "a"}));

    scopeNode->firstMatch = aNode;
    EXPECT_EQ(scope->querySelector("a"), a);
    // A first match without a widget gives null; the search does not go on to a later match.
    scopeNode->firstMatch = widgetless;
    EXPECT_EQ(scope->querySelector("x"), nullptr);
    // The scope's node stands in its own match list, so the list is emptied to end that circle of
    // ownership.
    scopeNode->matches.clear();
}

TEST_F(WidgetHtmlTest, removeDestroysWhatMatchesInOrderAndCountsIt)
{
    auto [scope, scopeNode] = makeHtml("scope");
    auto [outer, outerNode] = makeHtml("outer", scope);
    auto [inner, innerNode] = makeHtml("inner", outer);
    makeHtml("kept", scope);
    EXPECT_EQ(scope->remove("none"), 0);
    // Both nodes match, the ancestor first. Destroying outer takes inner along, so by the time
    // inner's turn comes there is nothing left to destroy and the count stays at 1.
    scopeNode->matches = {{outerNode, innerNode}};
    EXPECT_EQ(scope->remove(".gone"), 1) << "the inner widget went with the outer one";
    EXPECT_TRUE(inner->isDestroyed());
    EXPECT_EQ(widgettest::idsOf(scope->getChildren()), (std::vector<std::string>{"kept"}));
    scopeNode->matches.clear();
}

TEST_F(WidgetHtmlTest, insertionHandsTheTextParentDocumentAndPlaceToTheHtmlLayer)
{
    auto [parent, node] = makeHtml("parent");
    parent->setHtmlDocumentId(7);
    // One existing child makes the places tell apart: prepend asks for place 1, while append asks
    // for -1, the end.
    make("old", parent);
    layout.created = make("made");
    EXPECT_EQ(parent->append("<a/>"), layout.created);
    EXPECT_EQ(parent->prepend("<b/>"), layout.created);
    // Place 3 lies past the single child and is still handed on as given, without being clamped.
    parent->insert(3, "<c/>");
    EXPECT_EQ(parent->getPendingInsertIndex(), -1) << "a later widget made under it would land at the stale place";
    parent->html("<d/>", true);
    // Each entry reads as text, parent id, document id and place. The call to html() passes -1 as
    // append does, because the old children are gone and there is no place to choose; its second
    // argument shows as the suffix.
    EXPECT_EQ(layout.calls,
        (std::vector<std::string>{
            "create:<a/>:parent:7:-1", "create:<b/>:parent:7:1", "create:<c/>:parent:7:3", "create:<d/>:parent:7:-1:untrusted"}));
    EXPECT_EQ(parent->getChildCount(), 0) << "html() replaces the content";
}

TEST_F(WidgetHtmlTest, aFixedSizeIsAppliedWithThePaddingAndRecordedInTheNode)
{
    auto [widget, node] = makeHtml("box");
    widget->setPaddingLeft(4);
    widget->setPaddingRight(6);
    // Blanks around the value and the case of the unit don't matter: the node's style below holds
    // the normalized "50px".
    widget->setWidth("  50PX ");
    // The declared 50 is the content's width; the paddings 4 and 6 come on top, which makes the
    // widget 60 wide. The CSS length keeps both numbers, 60 as its value and 50 as computed.
    EXPECT_EQ(widget->getWidth(), 60);
    EXPECT_EQ(widget->getCssWidth().value, 60);
    EXPECT_EQ(widget->getCssWidth().computed, 50);
    EXPECT_EQ(node->styles, (std::map<std::string, std::string, std::less<>>{{"width", "50px"}}));
}

// A size left to the box layout queues it; a fixed one does only on a flex
// container, whose items it moves.
TEST_F(WidgetHtmlTest, theSizesThatAskForTheWidgetsBoxLayout)
{
    const struct
    {
        const char* name;
        DisplayType display;
        const char* width;
        bool queued;
    } cases[] = {
        {"fixed, in a block", DisplayBlock, "50px", false},
        {"fixed, in a flex container", DisplayFlex, "50px", true},
        {"fixed, in an inline flex container", DisplayInlineFlex, "3em", true},
        {"from content", DisplayBlock, "fit-content", true},
        {"auto width of a flex container without a parent", DisplayFlex, "auto", false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr widget = makeHtml("box").first;
        widget->setDisplay(row.display);
        // Setting the display may queue a layout of its own, which would be taken for one caused
        // by the width.
        g_dispatcher.poll();
        layout.calls.clear();
        widget->setWidth(row.width);
        g_dispatcher.poll();
        EXPECT_EQ(layout.calls, row.queued ? std::vector<std::string>{"boxLayout:box"} : std::vector<std::string>{});
        widgets.destroyAll();
    }
}

TEST_F(WidgetHtmlTest, aChangeInsideNestedContentSizedBoxesReappliesOnlyTheOutermost)
{
    const UIWidgetPtr outer = makeHtml("outer").first;
    const UIWidgetPtr middle = makeHtml("middle", outer).first;
    const UIWidgetPtr inner = makeHtml("inner", middle).first;
    const UIWidgetPtr text = makeHtml("text", inner).first;
    // All three boxes depend on the text, so a change in it could ask for three layouts. One at
    // the outermost covers the inner two.
    for (const UIWidgetPtr& box : {outer, middle, inner})
        box->setWidth("fit-content");
    g_dispatcher.poll();
    layout.calls.clear();

    text->updateAutoSizeAncestors(false);
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"boxLayout:outer"}));

    layout.calls.clear();
    // With true the changed widget itself is placed again too, after the layout of its outermost
    // content-sized ancestor.
    text->updateAutoSizeAncestors(true);
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"boxLayout:outer", "placement:text"}));
}

TEST_F(WidgetHtmlTest, aHeightChangeMarksContentSizedAncestorsUpToTheFirstOther)
{
    const UIWidgetPtr top = makeHtml("top").first;
    const UIWidgetPtr fixed = makeHtml("fixed", top).first;
    const UIWidgetPtr fitting = makeHtml("fitting", fixed).first;
    const UIWidgetPtr image = makeHtml("image", fitting).first;
    top->setHeight("fit-content");
    // The given height ends the walk upwards: nothing inside can change it, so top is left alone
    // although it is sized from content itself.
    fixed->setHeight("30px");
    fitting->setHeight("fit-content");
    g_dispatcher.poll();
    layout.calls.clear();
    image->invalidateAutoHeightAncestors();
    // The mark is set during the call, before the poll; the box layout follows from the queue.
    EXPECT_TRUE(fitting->getCssHeight().needsComputing);
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"boxLayout:fitting"}));
}

namespace {

// The node names of a node's children: the id attribute, "<!>" for a node
// without one (a comment, which has no widget).
std::string childNodeNames(const TestHtmlNode& node)
{
    std::string names;
    for (const HtmlNodePtr& child : node.children) {
        // The cast holds because the nodes in these tests come from makeTestHtmlNode.
        const auto& attributes = static_cast<const TestHtmlNode&>(*child).attributes;
        const auto id = attributes.find("id");
        names += (names.empty() ? "" : " ") + (id == attributes.end() ? std::string("<!>") : id->second);
    }
    return names;
}

} // namespace

// The child widgets' nodes follow them, and the node without a widget
// among them keeps its place: parent with a, b, c over the nodes a <!> b c.
TEST_F(WidgetHtmlTest, childOperationsAreRepeatedOnTheNodesAroundNodesWithoutWidgets)
{
    struct Children
    {
        UIWidgetPtr parent, a, b, c, d, plain;
        std::shared_ptr<TestHtmlNode> node, dNode;
    };
    // Places given to widgets count from 1 and those given to nodes from 0. Where the expected
    // nodes differ in shape from the widgets, the place of "<!>" shows which neighbour the moved
    // node was put next to.
    const struct
    {
        const char* name;
        std::function<void(const Children&)> operation;
        std::string widgets;
        std::string nodes;
    } rows[] = {
        {"add", [](const Children& w) { w.parent->addChild(w.d); }, "a b c d", "a <!> b c d"},
        {"insert before the second", [](const Children& w) { w.parent->insertChild(2, w.d); }, "a d b c", "a <!> d b c"},
        {"insert first", [](const Children& w) { w.parent->insertChild(1, w.d); }, "d a b c", "d a <!> b c"},
        {"insert past the end", [](const Children& w) { w.parent->insertChild(9, w.d); }, "a b c d", "a <!> b c d"},
        {"remove", [](const Children& w) { w.parent->removeChild(w.b); }, "a c", "a <!> c"},
        {"move to the front", [](const Children& w) { w.parent->moveChildToIndex(w.c, 1); }, "c a b", "c a <!> b"},
        {"move to the end", [](const Children& w) { w.parent->moveChildToIndex(w.a, 3); }, "b c a", "<!> b c a"},
        {"lower", [](const Children& w) { w.parent->lowerChild(w.c); }, "c a b", "c a <!> b"},
        {"raise", [](const Children& w) { w.parent->raiseChild(w.a); }, "b c a", "<!> b c a"},
        {"reorder",
            [](const Children& w) {
                // Reordering refills the slots that widgets' nodes held: slots 0, 2 and 3 take c,
                // b, a, while "<!>" keeps slot 1. Moving c to the front instead puts its node
                // before a and shifts the rest.
                w.parent->reorderChildren({w.c, w.b, w.a});
            },
            "c b a", "c <!> b a"},
        {"destroy", [](const Children& w) { w.b->destroy(); }, "a c", "a <!> c"},
        {"a widget without a node", [](const Children& w) { w.parent->insertChild(1, w.plain); }, "plain a b c", "a <!> b c"},
        {"a child already in place stays",
            [](const Children& w) {
                // Puts d's node before "<!>" ahead of time. It already lies between a and b, where
                // the widget goes, so it is not moved up against b as in the row that inserts
                // before the second.
                w.node->insertChild(w.dNode, 1);
                w.parent->insertChild(2, w.d);
            },
            "a d b c", "a d <!> b c"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Children w;
        std::tie(w.parent, w.node) = makeHtml("parent");
        w.a = makeHtml("a").first;
        w.parent->addChild(w.a);
        const auto comment = makeTestHtmlNode();
        // Goes in while a is the single child, so b and c, appended later, come after it.
        w.node->insertChild(comment, 1);
        w.b = makeHtml("b").first;
        w.c = makeHtml("c").first;
        w.parent->addChild(w.b);
        w.parent->addChild(w.c);
        std::tie(w.d, w.dNode) = makeHtml("d");
        w.plain = make("plain");
        // The plain widget is left out because it has no node to carry an id.
        for (const UIWidgetPtr& child : {w.a, w.b, w.c, w.d}) {
            auto& attributes = static_cast<TestHtmlNode&>(*child->getHtmlNode()).attributes;
            attributes["id"] = child->getId();
        }
        // Each row's expected order assumes this start; a wrong one would make the results below
        // meaningless.
        ASSERT_EQ(childNodeNames(*w.node), "a <!> b c");

        row.operation(w);
        std::string widgetIds;
        for (const std::string& id : widgettest::idsOf(w.parent->getChildren()))
            widgetIds += (widgetIds.empty() ? "" : " ") + id;
        EXPECT_EQ(widgetIds, row.widgets);
        EXPECT_EQ(childNodeNames(*w.node), row.nodes);
        widgets.destroyAll();
    }
}

TEST_F(WidgetHtmlTest, aDestroyedWidgetDetachesItsNodeAndLetsGoOfIt)
{
    auto [parent, parentNode] = makeHtml("parent");
    auto [child, childNode] = makeHtml("child");
    parent->addChild(child);
    const auto grandchild = makeHtml("grandchild");
    child->addChild(grandchild.first);
    ASSERT_EQ(childNode->parent.lock(), parentNode);

    // The local pointers keep the destroyed widgets and their nodes readable for the checks that
    // follow.
    child->destroy();
    EXPECT_TRUE(parentNode->children.empty());
    EXPECT_EQ(child->getHtmlNode(), nullptr);
    EXPECT_EQ(grandchild.first->getHtmlNode(), nullptr);
    EXPECT_TRUE(childNode->children.empty()) << "each descendant's node leaves as its widget goes";
}

TEST_F(WidgetHtmlTest, aChildMovedToAnotherDocumentWidgetTakesItsNodeAlong)
{
    auto [from, fromNode] = makeHtml("from");
    auto [to, toNode] = makeHtml("to");
    auto [child, childNode] = makeHtml("child");
    from->addChild(child);
    // The child still belongs to from here: addChild has to take widget and node out of the old
    // parent by itself.
    to->addChild(child);
    EXPECT_TRUE(fromNode->children.empty());
    // Stops the test on a wrong count, since front() of an empty list is undefined.
    ASSERT_EQ(toNode->children.size(), 1u);
    EXPECT_EQ(toNode->children.front(), childNode);
    EXPECT_EQ(childNode->parent.lock(), toNode);
}

TEST_F(WidgetLuaTest, scriptsSeeNilAnEmptyListOrZeroOutsideADocument)
{
    // The variables are globals so that the expression evaluated afterwards can read them. The
    // display is set and read back as 4 to show that it works without a node.
    run(R"(
        widget = UIWidget.create()
        widget:setDisplay(4)
        results = { widget:querySelector('div') == nil, #widget:querySelectorAll('div'), widget:remove('div'),
                    widget:append('<p/>') == nil, widget:getDisplay() }
        widget:destroy()
    )");
    // table.concat takes strings and numbers but no booleans, hence tostring around the two
    // comparisons with nil.
    EXPECT_EQ(
        text("table.concat({ tostring(results[1]), results[2], results[3], tostring(results[4]), results[5] }, ' ')"), "true 0 0 true 4");
}
