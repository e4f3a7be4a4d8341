/*
 * Lists the HTML and CSS names in constexpr tables and copies a table into a new hash container
 * whenever its maker is called. The string_views in the containers point at string literals, which
 * live as long as the program, so no container owns or copies text.
 */
#include "htmlnames.h"

#include <iterator>
#include <utility>

namespace {

// The star is part of the key: lookups are exact, so "*src" needs its own entry beside "src". No
// other name here has a starred form.
constexpr std::pair<std::string_view, std::string_view> kImageAttributeAliases[] = {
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

// The order carries no meaning, because the names end up in a hash set.
constexpr std::string_view kInheritedCssProperties[] = {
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

// All names are lower case and compare exactly: "br" is found, "BR" is not.
constexpr std::string_view kVoidElements[] = {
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

// "p" is in its own list, so a second "p" start tag makes a sibling of the open paragraph, not a
// child.
constexpr std::string_view kParagraphClosers[] = {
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

} // namespace

HtmlNameMap makeImageAttributeAliases()
{
    return {std::begin(kImageAttributeAliases), std::end(kImageAttributeAliases)};
}

HtmlNameSet makeInheritedCssProperties()
{
    return {std::begin(kInheritedCssProperties), std::end(kInheritedCssProperties)};
}

HtmlNameSet makeVoidElements()
{
    return {std::begin(kVoidElements), std::end(kVoidElements)};
}

HtmlNameSet makeParagraphClosers()
{
    return {std::begin(kParagraphClosers), std::end(kParagraphClosers)};
}
