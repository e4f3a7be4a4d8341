// The style cascade: which declarations of the sheets, the inherited
// properties, the "style" attribute and the presentational attributes end up
// in each widget's style node, and the html ids that name the origins.

#include "htmltestnodes.h"

#include <framework/core/cast.h>
#include <framework/html/css/cssparser.h>
#include <framework/html/parsing/htmlparser.h>
#include <framework/html/style/htmlstylecascade.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/zbmldocument.h>
#include <framework/ui/uimanager.h>

#include <support/widgetfixture.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace cascadetest {

using html::HtmlStyleCascade;
using html::HtmlTreeNode;
using html::HtmlTreeNodePtr;

// A style node as one line: "key: value" children in order, a category as
// "$name{...}".
std::string dumpStyle(const ZBMLNode& style)
{
    // Takes part in a recursion: a child with children of its own is written as a category with
    // its contents in braces, and its own value is left out. A style without children gives an
    // empty string, which the cases expect for elements that end up unstyled.
    std::string text;
    for (const ZBMLNodePtr& child : style.children()) {
        text += text.empty() ? "" : "; ";
        text += child->tag();
        text += child->hasChildren() ? "{" + dumpStyle(*child) + "}" : ": " + std::string(child->value());
    }
    return text;
}

// A document styled the way its widgets are set up: one widget per element
// (style sheets and scripts excepted) under its parent element's widget, in
// document order, with its html id; then every sheet of the document's
// "style" elements applied; then each widget's style attribute,
// presentational attributes and style node, in creation order.
class StyledDocument
{
public:
    // Runs the whole set-up at once, so a test only has to read the result. The extra sheet stands
    // for rules that are not in the markup; it is applied after the document's own sheets and
    // counts as the later one.
    StyledDocument(widgettest::WidgetPool& widgets, std::string_view markup, std::string_view extraSheet = {})
        : root(html::parseHtml(markup))
    {
        // Widgets have to exist before any sheet is applied, because a node without a widget takes
        // no matched rule, as nodesWithoutWidgetsAreNotStyled shows.
        makeWidgets(widgets);
        std::vector<css::StyleSheet> sheets;
        // Looks at the root's own children only, so it relies on the parsed style elements
        // standing directly under the root.
        for (const HtmlTreeNodePtr& child : root->getChildren()) {
            if (child->getTag() == "style")
                sheets.push_back(css::parse(child->getText()));
        }
        if (!extraSheet.empty())
            sheets.push_back(css::parse(extraSheet));
        // The sheets are applied in their order in the document, so that between rules of equal
        // weight the one in the later sheet replaces the earlier one.
        for (const css::StyleSheet& sheet : sheets)
            HtmlStyleCascade::applyStyleSheet(*root, sheet);
        // Creation order puts parents before their children. A child's style node can therefore
        // hold what its parent's style attribute or align attribute passes down, such as the text
        // alignment a cell gets from an aligned row.
        for (const auto& [node, widget] : made) {
            // The style attribute goes before the presentational attributes, which yield to what
            // is already declared: a cell with text-align:left in its style and align='right'
            // stays left.
            HtmlStyleCascade::applyStyleAttribute(*widget, *node);
            consumed[node.get()] = HtmlStyleCascade::translatePresentationalAttributes(*widget, *node);
            // The style node is built only after both kinds of attributes have made their
            // declarations; built earlier, it would lack them.
            styles[node.get()] = HtmlStyleCascade::buildWidgetStyle(*widget, *node);
            HtmlStyleCascade::finishWidgetStyle(*widget, *node);
        }
    }

    // Gives the first match of the selector. A miss fails the test but does not stop it, and null
    // is returned, so callers that go on to use the node must name an element that exists.
    HtmlTreeNodePtr element(std::string_view selector) const
    {
        const auto found = std::static_pointer_cast<HtmlTreeNode>(root->querySelector(selector));
        EXPECT_TRUE(found) << selector;
        return found;
    }

    // The element's style node, then its inherited origins as the tags of
    // the elements they came from: "color: red | color<div".
    std::string describe(const HtmlTreeNode& node) const
    {
        // Only elements that got a widget have an entry here; for any other node, such as a style
        // element, at() throws.
        std::string text = dumpStyle(*styles.at(&node));
        std::string origins;
        // Each entry pairs a property with the html id of the widget its value came from. Those
        // ids are numbered as widgets are made, so the text shows element names instead and stays
        // the same from run to run.
        for (const auto& entry : HtmlStyleCascade::inheritedOrigins(node)) {
            const std::string& origin = entry.second;
            // Finds the element whose widget carries the origin's html id. The lambda's own
            // parameter hides the loop's entry, which is why the id is taken into a separate
            // variable first.
            const auto from =
                std::find_if(made.begin(), made.end(), [&](const auto& entry) { return entry.second->getHtmlId() == origin; });
            // An origin outside this document, as a fragment can have, matches no widget made here
            // and is written as its raw id.
            origins += (origins.empty() ? "" : ", ") + entry.first + "<" + (from == made.end() ? origin : htmltest::nameOf(*from->first));
        }
        return origins.empty() ? text : text + " | " + origins;
    }
    std::string describe(std::string_view selector) const { return describe(*element(selector)); }

    // Every widget's line, in creation order.
    std::string dumpAll() const
    {
        std::string text;
        for (const auto& [node, widget] : made)
            text += htmltest::nameOf(*node) + " = " + describe(*node) + "\n";
        return text;
    }

    UIWidgetPtr widgetOf(std::string_view selector) const { return element(selector)->getWidget(); }

    // Public so that tests can apply further sheets to the tree or change it after the set-up.
    HtmlTreeNodePtr root;
    // Nodes with their widgets in creation order, each parent before its children. Holding the
    // shared pointers also keeps the raw node pointers that serve as keys in the two maps below
    // valid.
    std::vector<std::pair<HtmlTreeNodePtr, UIWidgetPtr>> made;
    std::map<const HtmlTreeNode*, ZBMLNodePtr> styles;
    // The attribute names that the translation reports for each element as taken over into the
    // style.
    std::map<const HtmlTreeNode*, html::ConsumedAttributes> consumed;

private:
    // Walks the tree with a stack of its own instead of recursion, and fills the list of made
    // pairs in document order. For a div holding p and b, followed by a span, the order is div, p,
    // b, span.
    void makeWidgets(widgettest::WidgetPool& widgets)
    {
        // Each entry is a node still to be visited and the widget that will be its parent; top
        // elements have none.
        std::vector<std::pair<HtmlTreeNode*, UIWidgetPtr>> pending;
        for (const HtmlTreeNodePtr& child : root->getChildren())
            pending.emplace_back(child.get(), nullptr);
        // The next node is taken from the back, so the list is turned round to visit the first
        // child first.
        std::reverse(pending.begin(), pending.end());
        while (!pending.empty()) {
            auto [node, parent] = pending.back();
            pending.pop_back();
            // Skipping happens before the children are queued, so everything below a skipped node
            // is left out as well. Text nodes are not elements and get no widget.
            if (!node->isElement() || node->getTag() == "style" || node->getTag() == "script")
                continue;
            const UIWidgetPtr widget = widgets.make({}, parent);
            // The node after the child is placed: the tree is the parser's.
            const HtmlTreeNodePtr shared = std::static_pointer_cast<HtmlTreeNode>(node->shared_from_this());
            // Node and widget are linked in both directions before the html id is assigned. The
            // ids are numbered in the order of these calls, which
            // htmlIdsAreGivenOnceAndWidgetIdsFollowTheIndex counts on.
            widget->setHtmlNode(shared);
            shared->setWidget(widget);
            widget->assignHtmlId();
            made.emplace_back(shared, widget);
            const html::HtmlTreeNodes& children = node->getChildren();
            // Pushed last to first, so that the first child is on top and its whole subtree is
            // done before its next sibling.
            for (auto it = children.rbegin(); it != children.rend(); ++it)
                pending.emplace_back(it->get(), widget);
        }
    }
};

// Gives the suite its own name; the widget pool and make() come from the base fixture.
class HtmlStyleCascadeTest : public WidgetTest
{};

// These are plain functions of their text arguments, so the test needs no widget fixture.
TEST(HtmlStyleCascadeNamesTest, inheritanceLengthsAndSafeNames)
{
    // One leading star is accepted in front of an inherited name, two are not, and the comparison
    // minds upper and lower case.
    for (const std::string_view name : {"color", "*color", "font-size", "white-space", "text-lang"})
        EXPECT_TRUE(HtmlStyleCascade::isInheritedProperty(name)) << name;
    for (const std::string_view name : {"margin", "**color", "width", "", "Color"})
        EXPECT_FALSE(HtmlStyleCascade::isInheritedProperty(name)) << name;

    // The text is trimmed, and a whole number without a sign gets "px". A text with a unit, a
    // fraction or a minus sign stays as it is, and blank text becomes empty.
    const std::pair<std::string_view, std::string_view> lengths[] = {
        {" 12 ", "12px"}, {"0", "0px"}, {"50%", "50%"}, {"3em", "3em"}, {"12.5", "12.5"}, {"-4", "-4"}, {"  ", ""}};
    for (const auto& [text, length] : lengths)
        EXPECT_EQ(HtmlStyleCascade::normalizeLength(text), length) << text;

    // A name is refused for its first character or for being exactly "__class". The same
    // characters further inside, or a longer name such as "__classy", do no harm.
    for (const std::string_view name : {"@onClick", "&answer", "!text", "__class"})
        EXPECT_FALSE(HtmlStyleCascade::isSafeProperty(name)) << name;
    for (const std::string_view name : {"color", "__classy", "x-@", "$hover"})
        EXPECT_TRUE(HtmlStyleCascade::isSafeProperty(name)) << name;
}

// One document and what is expected of some of its elements. Elements that a case does not list
// are not checked.
struct CascadeCase
{
    // Also becomes the name of the generated test, so it must stay unique once its spaces and
    // punctuation are replaced.
    const char* name;
    const char* markup;
    // Element selector to its style node and origins, as describe() gives.
    std::vector<std::pair<const char*, const char*>> expected;
};

// The override rule, inheritance, state categories, inline values and the
// presentational attributes, each through the whole set-up of a document.
const CascadeCase kCascadeCases[] = {
    {"a later rule replaces an earlier one", "<style>p{color:red} p{color:blue}</style><p></p>", {{"p", "color: blue"}}},
    {"an important rule stays", "<style>p{color:red !important} p{color:blue}</style><p></p>", {{"p", "color: red"}}},
    {"an important rule stays against a later important one", "<style>p{color:red !important} p{color:blue !important}</style><p></p>",
        {{"p", "color: red"}}},
    {"a tag rule after a universal one wins", "<style>*{color:red} p{color:blue}</style><p></p>", {{"p", "color: blue"}}},
    {"a universal rule after a tag rule yields", "<style>p{color:blue} *{color:red}</style><p></p>", {{"p", "color: blue"}}},
    {"an important universal rule beats a plain tag rule", "<style>p{color:blue} *{color:red !important}</style><p></p>",
        {{"p", "color: red"}}},
    {"an important universal rule yields to an important tag rule",
        "<style>p{color:blue !important} *{color:red !important}</style><p></p>", {{"p", "color: blue"}}},
    {"a later universal rule replaces an earlier one", "<style>*{color:red} *{color:blue}</style><p></p>", {{"p", "color: blue"}}},
    {"a universal rule is not inherited", "<style>div{margin:1px} *{color:red}</style><div><span></span></div>",
        {{"div", "color: red; margin: 1px"}, {"span", "color: red"}}},
    {"a span inherits the div's colour with the div as origin", "<style>div{color:red}</style><div><span></span></div>",
        {{"span", "color: red | color<div"}}},
    {"an inherited value beats a universal one", "<style>*{color:blue} div{color:red}</style><div><span></span></div>",
        {{"span", "color: red | color<div"}}},
    {"a span's own rule after the div's stays", "<style>div{color:red} span{color:blue}</style><div><span></span></div>",
        {{"span", "color: blue"}}},
    {"a span's own rule before the div's stays", "<style>span{color:blue} div{color:red}</style><div><span></span></div>",
        {{"span", "color: blue"}}},
    {"inheritance stops at an own declaration and goes on from it",
        "<style>p{color:blue} div{color:red}</style><div><p><span></span></p><b></b></div>",
        {{"span", "color: blue | color<p"}, {"b", "color: red | color<div"}}},
    {"an important rule is not replaced by inheritance",
        "<style>span{color:blue !important} div{color:red}</style><div><span></span></div>", {{"span", "color: blue"}}},
    {"a state rule fills its category only", "<style>p:hover{color:red}</style><p></p>", {{"p", "$hover{color: red}"}}},
    {"a negated state gets its own category", "<style>p:not(:disabled){color:red}</style><p></p>", {{"p", "$!disabled{color: red}"}}},
    {"states come before the plain declarations, in property order",
        "<style>p{width:4px; color:red} p:focus{height:2px} p:active{width:1px}</style><p></p>",
        {{"p", "$active{width: 1px}; $focus{height: 2px}; color: red; width: 4px"}}},
    {"each selector of a rule keeps its own states", "<style>a, p:hover{margin-left:3px}</style><a></a><p></p>",
        {{"a", "margin-left: 3px"}, {"p", "$hover{margin-left: 3px}"}}},
    {"a state rule's inherited values reach the state category of children", "<style>div:hover{color:red}</style><div><span></span></div>",
        {{"span", "$hover{color: red}"}}},
    {"the style attribute beats an important rule", "<style>p{color:red !important}</style><p style='color:green'></p>",
        {{"p", "color: green"}}},
    {"a later declaration of the style attribute wins, a piece without a colon is left out",
        "<p style='width:1px; width:2px; height; ;'></p>", {{"p", "width: 2px"}}},
    {"a style value keeps its colons and loses its important mark",
        "<p style='background-image: url(http://x/a.png); color: red !important'></p>",
        {{"p", "background-image: url(http://x/a.png); color: red"}}},
    {"an inherited style attribute value reaches the children", "<div style='color:red'><span></span></div>",
        {{"span", "color: red | color<div"}}},
    {"a table's border and padding", "<table border='2' cellpadding='4' width='120'><tr><td></td></tr></table>",
        {{"table", "border-color: #808080; border-width: 2px; width: 120px"},
            {"td", "border-color: #808080; border-width: 1px; padding: 4px"}, {"tr", ""}}},
    {"a border of 0 gives no border", "<table border='0'><tr><td></td></tr></table>", {{"table", ""}, {"td", ""}}},
    {"a cell finds its table through a body", "<table border='1.5' cellpadding='2em'><tbody><tr><th></th></tr></tbody></table>",
        {{"table", "border-color: #808080; border-width: 1.5"}, {"th", "border-color: #808080; border-width: 1px; padding: 2em"}}},
    {"align on tables, blocks and images",
        "<table align='center'></table><div align='CENTER'></div><h3 align='justify'></h3><div id='m' align='middle'></div>"
        "<img align='left'><img id='i' align='middle'><p align='top'></p>",
        {{"table", "margin-left: auto; margin-right: auto"}, {"div", "text-align: center"}, {"h3", "text-align: justify"}, {"#m", ""},
            {"img", "float: left"}, {"#i", "vertical-align: middle"}, {"p", ""}}},
    {"image sizes count when above zero", "<img width='0' height='16'><img id='b' width='120' height='0.4' hspace='3' vspace='1em'>",
        {{"img", "height: 16px"}, {"#b", "margin-bottom: 1em; margin-left: 3px; margin-right: 3px; margin-top: 1em; width: 120px"}}},
    {"a cell's style attribute beats its align", "<table><tr><td style='text-align:left' align='right'></td></tr></table>",
        {{"td", "text-align: left"}}},
    {"matched rules beat presentational attributes",
        "<style>td{text-align:right !important} tr{height:5px}</style><table><tr height='9'><td align='left'></td></tr></table>",
        {{"td", "text-align: right"}, {"tr", "height: 5px"}}},
    {"bgcolor and valign are lower-cased", "<table><tr><td bgcolor=' #AABBCC ' valign='Baseline'></td></tr></table>",
        {{"td", "background-color: #aabbcc; vertical-align: baseline"}}},
    {"an aligned row's text alignment is inherited", "<table><tr align='right'><td></td></tr></table>",
        {{"td", "text-align: right | text-align<tr"}}},
    {"other elements have no presentational attributes", "<span width='3' align='center' bgcolor='red'></span>", {{"span", ""}}},
};

class HtmlStyleCascadeCaseTest : public HtmlStyleCascadeTest, public testing::WithParamInterface<CascadeCase>
{};

// Builds a fresh document for each case. The compared line holds the origins as well as the
// values, so a value that is right but came from the wrong element fails too.
TEST_P(HtmlStyleCascadeCaseTest, theWidgetStyleHoldsWhatSurvives)
{
    const StyledDocument document(widgets, GetParam().markup);
    for (const auto& [selector, expected] : GetParam().expected)
        EXPECT_EQ(document.describe(selector), expected) << selector;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlStyleCascadeCaseTest, testing::ValuesIn(kCascadeCases), [](const testing::TestParamInfo<CascadeCase>& info) {
        // GoogleTest allows only letters, digits and underscores in the name of a parameterized
        // test, so "a table's border and padding" becomes "a_table_s_border_and_padding".
        std::string name;
        for (const char c : std::string_view(info.param.name))
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        return name;
    });

// Puts the separate rules together in one document and compares every widget, so an unexpected
// property on any element shows up as well.
TEST_F(HtmlStyleCascadeTest, theDocumentFixtureGivesItsGoldenStyles)
{
    const StyledDocument document(widgets, R"(<html><style>* {color:#111} div {color:#222} .a, p:hover {margin-left:3px}
#t td {text-align:right !important}</style>
<div id="d" class="a" style="width:40px;color:red">x<span>y</span></div>
<p align="center">p</p>
<table id="t" border="2" cellpadding="4" width="120"><tr><td>1</td><td align="left">2</td></tr></table>
<img src="i.png" width="0" height="16"></html>)");
    // The div's red comes from its style attribute and beats the sheet's #222, and the span
    // inherits it in place of the universal #111. Both cells end up right-aligned, because the
    // important rule beats the align of the second one.
    EXPECT_EQ(document.dumpAll(), R"(html = color: #111
div#d.a = color: red; margin-left: 3px; width: 40px
span = color: red | color<div#d.a
p = $hover{margin-left: 3px}; color: #111; text-align: center
table#t = border-color: #808080; border-width: 2px; color: #111; width: 120px
tr = color: #111
td = border-color: #808080; border-width: 1px; color: #111; padding: 4px; text-align: right
td = border-color: #808080; border-width: 1px; color: #111; padding: 4px; text-align: right
img = color: #111; height: 16px
)");
    const html::ConsumedAttributes tableConsumed{"width", "border", "cellpadding"};
    EXPECT_EQ(document.consumed.at(document.element("#t").get()), tableConsumed);
    // The attribute counts as consumed although the sheet's important rule won and its value is
    // not in the style.
    EXPECT_EQ(document.consumed.at(document.element("td + td").get()), html::ConsumedAttributes{"align"});
    // The height is in the style node as 16px all the same; being translated and being reported as
    // consumed are separate things.
    EXPECT_TRUE(document.consumed.at(document.element("img").get()).empty()) << "the image's size stays an attribute";
    EXPECT_TRUE(document.element("span")->areStylesApplied());
}

// Once a node has been through the whole set-up, applying another sheet changes nothing on it.
// Neither an important rule nor a property it did not have before gets in; getStyle gives an empty
// text for the latter.
TEST_F(HtmlStyleCascadeTest, laterSheetsLeaveStyledNodesAlone)
{
    StyledDocument document(widgets, "<style>p{color:red}</style><p></p>");
    HtmlStyleCascade::applyStyleSheet(*document.root, css::parse("p{color:blue !important; width:1px}"));
    EXPECT_EQ(document.element("p")->getStyle("color"), "red");
    EXPECT_EQ(document.element("p")->getStyle("width"), "");
}

TEST_F(HtmlStyleCascadeTest, nodesWithoutWidgetsAreNotStyled)
{
    // Links a widget to the div alone by hand, since StyledDocument would give the paragraph one
    // too. The rule matches both elements, width is not inherited and color is, so the two
    // properties tell matching from inheritance.
    const HtmlTreeNodePtr root = html::parseHtml("<div><p></p></div>");
    const UIWidgetPtr widget = make();
    const HtmlTreeNodePtr div = std::static_pointer_cast<HtmlTreeNode>(root->querySelector("div"));
    widget->setHtmlNode(div);
    div->setWidget(widget);
    widget->assignHtmlId();
    HtmlStyleCascade::applyStyleSheet(*root, css::parse("div, p{width:2px; color:red}"));
    EXPECT_EQ(div->getStyle("width"), "2px");
    const HtmlTreeNodePtr p = std::static_pointer_cast<HtmlTreeNode>(root->querySelector("p"));
    EXPECT_EQ(p->getStyle("width"), "") << "no widget, no matched rule";
    EXPECT_EQ(p->getStyle("color"), "red") << "what its parent passes down still reaches it";
}

// The fragment is styled by itself first and only then takes over what the page's div passes on,
// as when content is inserted into a finished page.
TEST_F(HtmlStyleCascadeTest, aFragmentInheritsWhatItsNewParentPassesOn)
{
    StyledDocument page(widgets, "<style>div{color:red; font-size:9px} div:hover{cursor:x}</style><div></div>");
    const UIWidgetPtr parent = page.widgetOf("div");

    // The sheet for b is given separately, so the fragment's markup holds nothing but the section
    // and its two children.
    StyledDocument fragment(widgets, "<section><em></em><b></b></section>", "b{color:blue}");
    const HtmlTreeNodePtr section = fragment.element("section");
    HtmlStyleCascade::inheritIntoFragment(*parent, *section);

    const std::string& origin = parent->getHtmlId();
    // Reads one declaration by category and property, where "styles" is the category of the plain
    // ones. at() throws if the declaration is missing, so nothing passes by reading an empty one.
    const auto valueAndOrigin = [](const HtmlTreeNodePtr& node, std::string_view category, std::string_view property) {
        const ::HtmlStyleDeclaration& held = node->getComputedStyles().at(std::string(category)).at(std::string(property));
        return held.value + " from " + held.origin;
    };
    EXPECT_EQ(valueAndOrigin(section, "styles", "color"), "red from " + origin);
    // The em is two levels below the page's div and still names the div as origin, not the section
    // the value passed through.
    EXPECT_EQ(valueAndOrigin(fragment.element("em"), "styles", "font-size"), "9px from " + origin);
    EXPECT_EQ(valueAndOrigin(fragment.element("em"), "$hover", "cursor"), "x from " + origin);
    // A declaration of the element's own has an empty origin, hence the expected text ends after
    // "from ".
    EXPECT_EQ(valueAndOrigin(fragment.element("b"), "styles", "color"), "blue from ") << "its own rule stays";
    // The section must also hold the values as its own inheritable ones, so that they can be
    // passed on from there.
    EXPECT_EQ(section->getInheritableStyles().at("styles").at("font-size"), "9px");
}

// Keys that the script side would act on are dropped from sheets and style attributes alike, while
// the ordinary declarations around them survive.
TEST_F(HtmlStyleCascadeTest, scriptKeysNeverComeFromAnySource)
{
    const StyledDocument document(widgets,
        "<style>div { @onClick: boom(); &answer: 42; !text: 'x'; __class: UIButton; color: red }</style>"
        "<div style='@onClick: boom(); width: 3px; &answer: 1; __class: UIButton; !text: tr(1)'></div>");
    EXPECT_EQ(document.describe("div"), "color: red; width: 3px");

    html::TextProperties layout;
    // Calls the inline parser directly, without a document; of the five declarations only the
    // height may come out.
    HtmlStyleCascade::parseInlineStyle("&answer: 1; @onSetup: x; height: 2px; !id: y; --@x: 1", layout);
    EXPECT_EQ(layout, (html::TextProperties{{"height", "2px"}}));
}

class HtmlStyleCascadeLuaTest : public WidgetLuaTest
{};

TEST_F(HtmlStyleCascadeLuaTest, scriptsHearTheOriginsAndNothingOfUnsafeDeclarations)
{
    // The hook has to be in place before the document is built, since it is called during the
    // set-up. It files each widget's origins under its html id.
    run("heard = {} function UIWidget:__onHtmlProcessFinished(origins) heard[self:getHtmlId()] = origins end");
    const StyledDocument document(widgets,
        "<style>div{color:red; font-size:2px; @onClick: hit = true; &answer: 42} span{font-size:3px}</style>"
        "<div><span style='cursor: x'></span></div>");
    // Taken away again right after the set-up, so that later widgets do not call it.
    run("UIWidget.__onHtmlProcessFinished = nil");
    const std::string span = "heard['" + document.widgetOf("span")->getHtmlId() + "']";
    EXPECT_EQ(text(span + ".color == '" + document.widgetOf("div")->getHtmlId() + "'"), "true");
    EXPECT_EQ(text(span + "['font-size']"), "nil") << "its own rule gives no origin";
    // In Lua, next() gives nil for an empty table but raises an error for a missing one, so this
    // also shows that the hook ran for the div.
    EXPECT_EQ(text("next(heard['" + document.widgetOf("div")->getHtmlId() + "'])"), "nil") << "an empty table";

    // Makes the div reachable from Lua under a global name, so the script can be asked for the
    // fields that the dropped declarations would have set.
    luavalue_push(document.widgetOf("div"));
    g_lua.setGlobal("div");
    EXPECT_EQ(text("div.answer"), "nil");
    EXPECT_EQ(text("div.onClick"), "nil");
}

TEST_F(HtmlStyleCascadeTest, globalStyleVariablesAreResolved)
{
    // The variable has to be known before the document is built, because that is when the values
    // are resolved.
    g_ui.importStyles(ZBMLDocument::parseString("&accent: #abcdef\n", "variables", {}));
    const StyledDocument document(widgets, "<style>p{background-color:$accent}</style><p style='color: $accent'></p>");
    // The imported variable is global state and is cleared before the check. The expected colours
    // therefore have to be in the style node already, not looked up when it is read.
    g_ui.clearStyles();
    EXPECT_EQ(document.describe("p"), "background-color: #abcdef; color: #abcdef");
}

TEST_F(HtmlStyleCascadeTest, htmlIdsAreGivenOnceAndWidgetIdsFollowTheIndex)
{
    // The whole tree is parsed before any widget gets its id, so the index already names the
    // second paragraph when the first one asks for "x".
    StyledDocument document(widgets, "<div id='t'><p id='x'></p><p id='x'></p><p id=''></p></div>");
    const UIWidgetPtr top = document.widgetOf("div");
    const UIWidgetPtr first = document.widgetOf("p");
    const UIWidgetPtr second = document.widgetOf("p + p");
    const UIWidgetPtr empty = document.widgetOf("p + p + p");
    EXPECT_EQ(top->getId(), "t") << "a top element keeps its id unchecked";
    EXPECT_EQ(first->getId(), first->getHtmlId()) << "the index names the later element";
    EXPECT_EQ(second->getId(), "x");
    EXPECT_NE(empty->getId(), empty->getHtmlId()) << "no id attribute, no new widget id";

    int number = 0;
    // Asserted, because the number read after the five characters of "html_" is the base of the
    // comparisons that follow.
    ASSERT_TRUE(top->getHtmlId().starts_with("html_"));
    ASSERT_TRUE(stdext::stringToInt(top->getHtmlId().substr(5), number));
    // The widgets are made in the order div, first, second and third paragraph, so the first
    // paragraph is one above the div and the third is three above.
    EXPECT_EQ(first->getHtmlId(), "html_" + std::to_string(number + 1));
    EXPECT_EQ(empty->getHtmlId(), "html_" + std::to_string(number + 3));

    // Moved to the end, the first paragraph takes the id over in the index;
    // an insertion into it checks its id again and keeps its html id, which
    // the origins of inherited declarations name.
    const std::string htmlId = first->getHtmlId();
    const HtmlTreeNodePtr div = document.element("div");
    // The size is taken while the paragraph is still a child, and the node is moved rather than
    // copied. It then stands last, which is why the next line reaches it as "p + p + p".
    div->insertChild(document.element("p"), div->getChildren().size());
    document.element("p + p + p")->insertChild(HtmlTreeNode::createText("t"), 0);
    EXPECT_EQ(first->getId(), "x");
    EXPECT_EQ(first->getHtmlId(), htmlId);
}

}
