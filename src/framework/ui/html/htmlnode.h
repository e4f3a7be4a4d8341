#pragma once

#include <string>

class UIWidget;

// What the widgets use of a node of an HTML document. The HTML layer
// implements it; a widget that holds one is a widget of an HTML document,
// placed by the document's flow rules.
class HtmlNode
{
public:
    virtual ~HtmlNode() = default;

    // The node type of a text node.
    static constexpr int kTextNode = 1;
    virtual int getType() const = 0;

    // The text a widget of this node shows for the text set on it, after the
    // node's CSS white-space rules; the layer may also switch the widget's
    // wrapping and auto-resizing to match.
    virtual std::string applyWhiteSpace(UIWidget& widget, const std::string& text) const
    {
        (void)widget;
        return text;
    }
};
