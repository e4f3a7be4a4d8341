#pragma once

// The CSS "white-space" of an HTML widget's text: which value wraps and
// which sizes the widget to its text, and how the text of a node is
// collapsed, with one space kept on each side where an inline neighbour
// follows it. The node applies it when a widget of it takes a text; the box
// layout applies the switches again before laying the text out anew.

#include <framework/ui/declarations.h>

#include <string>
#include <string_view>

namespace html {
class HtmlTreeNode;
}

class HtmlWhiteSpace
{
public:
    // What a value asks of the text and of the widget.
    struct Rules
    {
        bool removesLeadingBreak = false;
        bool wraps = true;
        bool autoResizes = false;
        bool collapses = true;
        bool keepsLineFeeds = false;
    };

    // "normal" for an empty or unknown value.
    static Rules rulesFor(std::string_view value);

    // The text a widget of the node shows for `text`; sets the widget's text
    // switches and wrap options as the node's values ask, without a layout.
    static std::string apply(UIWidget& widget, const html::HtmlTreeNode& node, const std::string& text);
    // Sets the switches again from the widget's node and lays its text out
    // for its current width.
    static void update(UIWidget& widget);

    // Runs of white space as one space (line feeds kept apart when asked),
    // the ends trimmed, and one space on a side that has an inline neighbour.
    static std::string collapse(std::string_view text, bool keepLineFeeds, bool leadingSpace, bool trailingSpace);

private:
    static void applySwitches(UIWidget& widget, const ::HtmlNode& node, const Rules& rules);
    static bool isInlineNeighbour(const html::HtmlTreeNode* node);
};
