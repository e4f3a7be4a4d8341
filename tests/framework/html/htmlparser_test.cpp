// The HTML reader: the trees it builds from well-formed and broken text, the
// same trees written back and read again, the root's indexes, the depth
// limit, and its attribute and reference readers on their own.

#include "htmltestnodes.h"

#include <framework/html/parsing/htmlparser.h>
#include <framework/html/parsing/htmltreebuilder.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace htmltest {

namespace {

// Feeds text to the HTML parser and compares the outcome as short strings, so that a whole tree
// fits in one table cell. dumpNode() flattens a tree recursively and attributesOf() gives its
// attributes a fixed order. The rows of treeCases() serve two tests, one reading the text and one
// reading what toHtml() wrote from it, so a new row has to hold for both. The later tests look at
// the root's indexes, node lifetime and the depth bound, then call the attribute and reference
// readers without a tree.
std::string repeated(std::string_view text, size_t times)
{
    std::string result;
    for (size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

// Sorting the written forms makes the result independent of the container's order. The order is by
// byte, which puts #ref before (click), then *for, @key.up, [value] and plain names. An empty
// value is written as the bare name, so a= and a look the same here.
std::string attributesOf(const html::Attributes& attributes)
{
    std::vector<std::string> written;
    for (const auto& [name, value] : attributes)
        written.push_back(value.empty() ? name : name + "=\"" + value + "\"");
    std::sort(written.begin(), written.end());
    std::string text;
    for (const std::string& attribute : written)
        text += (text.empty() ? "" : " ") + attribute;
    return text;
}

// One node: an element as tag.class[attributes]"own text"(children), a text
// as 'text', a binding as {{expression}}; the root as its children alone.
std::string dumpNode(const HtmlTreeNode& node)
{
    // Collected before the node type is looked at, because the root returns nothing else.
    std::string children;
    for (const HtmlTreeNodePtr& child : node.getChildren())
        children += (children.empty() ? "" : " ") + dumpNode(*child);
    // The three other kinds return from the switch; only an element goes on to the code below.
    switch (node.getNodeType()) {
    case html::HtmlNodeType::Text: return node.isBinding() ? "{{" + node.getOwnText() + "}}" : "'" + node.getOwnText() + "'";
    case html::HtmlNodeType::Comment: return "<!--" + node.getOwnText() + "-->";
    case html::HtmlNodeType::Declaration: return "<!" + node.getOwnText() + ">";
    case html::HtmlNodeType::Element: break;
    }
    // Having no parent is what marks the root, so a detached element would also be written without
    // its tag.
    if (!node.parentNode())
        return children;
    std::string text = node.getTag();
    // The tokens and the class attribute are printed separately because they can differ: class='a
    // b' class=c gives .a.b.c but [class="c"], as tokens add up while the last value replaces the
    // earlier one.
    for (const std::string& token : node.getClasses())
        text += "." + token;
    if (!node.getAttributes().empty())
        text += "[" + attributesOf(node.getAttributes()) + "]";
    // Text held by the element itself, as for script, title or option, gets double quotes, which
    // sets it apart from a text child in single quotes.
    if (!node.getOwnText().empty())
        text += "\"" + node.getOwnText() + "\"";
    if (!children.empty())
        text += "(" + children + ")";
    return text;
}

std::string dump(const HtmlTreeNodePtr& root)
{
    return dumpNode(*root);
}

// The tree is the expected dump both for the html and for its rewritten form.
struct TreeCase
{
    const char* name;
    std::string html;
    std::string tree;
};

const std::vector<TreeCase>& treeCases()
{
    // When div arrives in <p><span>a<div>b, the innermost open element is span, which div does not
    // close, so it nests; in <p>a<div> that element is p, which closes. Bindings are split off
    // before references are decoded: &#123;&#123;x}} therefore ends as the text {{x}}, while {{ a
    // &lt; b }} is already a binding when its expression becomes a < b. A stray end tag such as
    // </span> closes all open elements, so the b after it lands directly under the root.
    static const std::vector<TreeCase> cases = {
        {"empty input", "", ""},
        {"a block closes an open p", "<p>a<div>b</div>", "p('a') div('b')"},
        {"only the top is tested: a p below a span stays open", "<p><span>a<div>b", "p(span('a' div('b')))"},
        {"a new li closes the open one", "<ul><li>a<li>b</ul>", "ul(li('a') li('b'))"},
        {"dt and dd close each other", "<dl><dt>a<dd>b<dt>c</dl>", "dl(dt('a') dd('b') dt('c'))"},
        {"mend: a new tr closes the open cell and its row", "<table><tr><td>1<td>2<tr><td>3</table>",
            "table(tr(td('1') td('2')) tr(td('3')))"},
        {"an end tag closes what was opened after its match", "<div><span>x</div>y", "div(span('x')) 'y'"},
        {"an end tag that matches nothing closes everything", "<div>a</span>b", "div('a') 'b'"},
        {"void and self-closing elements stay closed", "<br><br/><img src=x><div/>z", "br br img[src=\"x\"] div 'z'"},
        {"mend: escaped braces stay text, names lower-cased", "<DIV CLASS=a>&#123;&#123;x}}</DIV>", "div.a[class=\"a\"]('{{x}}')"},
        {"mend: an unquoted value keeps its slash", "<a href=/x>", "a[href=\"/x\"]"},
        {"a repeated class adds tokens, the last value wins", "<div class='a b' class=c>", "div.a.b.c[class=\"c\"]"},
        {"attribute names with the dialect's punctuation", "<li *for='x in xs' *style=s (click)=go() [value]=v @key.up=k #ref>",
            "li[#ref (click)=\"go()\" *for=\"x in xs\" *style=\"s\" @key.up=\"k\" [value]=\"v\"]"},
        {"mend: a < before no letter, / or ! is text", "a < b <3 <", "'a < b <3 <'"},
        {"references", "&amp; &#65;&#x41;&#X41; &lt;&gt;&quot;&apos;", "'& AAA <>\"''"},
        {"unrecognised references stay as written", "&AMP; &copy; &#0; &#x110000; &#; & b;", "'&AMP; &copy; &#0; &#x110000; &#; & b;'"},
        {"mend: nbsp and a surrogate give valid UTF-8", "&nbsp;&#xD800;", "'\xC2\xA0\xEF\xBF\xBD'"},
        {"white space between elements disappears", "<div> <span>x</span> </div>", "div(span('x'))"},
        {"white space after plain text stays", "<div>a <b>x</b> c</div>", "div('a ' b('x') ' c')"},
        {"bindings, and no text between them", "<p>{{ name }}</p><p>{{a}} {{b}}</p><p>x{{y</p><p>{{ }}</p>",
            "p({{name}}) p({{a}} {{b}}) p('x{{y') p"},
        {"a binding's expression is decoded after the split", "<p>{{ a &lt; b }}</p><p>{{x}}}</p><p>{{ {a} }}</p>",
            "p({{a < b}}) p({{x}} '}') p({{{a}}})"},
        {"script and style inside elements go first under the root", "<div><style>s</style><p>x</p><script>y</script></div>",
            "style\"s\" script\"y\" div(p('x'))"},
        {"a top-level style stays in place", "a<style>s</style>b", "'a' style\"s\" 'b'"},
        {"script content stays raw", "<script>if (a<b) x();</script>", "script\"if (a<b) x();\""},
        {"mend: a script's end tag matches in any case", "<SCRIPT>x</Script>y", "script\"x\" 'y'"},
        {"text-collecting elements keep their text", "<title>a &amp; b</title><textarea> {{x}} </textarea>",
            "title\"a & b\" textarea\" {{x}} \""},
        {"options close options", "<select><option>A<option>B</select>", "select(option\"A\" option\"B\")"},
        {"comments and declarations", "<!DOCTYPE html><!-- x --><!-- y", "<!DOCTYPE html> <!-- x --> <!-- y-->"},
        {"an unterminated quoted value runs to the end", "<div title='a>b", "div[title=\"a>b\"]"},
    };
    return cases;
}

} // namespace

TEST(HtmlParse, buildsTheTreeOfAnyText)
{
    for (const TreeCase& row : treeCases()) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(dump(html::parseHtml(row.html)), row.tree) << row.html;
    }
}

TEST(HtmlParse, everyTreeWrittenBackReadsAsItself)
{
    for (const TreeCase& row : treeCases()) {
        SCOPED_TRACE(row.name);
        // The second read is held to the row's own tree, not to a dump of the first. It also tests
        // the escaping: if the text {{x}} were written with plain braces, reading it again would
        // give a binding instead of a text.
        const std::string written = html::parseHtml(row.html)->toHtml();
        EXPECT_EQ(dump(html::parseHtml(written)), row.tree) << written;
    }
}

TEST(HtmlParse, aRootElementInTheTextActsAsARoot)
{
    const HtmlTreeNodePtr root = html::parseHtml("<root><b class=k>x</b></root>");
    EXPECT_EQ(dump(root), "root(b.k[class=\"k\"]('x'))");
    // The dump shows the root element, yet the tag index leaves it out, while the b inside it is
    // indexed as usual.
    EXPECT_TRUE(root->getElementsByTagName("root").empty());
    EXPECT_EQ(namesOf(root->getElementsByClassName("k")), "b.k");
    EXPECT_EQ(root->toHtml(), "<b class=\"k\">x</b>") << "written as its children alone";
}

TEST(HtmlParse, indexesEveryElementWithTheMovedOnesLast)
{
    // Two elements share the id a. The style with that id sits inside a p, so it moves to the
    // front of the root's children, whereas style#d is already at the top level and keeps its
    // place.
    const HtmlTreeNodePtr root = html::parseHtml("<div id=a class='k m'><p id=b class=k>x<style id=a class=m>s</style></p>"
                                                 "<ul><li class=k>1<li id=c>2</ul></div><style id=d></style>");
    EXPECT_EQ(namesOf(root->getChildren()), "style#a.m div#a.k.m style#d");
    // First in document order but last into the index, the style takes the id from the div.
    EXPECT_EQ(nameOf(*root->getElementById("a")), "style#a.m") << "the moved element is indexed after the others";
    EXPECT_EQ(nameOf(*root->getElementById("c")), "li#c");
    expectConsistent(root, {"div", "p", "style", "ul", "li"}, {"k", "m"});
}

TEST(HtmlParse, aNodeOutlivesTheTreeItWasReadInto)
{
    HtmlTreeNodePtr kept;
    {
        const HtmlTreeNodePtr root = html::parseHtml("<ul><li class=k>one</li><li>two</li></ul>");
        // The first li of the ul. Its own root is released at the end of this block, so from then
        // on this pointer alone keeps the li and its text alive.
        kept = root->getChildren().front()->getChildren().front();
    }
    const HtmlTreeNodePtr other = documentRoot({element("div")});
    other->getChildren().front()->insertChild(kept, 0);
    EXPECT_EQ(dump(other), "div(li.k[class=\"k\"]('one'))");
    // Inserting the li has to enter it in the new root's class index, although it was read under
    // another root.
    EXPECT_EQ(namesOf(other->getElementsByClassName("k")), "li.k");
}

TEST(HtmlParse, elementsOpenedPastTheDepthLimitStayClosed)
{
    constexpr size_t kDepth = html::HtmlTreeBuilder::kMaxOpenElements;
    // This opens 44 more elements than may be open at once, then adds a text, one end tag and
    // another text.
    const HtmlTreeNodePtr root = html::parseHtml(repeated("<div>", kDepth + 44) + "x</div>y");
    const HtmlTreeNode* deepest = root.get();
    std::vector<const HtmlTreeNode*> chain;
    // Follows first children down and stops where the first child is itself empty. That is the
    // deepest open div, since the surplus ones below it were closed at once. chain[0] is the
    // outermost div and chain[kDepth - 1] the deepest.
    while (!deepest->getChildren().empty() && deepest->getChildren().front()->getChildren().size() > 0) {
        deepest = deepest->getChildren().front().get();
        chain.push_back(deepest);
    }
    ASSERT_EQ(chain.size(), kDepth);
    EXPECT_EQ(dump(deepest->getChildren().front()), "div") << "appended closed";
    // The 44 surplus divs and the text x.
    EXPECT_EQ(deepest->getChildren().size(), 45u);
    EXPECT_EQ(nameOf(*deepest->getChildren().back()), "'x'") << "its content goes to the deepest open element";
    // One end tag closes only chain[kDepth - 1], so y becomes a child of the div above it.
    EXPECT_EQ(nameOf(*chain[kDepth - 2]->getChildren().back()), "'y'") << "the end tag closed the deepest open div";
    EXPECT_EQ(root->getElementsByTagName("div").size(), kDepth + 44);
}

TEST(HtmlAttributes, readsTheDialectsNamesAndValuesUpToTheTagsEnd)
{
    // The text starts right after a tag name, and rest is what the reader must leave for its
    // caller. The blank in a=b /> ends the value before the slash, while in a=b/> the slash
    // belongs to the unquoted value and only > remains. In d e = f, d has no value and the blanks
    // around the equals sign do not count.
    const struct
    {
        const char* name;
        std::string text;
        std::string attributes;
        std::string classes;
        std::string rest;
    } rows[] = {
        {"quoted, unquoted and absent values", " a=\"1 2\" b='x' c=3 d e = f>z", "a=\"1 2\" b=\"x\" c=\"3\" d e=\"f\"", "", ">z"},
        {"stops before a self-closing slash", " a=b />z", "a=\"b\"", "", "/>z"},
        {"mend: an unquoted value takes a slash", " a=b/>z", "a=\"b/\"", "", ">z"},
        {"characters that start no name are stepped over", " \"x\" = / 'y' z>", "x y z", "", ">"},
        {"names lower-cased, the last value wins, classes add up", " CLASS=\"a  b\" Id=1 class=c ID=2>", "class=\"c\" id=\"2\"", "a b c",
            ">"},
        {"references decoded in values", " a=\"&lt;&amp;&#x41;\" b=&quot;>", "a=\"<&A\" b=\"\"\"", "", ">"},
        {"the widget translation's punctuation", " *for=\"i in xs\" (click)=f() [v]=1 @x.y=2 #r a-b:c_d=3>",
            "#r (click)=\"f()\" *for=\"i in xs\" @x.y=\"2\" [v]=\"1\" a-b:c_d=\"3\"", "", ">"},
        {"an unterminated quoted value runs to the end", " a=\"b>c", "a=\"b>c\"", "", ""},
        {"an equals sign at the end gives an empty value", " a=", "a", "", ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        html::Attributes attributes;
        std::vector<std::string> classes;
        size_t position = 0;
        html::parseHtmlAttributes(attributes, classes, row.text, position);
        EXPECT_EQ(attributesOf(attributes), row.attributes);
        std::string tokens;
        for (const std::string& token : classes)
            tokens += (tokens.empty() ? "" : " ") + token;
        EXPECT_EQ(tokens, row.classes);
        // A position equal to the length gives an empty rest, as for an unterminated quote; one
        // beyond it would make substr throw.
        EXPECT_EQ(row.text.substr(position), row.rest);
    }
}

TEST(HtmlEntities, decodesReferencesAndKeepsTheRestAsWritten)
{
    // Several rows sit on a limit. 1114111 is 0x10FFFF, the last code point, and 0x110000 is one
    // past it; 57343 is 0xDFFF, the last surrogate; 2147483648 is one more than a signed 32-bit
    // integer holds. With 28 zeros the semicolon is byte 32 counted from the ampersand at 0, with
    // 29 it is byte 33 and the text stays as written. The nbsp result is split into two literals
    // because the b after it would be read as another hexadecimal digit of the escape.
    const struct
    {
        const char* name;
        std::string text;
        std::string decoded;
    } rows[] = {
        {"the five markup names", "&amp;&lt;&gt;&quot;&apos;", "&<>\"'"},
        {"decimal and hexadecimal", "&#65;&#x41;&#X41;&#x0x41;&#0065;", "AAAAA"},
        {"read as the C library reads numbers", "&# 65;&#+66;&#67x;", "ABC"},
        {"four-byte code points", "&#x1F600;&#1114111;", "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
        {"mend: nbsp in two bytes", "a&nbsp;b",
            "a\xC2\xA0"
            "b"},
        {"mend: surrogates give the replacement character", "&#xD800;&#57343;", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"unrecognised names and numbers", "&AMP;&copy;&#0;&#-65;&#x110000;&#2147483648;&#;&;&#x;",
            "&AMP;&copy;&#0;&#-65;&#x110000;&#2147483648;&#;&;&#x;"},
        {"an ampersand without a reference", "& b; &&amp; a&", "& b; && a&"},
        {"a semicolon 32 bytes from the ampersand ends a reference", "&#" + std::string(28, '0') + "65;", "A"},
        {"one further off does not", "&#" + std::string(29, '0') + "65;", "&#" + std::string(29, '0') + "65;"},
        {"runs of ampersands", repeated("&", 100) + ";" + repeated("&", 100), repeated("&", 100) + ";" + repeated("&", 100)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(html::decodeHtmlEntities(row.text), row.decoded);
    }
}

} // namespace htmltest
