// Selector queries over small documents: what each form of selector finds,
// in which order, and what it never returns.

#include "htmltestnodes.h"

#include <framework/html/tree/htmlselector.h>
#include <framework/html/tree/htmlselectorcache.h>

#include <gtest/gtest.h>

// Inside the test namespace, whose names stand before the widgets' node seam
// of the same name.
namespace htmltest {

namespace {

// Builds small trees node by node, without the parser, and runs selectors over them, comparing the
// names of the matches in order. Most tests pass a table of rows to expectQueries(), which tries
// each selector through both querySelectorAll() and querySelector(). The trees are arranged so
// that near misses exist, such as a comment between siblings or an element indexed later than its
// place in the document. The last tests turn to the matcher's limits, its backtracking and the
// cache of compiled selectors.
struct QueryRow
{
    const char* selector;
    std::string found;
};

// The single result is compared by pointer, so another element with the same name does not pass.
// When nothing is found, it must be null.
void expectQueries(const HtmlTreeNodePtr& scope, std::initializer_list<QueryRow> rows)
{
    for (const QueryRow& row : rows) {
        SCOPED_TRACE(row.selector);
        const HtmlTreeNodes found = scope->querySelectorAll(row.selector);
        EXPECT_EQ(namesOf(found), row.found);
        EXPECT_EQ(scope->querySelector(row.selector), found.empty() ? nullptr : found.front()) << "the first match is querySelector's";
    }
}

// html > body > (div#a.x, p.x, div.y), with attributes, a text and a
// comment among them.
class SelectorQueries : public testing::Test
{
protected:
    // The three members are initialised in the order they are declared, each using the one before,
    // so they must not be reordered. The lang values en, en-GB and english are there to tell =, |=
    // and ^= apart: these match one, two and three elements.
    HtmlTreeNodePtr body = element("body", {},
        {element("div#a.x", {{"lang", "en"}, {"data-v", "1"}}), element("p.x.x", {{"lang", "en-GB"}, {"x", "a i"}}, {text("hi")}),
            comment("c"), element("div.y", {{"lang", "english"}, {"title", "a x b"}})});
    HtmlTreeNodePtr html = element("html", {}, {body});
    HtmlTreeNodePtr root = documentRoot({html});
};

} // namespace

TEST_F(SelectorQueries, typeClassIdAndCombinators)
{
    // Groups are answered one after the other without repeats: in div, .x both divs come first,
    // and .x then adds only the p. The comment between p and div.y does not stop p + div. Of two
    // combinators in a row the later one counts, and one at the start or end is dropped. Tag names
    // ignore case, class names do not.
    expectQueries(root,
        {
            {"div", "div#a.x div.y"},
            {".x", "div#a.x p.x.x"},
            {"div.x", "div#a.x"},
            {"#a", "div#a.x"},
            {"p#a", ""},
            {"body > .x", "div#a.x p.x.x"},
            {"div + p", "p.x.x"},
            {"p + div", "div.y"},
            {"div ~ div", "div.y"},
            {"p ~ div", "div.y"},
            {"html div", "div#a.x div.y"},
            {"html > div", ""},
            {"*", "html body div#a.x p.x.x div.y"},
            {"DIV.y", "div.y"},
            {".nope", ""},
            {".X", ""},
            {"div > + p", "p.x.x"},
            {"> div", "div#a.x div.y"},
            {"div >", "div#a.x div.y"},
            {"div, .x", "div#a.x div.y p.x.x"},
            {"p, div", "p.x.x div#a.x div.y"},
            {"div,,", "div#a.x div.y"},
            {",", ""},
            {"", ""},
        });
}

TEST_F(SelectorQueries, aQueryNeverReturnsItsOwnNodeAndScopeIsThatNode)
{
    // The queried body is left out of the results but can still be matched as an ancestor, which
    // is how body > p and :scope > div find its children.
    expectQueries(body,
        {
            {"body", ""},
            {"html", ""},
            {":scope > div", "div#a.x div.y"},
            {":scope", ""},
            {"body > p", "p.x.x"},
            {":root", ""},
        });
    expectQueries(root, {{":root", ""}, {"html:root", ""}, {":scope html", "html"}});
}

TEST_F(SelectorQueries, attributeTests)
{
    // An operator without a value, as in [lang~], and an unclosed [lang both only ask whether the
    // attribute is there. An empty operand, as in [data-v^=''], matches elements that lack the
    // attribute too. In [x=a i] the trailing i is part of the value and no case flag. [title~=a x]
    // finds nothing because a single word never contains a blank.
    expectQueries(root,
        {
            {"[lang]", "div#a.x p.x.x div.y"},
            {"[LANG]", "div#a.x p.x.x div.y"},
            {"[lang=en]", "div#a.x"},
            {"[lang=EN]", ""},
            {"[lang|=en]", "div#a.x p.x.x"},
            {"[title~=x]", "div.y"},
            {"[title~=a x]", ""},
            {"[lang^=en]", "div#a.x p.x.x div.y"},
            {"[data-v^='']", "html body div#a.x p.x.x div.y"},
            {"[lang$=sh]", "div.y"},
            {"[lang*=n-G]", "p.x.x"},
            {"[x=a i]", "p.x.x"},
            {"[x = \"a i\" ]", "p.x.x"},
            {"[lang~]", "div#a.x p.x.x div.y"},
            {"[lang=en][data-v]", "div#a.x"},
            {"[lang", "div#a.x p.x.x div.y"},
        });
}

TEST_F(SelectorQueries, logicalAndStatePseudoClasses)
{
    // The first child of html is body, and the last child of body is div.y.
    html->getChildren().front()->getChildren().back()->setFocused(true);
    // Pseudo-classes the reader does not know are ignored, so div:first and the upper-case
    // div:HOVER find both divs, as does the unclosed div:not(.x. An empty :not() excludes nothing,
    // whereas an empty :is() accepts nothing. The focus on div.y reaches body and html through
    // :focus-within only.
    expectQueries(root,
        {
            {":not(:hover)", "html body div#a.x p.x.x div.y"},
            {":hover", ""},
            {":focus", "div.y"},
            {":focus-within", "html body div.y"},
            {"div:not(.x, .z)", "div.y"},
            {":is(.y, p)", "p.x.x div.y"},
            {":where(#a)", "div#a.x"},
            {"div:not(body > .x)", "div.y"},
            {":not()", "html body div#a.x p.x.x div.y"},
            {":is()", ""},
            {"div:HOVER", "div#a.x div.y"},
            {"p::before", "p.x.x"},
            {"div:first", "div#a.x div.y"},
            {"div:not(.x", "div#a.x div.y"},
            {":disabled", ""},
            {"p:empty", ""},
            {"div:empty", "div#a.x div.y"},
            {"div:first-child", "div#a.x"},
            {"div:last-child", "div.y"},
            {"p:only-of-type", "p.x.x"},
            {"div:first-of-type", "div#a.x"},
            {"body:only-child", "body"},
        });
}

TEST_F(SelectorQueries, nodeModeSelectsTextNodesToo)
{
    // Node mode adds the text hi but not the comment. A text has neither tag nor class, so
    // span:nodes and .x:all-node gain nothing from it.
    expectQueries(body,
        {
            {"p:nodes", "p.x.x"},
            {":nodes", "div#a.x p.x.x 'hi' div.y"},
            {"p > :node-all", "'hi'"},
            {"span:nodes", ""},
            {".x:all-node", "div#a.x p.x.x"},
        });
}

TEST(SelectorQuery, nthPseudoClassesCountElementChildrenOnly)
{
    const HtmlTreeNodePtr list = element(
        "ul", {}, {text(" "), element("li#1"), comment("c"), element("li#2"), element("b#3"), text("t"), element("li#4"), element("li#5")});
    const HtmlTreeNodePtr root = documentRoot({list});
    // The elements stand at 1 to 5, matching their ids, with b#3 in the middle. So -n+3 covers
    // positions 1 to 3 but yields only two li, and the third li by type is li#4. 4294967300 is
    // 2^32 + 4 and would find li#4 if it wrapped to 32 bits. 2147483648n+1 is rejected for its
    // factor, although n = 0 would give position 1.
    expectQueries(root,
        {
            {"li:nth-child(1)", "li#1"},
            {"li:nth-child(odd)", "li#1 li#5"},
            {":nth-child(odd)", "ul li#1 b#3 li#5"},
            {"li:nth-child(EVEN)", "li#2 li#4"},
            {"li:nth-last-child(1)", "li#5"},
            {"li:nth-child(0)", ""},
            {"li:nth-child(x)", ""},
            {"li:nth-child(2n+1)", "li#1 li#5"},
            {"li:nth-child( 2n - 1 )", "li#1 li#5"},
            {"li:nth-child(-n+3)", "li#1 li#2"},
            {"li:nth-child(n)", "li#1 li#2 li#4 li#5"},
            {"li:nth-child(+4)", "li#4"},
            {"li:nth-child(4294967300)", ""},
            {"li:nth-child(2147483648n+1)", ""},
            {"li:nth-of-type(3)", "li#4"},
            {"li:nth-last-of-type(4)", "li#1"},
            {"b:nth-of-type(1)", "b#3"},
            {"li:nth-child(1):nth-last-child(5)", "li#1"},
        });
    // Moves li#1 from position 1 to 2, so positions counted for the queries above no longer hold.
    list->insertChild(element("li#0"), 0);
    expectQueries(root, {{"li:nth-child(2)", "li#1"}, {"li:first-child", "li#0"}});
}

TEST(SelectorQuery, hasLooksFromItsSubjectOnly)
{
    // span > div#d1 > p; div#d2 > section > p; div#d3 > span > p; div#d4
    const HtmlTreeNodePtr root = documentRoot({
        element("span", {}, {element("div#d1", {}, {element("p")})}),
        element("div#d2", {}, {element("section", {}, {element("p")})}),
        element("div#d3", {}, {element("span", {}, {element("p")})}),
        element("div#d4"),
    });
    // The inner selector has to match entirely below or after the subject. div#d1 contains a p and
    // lies in a span, but div:has(span p) refuses it because that span is outside; only div#d3 has
    // one within. For + div > span the path leads from div#d2 to its next sibling div#d3 and on to
    // the span there.
    expectQueries(root,
        {
            {"div:has(> p)", "div#d1"},
            {"div:has(p)", "div#d1 div#d2 div#d3"},
            {"div:has(span p)", "div#d3"},
            {"div:has(span > p)", "div#d3"},
            {"div:has(+ div)", "div#d2 div#d3"},
            {"div:has(~ #d4)", "div#d2 div#d3"},
            {"div:has(+ div > span)", "div#d2"},
            {"div:has(> section p)", "div#d2"},
            {"div:has()", ""},
            {":has(> div)", "span"},
            {"div:not(:has(p))", "div#d4"},
        });
}

TEST(SelectorQuery, aClassListedTwiceGivesItsElementOnce)
{
    const HtmlTreeNodePtr node = element("p.t.t");
    const HtmlTreeNodePtr root = documentRoot({node, element("q.t")});
    EXPECT_EQ(namesOf(root->getElementsByClassName("t")), "p.t.t p.t.t q.t") << "the index lists it once per token";
    // The query has to drop the index's second entry for p.t.t, within one group and across two.
    expectQueries(root, {{".t", "p.t.t q.t"}, {".t.t", "p.t.t q.t"}, {"p.t, .t", "p.t.t q.t"}});
}

TEST(SelectorQuery, eachGroupIsInDocumentOrder)
{
    // Elements that come first but were indexed last.
    const HtmlTreeNodePtr html = element("html", {}, {element("body", {}, {element("i.k")})});
    const HtmlTreeNodePtr root = documentRoot({html});
    // The head enters the index after the body's i.k but precedes it in the document, so results
    // taken in index order would come out reversed.
    html->insertChild(element("head", {}, {element("i.k#h")}), 0);
    expectQueries(root,
        {
            {"html > :first", "head body"},
            {".k", "i#h.k i.k"},
            {"i", "i#h.k i.k"},
            {"body i, head i", "i.k i#h.k"},
        });
    // One list per group in the order written, with an empty one kept for q, so callers can match
    // lists to groups by position.
    const std::vector<HtmlTreeNode::NodeList> groups = root->querySelectorLists("body i, i, q");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(namesOf(groups[0]), "i.k");
    EXPECT_EQ(namesOf(groups[1]), "i#h.k i.k") << "the groups are not merged";
    EXPECT_TRUE(groups[2].empty());
}

TEST(SelectorQuery, nestingAndLengthAreBounded)
{
    // A depth of 2 around p gives :is(:is(p)).
    const auto nested = [](int depth, std::string_view inner) {
        std::string selector;
        for (int i = 0; i < depth; ++i)
            selector += ":is(";
        selector += inner;
        selector.append(static_cast<size_t>(depth), ')');
        return selector;
    };
    // A count of 3 gives * * *.
    const auto steps = [](size_t count) {
        std::string selector;
        for (size_t i = 0; i < count; ++i)
            selector += i ? " *" : "*";
        return selector;
    };
    HtmlTreeNodePtr deepest = element("p");
    HtmlTreeNodePtr top = deepest;
    // Gives the p as many div ancestors as a selector may have steps, so a null below comes from
    // the bound and not from a lack of ancestors.
    for (size_t i = 0; i < html::kMaxSteps; ++i)
        top = element("div", {}, {top});
    const HtmlTreeNodePtr root = documentRoot({top});
    EXPECT_EQ(root->querySelector(nested(html::kMaxLogicalDepth, "p")), deepest);
    EXPECT_EQ(root->querySelector(nested(html::kMaxLogicalDepth + 1, "p")), nullptr);
    EXPECT_EQ(root->querySelector(steps(html::kMaxSteps) + " p"), nullptr) << "one compound too many";
    EXPECT_EQ(root->querySelector(steps(html::kMaxSteps - 1) + " p"), deepest);
}

TEST(SelectorQuery, backtrackingTriesEveryAncestorAndSibling)
{
    // a#outer > b > a#inner > c, then x, y and z.
    const HtmlTreeNodePtr c = element("c");
    const HtmlTreeNodePtr root =
        documentRoot({element("a#outer", {}, {element("b", {}, {element("a#inner", {}, {c})})}), element("x"), element("y"), element("z")});
    // Taking the nearest candidate is not always enough. For a ~ y + z the search goes from z to
    // y, then past x to a#outer. The selector a b a c uses up both a elements around c, while a a
    // a c needs a third and fails. In b a#outer c the a is found, but no b lies above it.
    expectQueries(root,
        {
            {"a#outer b > a > c", "c"},
            {"#outer > b c", "c"},
            {"a#inner > b c", ""},
            {"b a#outer c", ""},
            {"a ~ y + z", "z"},
            {"a + y", ""},
            {"x ~ a", ""},
            {"a b a c", "c"},
            {"a a a c", ""},
        });
}

TEST(SelectorCache, keepsAtMostItsBoundAndEntriesOutliveEviction)
{
    const html::CompiledSelectorPtr held = html::getCachedSelector("held > p");
    EXPECT_EQ(html::getCachedSelector("held > p"), held) << "one compiled form per text";
    // Runs one past the bound, so together with the held selector at least two entries have to be
    // dropped.
    for (size_t i = 0; i <= html::kMaxCachedSelectors; ++i)
        html::getCachedSelector(".c" + std::to_string(i));
    EXPECT_LE(html::cachedSelectorCount(), html::kMaxCachedSelectors);
    // Read after the evictions, so the entry must live on through the pointer held here. Steps are
    // stored from right to left: step 0 is the p, with the combinator that leads to step 1, its
    // parent.
    ASSERT_EQ(held->steps.size(), 2u);
    EXPECT_EQ(held->steps[1].tag, "held");
    EXPECT_EQ(held->steps[0].combinator, html::Combinator::Child);
}

} // namespace htmltest
