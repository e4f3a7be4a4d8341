// The node tree: moves and their links, the root's indexes through every
// change, text and serialisation, styles, and trees deeper than the stack.

#include "htmltestnodes.h"

#include <framework/html/tree/htmlnodeindex.h>

#include <functional>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

// Inside the test namespace, whose names stand before the widgets' node seam
// of the same name.
namespace htmltest {

namespace {

// An empty children list gives "", which is what the removeAllChildren row expects.
std::string childNames(const HtmlTreeNodePtr& node)
{
    return namesOf(node->getChildren());
}

// insertChild walks up to the root, so a chain deeper than a test can
// build one node at a time is put together from shorter ones.
HtmlTreeNodePtr makeChain(size_t length, HtmlTreeNodePtr& leaf)
{
    // Within a piece each insertion climbs at most 400 levels; only the joining of two pieces
    // climbs the chain built so far. A depth of 100,000 makes 250 pieces.
    constexpr size_t kPiece = 400;
    HtmlTreeNodePtr top;
    for (size_t built = 0; built < length;) {
        const HtmlTreeNodePtr pieceTop = HtmlTreeNode::createElement("div");
        HtmlTreeNodePtr pieceLeaf = pieceTop;
        // The last piece takes what is left: a length of 1000 is built as 400, 400 and 200.
        const size_t count = std::min(kPiece, length - built);
        for (size_t i = 1; i < count; ++i) {
            // Counting starts at 1 because pieceTop is already the first node. Odd positions are
            // spans, so a full piece ends in a span (i = 399) and the next begins with a div,
            // which keeps the tags alternating across the joint.
            HtmlTreeNodePtr next = element(i % 2 ? "span" : "div");
            pieceLeaf->insertChild(next, 0);
            pieceLeaf = next;
        }
        // Here leaf is still the bottom of the previous piece, so it may be moved on only after
        // this insertion.
        if (top)
            leaf->insertChild(pieceTop, 0);
        else
            top = pieceTop;
        leaf = pieceLeaf;
        built += count;
    }
    // A length of 0 never enters the loop: the result is null and leaf stays as the caller passed
    // it.
    return top;
}

} // namespace

// Each row changes a fresh tree once, then the children order, the links and the root's indexes
// are all compared with what the operation should leave.
TEST(HtmlNodeTree, movesKeepLinksAndIndexesInStep)
{
    struct Row
    {
        const char* name;
        // The second argument is the original p, q, r list, so c[0] still means p after the
        // operation has moved or removed it.
        std::function<void(const HtmlTreeNodePtr& parent, const HtmlTreeNodes& children)> operation;
        std::string expected;
    };
    const Row rows[] = {
        {"the last child to the front", [](const auto& parent, const auto& c) { parent->insertChild(c[2], 0); }, "r p q"},
        {"an index past the end is the end", [](const auto& parent, const auto& c) { parent->insertChild(c[0], 5); }, "q r p"},
        {"a moved child leaves before the index counts", [](const auto& parent, const auto& c) { parent->insertChild(c[0], 1); }, "q p r"},
        {"a new child between two", [](const auto& parent, const auto&) { parent->insertChild(element("n.k"), 2); }, "p q n.k r"},
        {"removeChild of the middle one", [](const auto& parent, const auto& c) { parent->removeChild(c[1]); }, "p r"},
        {"removeChild of a stranger changes nothing", [](const auto& parent, const auto&) { parent->removeChild(element("p")); }, "p q r"},
        {"remove of the first", [](const auto&, const auto& c) { c[0]->remove(); }, "q r"},
        {"removeAllChildren", [](const auto& parent, const auto&) { parent->removeAllChildren(); }, ""},
        {"removeChildren of the first and the last, a stranger ignored",
            [](const auto& parent, const auto& c) {
                // Named out of document order and with an element that has no parent, so the
                // result may depend on neither.
                parent->removeChildren({c[2], element("s"), c[0]});
            },
            "q"},
        {"removeChildren of the middle one, twice named",
            [](const auto& parent, const auto& c) {
                // The second mention must not take out a neighbour that has moved into the freed
                // position.
                parent->removeChildren({c[1], c[1]});
            },
            "p r"},
        {"a node inserted into itself is refused", [](const auto&, const auto& c) { c[1]->insertChild(c[1], 0); }, "p q r"},
        {"a node inserted below itself is refused",
            [](const auto& parent, const auto& c) { c[1]->getChildren().front()->insertChild(parent, 0); }, "p q r"},
        {"a null child is ignored", [](const auto& parent, const auto&) { parent->insertChild(nullptr, 0); }, "p q r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // q carries a child so that index updates have to reach descendants, and so that one row
        // can try to put the parent below its own grandchild. This list also keeps removed nodes
        // alive for the checks at the end.
        const HtmlTreeNodes children = {element("p"), element("q", {}, {element("i.k")}), element("r")};
        const HtmlTreeNodePtr parent = element("div");
        // The parent joins the root while still empty, so the children inserted next enter a tree
        // that already has its root.
        const HtmlTreeNodePtr root = documentRoot({parent});
        for (const HtmlTreeNodePtr& child : children)
            parent->insertChild(child, parent->getChildren().size());
        row.operation(parent, children);
        EXPECT_EQ(childNames(parent), row.expected);
        // Matters most for the refused row that inserts the parent below q: a half-done move would
        // have cut it off from the root.
        EXPECT_EQ(parent->getParent(), root);
        // The tag n exists only in the row that adds n.k; in the others its index list has to be
        // empty.
        expectConsistent(root, {"p", "q", "r", "i", "n"}, {"k"});
        // expectConsistent walks down from the root and cannot see nodes that have left the tree,
        // so their sibling links are checked here.
        for (const HtmlTreeNodePtr& child : children) {
            if (!child->getParent()) {
                EXPECT_TRUE(!child->getPreviousSibling() && !child->getNextSibling()) << nameOf(*child);
            }
        }
    }
}

TEST(HtmlNodeTree, aNodeMovedToAnotherTreeLeavesTheOldIndexesAndJoinsTheNew)
{
    const HtmlTreeNodePtr moved = element("div#m.k", {}, {element("span#s.k")});
    const HtmlTreeNodePtr oldList = element("ul", {}, {element("li.a"), moved, element("li.b")});
    const HtmlTreeNodePtr oldRoot = documentRoot({oldList});
    const HtmlTreeNodePtr newRoot = documentRoot({element("main")});
    // Asked before the move on purpose: li.b is third while the div stands between the items, and
    // the query after the move must not reuse that count.
    ASSERT_EQ(namesOf(oldRoot->querySelectorAll("li:nth-child(3)")), "li.b") << "the cached positions are counted";

    // There is no remove() first; the insertion alone has to detach the node from its old parent
    // and the old root's indexes.
    newRoot->getChildren().front()->insertChild(moved, 0);
    EXPECT_EQ(childNames(oldList), "li.a li.b");
    EXPECT_EQ(oldRoot->getElementById("m"), nullptr);
    EXPECT_EQ(oldRoot->getElementById("s"), nullptr);
    // s is a child of the moved node, so this shows that the whole subtree is indexed anew, not
    // just its top.
    EXPECT_EQ(newRoot->getElementById("s"), moved->getChildren().front());
    expectConsistent(oldRoot, {"div", "span", "li"}, {"k", "a", "b"});
    expectConsistent(newRoot, {"div", "span", "main"}, {"k"});
    EXPECT_EQ(namesOf(oldRoot->querySelectorAll("li:nth-child(2)")), "li.b") << "the old parent's positions were forgotten";
    EXPECT_EQ(moved->getRoot(), newRoot);
}

TEST(HtmlNodeTree, aSubtreeTakenOutOfItsTreeIsQueriedWhole)
{
    const HtmlTreeNodePtr list = element("ul", {}, {element("li#a.k")});
    const HtmlTreeNodePtr root = documentRoot({list});
    list->remove();
    // The element matches both parts of the selector list but is listed once.
    EXPECT_EQ(namesOf(list->querySelectorAll("#a, .k")), "li#a.k");
    list->insertChild(element("li#b.k"), 1);
    EXPECT_EQ(namesOf(list->querySelectorAll("li")), "li#a.k li#b.k") << "the elements it had before it gained one";
    EXPECT_EQ(namesOf(list->querySelectorAll(".k")), "li#a.k li#b.k");
    EXPECT_EQ(nameOf(*list->getElementById("a")), "li#a.k");
    // The element added after the removal must not reach the old root's index either.
    EXPECT_TRUE(root->getElementsByTagName("li").empty());
}

TEST(HtmlNodeTree, theLaterOfTwoIdsIsFoundUntilTheFoundOneLeaves)
{
    // documentRoot inserts in order, so second is indexed last and holds the entry for x.
    const HtmlTreeNodePtr first = element("p#x");
    const HtmlTreeNodePtr second = element("q#x");
    const HtmlTreeNodePtr root = documentRoot({first, second});
    EXPECT_EQ(root->getElementById("x"), second);
    first->remove();
    EXPECT_EQ(root->getElementById("x"), second) << "removing the other one keeps the entry";
    root->insertChild(first, 0);
    EXPECT_EQ(root->getElementById("x"), first) << "the one indexed last wins, wherever it stands";
    // second still stands in the tree with the same id, but removal does not look for another
    // holder, so the lookup gives null.
    first->remove();
    EXPECT_EQ(root->getElementById("x"), nullptr) << "removing the found one erases the id";
    EXPECT_EQ(namesOf(root->querySelectorAll("#x")), "") << "queries by id see the index alone";
}

TEST(HtmlNodeTree, elementsInsertedAnywhereButTheEndComeOutInDocumentOrder)
{
    const HtmlTreeNodePtr body = element("body", {}, {element("p#1.k"), element("p#2.k")});
    const HtmlTreeNodePtr root = documentRoot({body});
    body->insertChild(element("p#0.k"), 0);
    // Position 2 is p#2 now that p#0 stands in front. Merely appending to the index would give 1,
    // 2, 0, 3 instead of document order.
    body->getChildren()[2]->insertChild(element("p#3.k"), 0);
    EXPECT_EQ(namesOf(root->getElementsByClassName("k")), "p#0.k p#1.k p#2.k p#3.k");
    EXPECT_EQ(namesOf(root->querySelectorAll("p")), "p#0.k p#1.k p#2.k p#3.k");
    EXPECT_EQ(nameOf(*root->querySelector(".k")), "p#0.k");
}

TEST(HtmlNodeTree, attributesAreLowerCasedAndRemovingClassKeepsTheTokens)
{
    const HtmlTreeNodePtr node = element("p.x", {{"ID", "a"}, {"class", "x"}});
    const HtmlTreeNodePtr root = documentRoot({node});
    EXPECT_EQ(node->getAttr("id"), "a");
    EXPECT_EQ(node->getAttr("Id"), "a");
    EXPECT_TRUE(node->hasAttr("CLASS"));
    EXPECT_TRUE(node->removeAttr("Class"));
    // The attribute is already gone, so the second removal reports false even though the class
    // token remains.
    EXPECT_FALSE(node->removeAttr("class"));
    EXPECT_EQ(node->getClasses(), std::vector<std::string>{"x"});
    EXPECT_EQ(root->getElementsByClassName("x").size(), 1u);
    EXPECT_EQ(root->querySelector(".x"), node);
}

TEST(HtmlNodeTree, getStyleReadsInlineThenPlainThenStatesByName)
{
    const HtmlTreeNodePtr node = element("p");
    // Held by reference, so the categories added further down are seen by the next getStyle call.
    html::StyleCategories& styles = node->getComputedStyles();
    styles["$hover"]["color"].value = "hover";
    // '!' sorts before letters, so this category comes ahead of $active and $hover although $hover
    // was filled first.
    styles["$!disabled"]["color"].value = "not disabled";
    styles["$active"]["width"].value = "active";
    EXPECT_EQ(node->getStyle("color"), "not disabled") << "the state categories in the order of their names";
    // By name alone "styles" would come after the '$' categories, so its win shows that it is read
    // ahead of them.
    styles["styles"]["color"].value = "plain";
    EXPECT_EQ(node->getStyle("color"), "plain");
    node->setInlineStyle("color", "inline");
    EXPECT_EQ(node->getStyle("color"), "inline") << "a script's value beats the sheets";
    // Neither the inline styles nor the plain category has a width, so the search goes on until
    // $active supplies one.
    EXPECT_EQ(node->getStyle("width"), "active");
    EXPECT_EQ(node->getStyle("Width"), "") << "property names are compared exactly";
    EXPECT_EQ(node->getStyle("height"), "");
}

TEST(HtmlNodeTree, textAndSerialisedForms)
{
    const auto withText = [](HtmlTreeNodePtr node, std::string own) {
        node->setText(std::move(own));
        return node;
    };
    // A binding is a text node with a flag: toHtml puts the double braces around it, while getText
    // gives the bare expression.
    const auto binding = [](std::string expression) {
        HtmlTreeNodePtr node = text(expression);
        node->setBinding(true);
        return node;
    };
    const auto declaration = [](std::string content) {
        HtmlTreeNodePtr node = HtmlTreeNode::create(html::HtmlNodeType::Declaration);
        node->setText(std::move(content));
        return node;
    };
    const struct
    {
        const char* name;
        HtmlTreeNodePtr node;
        // What toHtml must return. Braces are escaped only where they could be misread: the text
        // "{{x}} {" before a binding b becomes "&#123;{x}} &#123;{{b}}", leaving no false opening
        // pair.
        std::string html;
        std::string text;
    } rows[] = {
        {"an empty element closes itself", element("div"), "<div />", ""},
        {"an empty attribute has no value", element("div", {{"disabled", ""}}), "<div disabled />", ""},
        {"attributes in name order", element("a", {{"title", "t"}, {"href", "h"}}), "<a href=\"h\" title=\"t\" />", ""},
        {"a child text", element("div", {}, {text("a")}), "<div>a</div>", "a"},
        {"children first, own text first", withText(element("option", {}, {element("b", {}, {text("x")})}), "y"),
            "<option><b>x</b>y</option>", "yx"},
        {"the root writes its children only", documentRoot({element("p"), comment(" c ")}), "<p /><!-- c -->", ""},
        {"a declaration", declaration("DOCTYPE html"), "<!DOCTYPE html>", ""},
        {"decoded markup in text is escaped", text("&lt;b> & <i>"), "&amp;lt;b&gt; &amp; &lt;i&gt;", "&lt;b> & <i>"},
        {"own text of a text-collecting element is escaped", withText(element("title"), "<b>&"), "<title>&lt;b&gt;&amp;</title>", "<b>&"},
        {"attribute values escape & and quotes", element("p", {{"title", "a&\"b'<"}}), "<p title=\"a&amp;&quot;b'<\" />", ""},
        {"a binding stays a binding", element("p", {}, {binding("x.y")}), "<p>{{x.y}}</p>", "x.y"},
        {"plain braces do not become a binding", element("p", {}, {text("{{x}} {"), binding("b")}), "<p>&#123;{x}} &#123;{{b}}</p>",
            "{{x}} {b"},
        {"a binding's expression is escaped, and a brace that would end it early", element("p", {}, {binding("{a} < b}")}),
            "<p>{{{a} &lt; b&#125;}}</p>", "{a} < b}"},
        {"class tokens of an earlier class attribute go before the kept one", element("p.a.b.c", {{"class", "c"}}),
            "<p class=\"a b\" class=\"c\" />", ""},
        {"script and style keep their content", withText(element("script"), "if (a < b && c) {{}}"),
            "<script>if (a < b && c) {{}}</script>", "if (a < b && c) {{}}"},
        {"a comment has no text", comment("x"), "<!--x-->", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.node->toHtml(), row.html);
        EXPECT_EQ(row.node->getText(), row.text);
    }
}

TEST(HtmlNodeTree, aNodeNotHeldBySharedPointerRefusesBeforeChangingAnything)
{
    // On the stack no shared pointer owns the node, so it cannot hand out a pointer to itself and
    // the calls below throw.
    HtmlTreeNode loose;
    const HtmlTreeNodePtr child = element("p");
    const HtmlTreeNodePtr parent = documentRoot({child});
    EXPECT_THROW(loose.insertChild(child, 0), std::bad_weak_ptr);
    // The child had a parent beforehand, so this proves the throw came before the child was
    // detached.
    EXPECT_EQ(child->getParent(), parent);
    EXPECT_THROW(loose.remove(), std::bad_weak_ptr);
    EXPECT_THROW(loose.getRoot(), std::bad_weak_ptr);
    EXPECT_THROW(loose.querySelector("p"), std::bad_weak_ptr);
    EXPECT_NO_THROW(loose.removeAllChildren()) << "nothing to remove";
}

TEST(HtmlNodeTree, aChainDeeperThanTheStackIsIndexedWrittenAndFreedWithoutRecursion)
{
    constexpr size_t kDepth = 100'000;
    HtmlTreeNodePtr leaf;
    const HtmlTreeNodePtr chain = makeChain(kDepth, leaf);
    leaf->addClass("leaf");
    // The text ends the chain, and it is also where the loop that builds the expected markup
    // stops.
    leaf->insertChild(text("end"), 0);
    const HtmlTreeNodePtr root = documentRoot({});
    // One insertion brings in the whole chain, so all 100,000 elements are indexed in a single
    // step.
    root->insertChild(chain, 0);
    EXPECT_EQ(root->getElementsByTagName("div").size() + root->getElementsByTagName("span").size(), kDepth);
    EXPECT_EQ(root->querySelector(".leaf"), leaf);
    // The depth is a whole number of 400-node pieces, so the leaf is a span and its parent a div.
    EXPECT_EQ(chain->querySelector("div > span.leaf"), leaf);
    EXPECT_EQ(root->getText(), "end");
    std::string expected;
    std::vector<const HtmlTreeNode*> elements;
    // front() is valid at each step because every element in the chain has exactly one child; the
    // text node fails isElement() and ends the walk.
    for (const HtmlTreeNode* node = chain.get(); node->isElement(); node = node->getChildren().front().get()) {
        expected += "<" + node->getTag() + ">";
        elements.push_back(node);
    }
    expected += "end";
    // Closing tags come innermost first, hence the reverse walk over the collected elements.
    for (auto node = elements.rbegin(); node != elements.rend(); ++node)
        expected += "</" + (*node)->getTag() + ">";
    EXPECT_EQ(root->toHtml(), expected);
    chain->remove();
    EXPECT_TRUE(root->getElementsByTagName("div").empty());
}

} // namespace htmltest
