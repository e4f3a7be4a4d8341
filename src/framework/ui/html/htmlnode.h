#pragma once

#include <string>

class UIWidget;

// What the widgets use of a node of an HTML document. The HTML layer
// implements it; a widget that holds one is a widget of an HTML document,
// placed by the document's flow rules. Every answer is the node's own: the
// widgets never parse markup or match selectors themselves.

#include <framework/ui/declarations.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class HtmlNode
{
public:
    using NodeList = std::vector<HtmlNodePtr>;

    virtual ~HtmlNode() = default;

    // The node type of a text node.
    static constexpr int kTextNode = 1;
    virtual int getType() const = 0;

    // The widget that stands for the node; null when none does.
    virtual UIWidgetPtr getWidget() const = 0;
    // The value of the attribute, or an empty text when it is absent.
    virtual std::string getAttr(std::string_view name) const = 0;
    // Whether the node carries the attribute at all.
    virtual bool hasAttr(std::string_view name) const = 0;
    // The node's text content: its own text, then its children's, in order.
    virtual std::string getText() const { return {}; }
    // The node and its subtree as HTML.
    virtual std::string toHtml() const { return {}; }
    // Whether the node's first child is a binding ("{{ expr }}") text.
    virtual bool isFirstChildBinding() const { return false; }
    // Records a declaration in the node's inline declarations ("styles").
    virtual void setInlineStyle(std::string_view property, std::string_view value) = 0;
    // The CSS value that applies to the node for the property (its inline
    // declarations first, then its matched rules); empty when none does.
    virtual std::string getStyle(std::string_view property) const = 0;

    // The first node of the subtree that matches the selector; null for none.
    virtual HtmlNodePtr querySelector(std::string_view selector) const = 0;
    // For each comma-separated selector of the list, in order, the nodes of
    // the subtree that match it in document order, matched with this node as
    // the query's scope.
    virtual std::vector<NodeList> querySelectorLists(std::string_view selectorList) const = 0;
    // Whether the id index of the node's document names `element` for the
    // id: of elements that share an id, the index names one. A node of no
    // document has no index to disagree.
    virtual bool indexesId(std::string_view id, const HtmlNode& element) const
    {
        (void)id;
        (void)element;
        return true;
    }

    // The tree operations a widget repeats on its node when its own children
    // change. insertChild makes the node the child at `index` of the
    // children left once it is taken out of its old place (clamped to their
    // count), moving it out of its old parent; a node cannot be inserted into
    // itself or its own subtree.
    virtual void insertChild(const HtmlNodePtr& child, size_t index) = 0;
    virtual void removeChild(const HtmlNodePtr& child) = 0;
    virtual void removeAllChildren() = 0;
    // Removes those of the nodes that are children; the others are ignored.
    virtual void removeChildren(const NodeList& children)
    {
        for (const HtmlNodePtr& child : children)
            removeChild(child);
    }
    // Detaches the node from its parent.
    virtual void remove() = 0;
    // The position of `child` among the node's children; none when it is not
    // one of them.
    virtual std::optional<size_t> findChild(const HtmlNode& child) const = 0;

    // The text a widget of this node shows for the text set on it, after the
    // node's CSS white-space rules; the layer may also switch the widget's
    // wrapping and auto-resizing to match.
    virtual std::string applyWhiteSpace(UIWidget& widget, const std::string& text) const
    {
        (void)widget;
        return text;
    }
};
