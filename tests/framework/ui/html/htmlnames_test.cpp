/*
 * Pins the HTML name tables by comparing each one whole with a list written out here, so a name
 * that is added, lost or misspelt in a table fails its test. Each test also looks up one name that
 * must be absent. A deliberate change to a table has to be made here too, along with the expected
 * count.
 */
#include <framework/ui/html/htmlnames.h>

#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

using Aliases = std::map<std::string_view, std::string_view>;

// Puts the names in order so that the comparison does not depend on how the table stores them. The
// result holds views and copies no text.
std::set<std::string_view> sorted(const HtmlNameSet& names)
{
    return {names.begin(), names.end()};
}

} // namespace

TEST(HtmlNames, ImageAttributeAliasesMapEveryImageAttributeToItsStyleName)
{
    // Keys gain the prefix "image-", except that "src" becomes "image-source". In the starred
    // entry the star stays in front of the whole style name, giving "*image-source".
    const Aliases expected = {
        {"offset-x", "image-offset-x"},
        {"offset-y", "image-offset-y"},
        {"offset", "image-offset"},
        {"width", "image-width"},
        {"height", "image-height"},
        {"size", "image-size"},
        {"rect", "image-rect"},
        {"clip", "image-clip"},
        {"fixed-ratio", "image-fixed-ratio"},
        {"repeated", "image-repeated"},
        {"smooth", "image-smooth"},
        {"color", "image-color"},
        {"border-top", "image-border-top"},
        {"border-right", "image-border-right"},
        {"border-bottom", "image-border-bottom"},
        {"border-left", "image-border-left"},
        {"border", "image-border"},
        {"auto-resize", "image-auto-resize"},
        {"individual-animation", "image-individual-animation"},
        {"src", "image-source"},
        {"*src", "*image-source"},
    };
    // A key typed twice above would be merged silently by the map; the count then falls below 21
    // and shows the slip in the list itself.
    ASSERT_EQ(expected.size(), 21u);
    EXPECT_EQ(Aliases(imageAttributeAliases.begin(), imageAttributeAliases.end()), expected);
    // Lookups are case-sensitive, so names must be in lower case before they are looked up.
    EXPECT_FALSE(imageAttributeAliases.contains("SRC"));
}

TEST(HtmlNames, InheritedCssProperties)
{
    const std::set<std::string_view> expected = {
        "color",
        "cursor",
        "direction",
        "font",
        "font-family",
        "font-scale",
        "font-size",
        "font-style",
        "font-variant",
        "font-weight",
        "letter-spacing",
        "line-height",
        "text-align",
        "text-indent",
        "text-transform",
        "unicode-bidi",
        "white-space",
        "word-spacing",
        "writing-mode",
        "hyphens",
        "text-lang",
    };
    ASSERT_EQ(expected.size(), 21u);
    // Set equality works both ways: a missing property and an extra one both fail.
    EXPECT_EQ(sorted(inheritedCssProperties), expected);
    EXPECT_FALSE(inheritedCssProperties.contains("*color")); // readers strip the "*" themselves
}

TEST(HtmlNames, VoidElements)
{
    const std::set<std::string_view> expected = {
        "area",
        "base",
        "br",
        "col",
        "embed",
        "hr",
        "img",
        "input",
        "link",
        "meta",
        "source",
        "track",
        "wbr",
    };
    ASSERT_EQ(expected.size(), 13u);
    EXPECT_EQ(sorted(voidElements), expected);
    // As with the image attributes, the upper-case form of a listed name is not found.
    EXPECT_FALSE(voidElements.contains("BR"));
}

TEST(HtmlNames, ParagraphClosers)
{
    const std::set<std::string_view> expected = {
        "address",
        "article",
        "aside",
        "blockquote",
        "div",
        "dl",
        "fieldset",
        "footer",
        "form",
        "h1",
        "h2",
        "h3",
        "h4",
        "h5",
        "h6",
        "header",
        "hgroup",
        "hr",
        "main",
        "nav",
        "ol",
        "p",
        "pre",
        "section",
        "table",
        "ul",
        "figure",
        "figcaption",
        "menu",
    };
    ASSERT_EQ(expected.size(), 29u);
    EXPECT_EQ(sorted(paragraphClosers), expected);
    // An inline element such as span may stand inside a paragraph, so it must not end one.
    EXPECT_FALSE(paragraphClosers.contains("span"));
}
