/*
 * Turns the "white-space" value of a node into a set of rules, and uses them both to set a
 * widget's text switches and to rewrite its text. apply does both when a text arrives; update only
 * sets the switches again and has the text laid out, leaving the string as it is. Whether a space
 * survives at an edge depends on the node's siblings, so apply looks at them before collapse trims
 * the text.
 */
#include "htmlwhitespace.h"

#include <framework/html/tree/htmltreenode.h>
#include <framework/ui/widget/uiwidget.h>

namespace htmlwhitespace {
namespace {

// A fixed set of ASCII bytes, independent of the locale. Bytes of multi-byte UTF-8 characters
// never match, so a non-breaking space is kept as text.
bool isSpaceByte(char byte)
{
    return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\r';
}

}
}

HtmlWhiteSpace::Rules HtmlWhiteSpace::rulesFor(std::string_view value)
{
    if (value == "nowrap")
        return {.wraps = false, .autoResizes = true};
    if (value == "pre")
        return {.removesLeadingBreak = true, .wraps = false, .autoResizes = true, .collapses = false};
    if (value == "pre-wrap")
        return {.removesLeadingBreak = true, .collapses = false};
    if (value == "pre-line")
        return {.removesLeadingBreak = true, .keepsLineFeeds = true};
    return {};
}

std::string HtmlWhiteSpace::apply(UIWidget& widget, const html::HtmlTreeNode& node, const std::string& text)
{
    const Rules rules = rulesFor(node.getStyle("white-space"));
    applySwitches(widget, node, rules);
    // Read from the text as given, before a leading break is taken off: "\nfoo" under "pre-line"
    // after an inline neighbour becomes " foo".
    const bool leading = !text.empty() && htmlwhitespace::isSpaceByte(text.front()) && isInlineNeighbour(node.previousSiblingNode());
    const bool trailing = !text.empty() && htmlwhitespace::isSpaceByte(text.back()) && isInlineNeighbour(node.nextSiblingNode());
    std::string_view kept = text;
    if (rules.removesLeadingBreak) {
        // The pair is tested first so that both bytes go. Only one break is removed: "\n\nfoo"
        // keeps its second one.
        if (kept.starts_with("\r\n"))
            kept.remove_prefix(2);
        else if (kept.starts_with('\n'))
            kept.remove_prefix(1);
    }
    if (!rules.collapses)
        return std::string(kept);
    return collapse(kept, rules.keepsLineFeeds, leading, trailing);
}

void HtmlWhiteSpace::update(UIWidget& widget)
{
    // A widget without text keeps its switches, but updateText runs in either case.
    if (const HtmlNodePtr& node = widget.getHtmlNode(); node && !widget.getText().empty())
        applySwitches(widget, *node, rulesFor(node->getStyle("white-space")));
    widget.updateText();
}

void HtmlWhiteSpace::applySwitches(UIWidget& widget, const ::HtmlNode& node, const Rules& rules)
{
    // A text node wraps as the element that holds it.
    UIWidget& wrapping = node.getType() == ::HtmlNode::kTextNode && widget.getParent() ? *widget.getParent() : widget;
    TextWrapOptions options = wrapping.getTextWrapOptions();
    // Options left from an earlier value are put back to normal when the node gives none; a value
    // the node does give is not touched here.
    const bool resetsOverflowWrap = node.getStyle("overflow-wrap").empty() && options.overflowWrap != OverflowWrap::Normal;
    const bool resetsWordBreak = node.getStyle("word-break").empty() && options.wordBreak != WordBreak::Normal;
    if (resetsOverflowWrap)
        options.overflowWrap = OverflowWrap::Normal;
    if (resetsWordBreak)
        options.wordBreak = WordBreak::Normal;
    if (resetsOverflowWrap || resetsWordBreak)
        wrapping.setTextWrapOptions(options);
    // The switches go to the widget itself, even where the wrap options went to its parent.
    widget.storeTextSwitches(rules.wraps, rules.autoResizes, rules.autoResizes);
}

bool HtmlWhiteSpace::isInlineNeighbour(const html::HtmlTreeNode* node)
{
    if (!node)
        return false;
    if (node->getNodeType() == html::HtmlNodeType::Text)
        return true;
    // A sibling that is neither text nor element counts as no inline neighbour, and the search
    // does not look past it.
    if (!node->isElement())
        return false;
    const std::string display = node->getStyle("display");
    // An element without a display value counts as inline, and so does "inline-block".
    return display.empty() || display.starts_with("inline");
}

// With both flags for line feeds and trailing space off and leadingSpace on, "  a \n b " shrinks
// to " a b ", is trimmed to "a b" and ends as " a b".
std::string HtmlWhiteSpace::collapse(std::string_view text, bool keepLineFeeds, bool leadingSpace, bool trailingSpace)
{
    std::string result;
    result.reserve(text.size() + 2);
    bool inRun = false;
    for (const char byte : text) {
        if (keepLineFeeds && byte == '\n') {
            result += byte;
            // A kept line feed ends the run, so white space after it gives a new space.
            inRun = false;
        } else if (htmlwhitespace::isSpaceByte(byte)) {
            if (!inRun)
                result += ' ';
            inRun = true;
        } else {
            result += byte;
            inRun = false;
        }
    }
    // Kept line feeds are left out of the set, so trimming stops at them.
    const std::string_view trimmed = keepLineFeeds ? " \t\r\f\v" : " \t\r\f\v\n";
    const size_t first = result.find_first_not_of(trimmed);
    // Text of white space only gives a single space even when both sides ask for one.
    if (first == std::string::npos)
        return leadingSpace || trailingSpace ? std::string(" ") : std::string();
    result = result.substr(first, result.find_last_not_of(trimmed) - first + 1);
    if (leadingSpace)
        result.insert(result.begin(), ' ');
    if (trailingSpace)
        result += ' ';
    return result;
}
