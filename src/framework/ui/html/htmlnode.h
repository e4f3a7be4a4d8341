#pragma once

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
};
