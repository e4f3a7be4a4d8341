#pragma once

// A node that marks a widget as one of an HTML document, for the tests of
// the flow rules the widgets follow there; it holds no document. Its
// attributes and selector answers are set by the test, and it records the
// inline declarations it is given, which are also the styles it answers.
// Its children follow the tree operations as a document's nodes do, without
// indexes.

#include <framework/ui/html/htmlnode.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>

class TestHtmlNode : public HtmlNode, public std::enable_shared_from_this<TestHtmlNode>
{
public:
    int getType() const override { return type; }
    UIWidgetPtr getWidget() const override { return widget.lock(); }
    std::string getAttr(std::string_view name) const override
    {
        const auto it = attributes.find(name);
        return it == attributes.end() ? std::string() : it->second;
    }
    bool hasAttr(std::string_view name) const override { return attributes.find(name) != attributes.end(); }
    void setInlineStyle(std::string_view property, std::string_view value) override { styles[std::string(property)] = value; }
    std::string getStyle(std::string_view property) const override
    {
        const auto it = styles.find(property);
        return it == styles.end() ? std::string() : it->second;
    }
    HtmlNodePtr querySelector(std::string_view) const override { return firstMatch; }
    std::vector<NodeList> querySelectorLists(std::string_view) const override { return matches; }
    // As a document's index: the first node of the tree, in document order,
    // whose "id" attribute is the id.
    bool indexesId(std::string_view id, const HtmlNode& element) const override
    {
        const TestHtmlNode* root = this;
        while (const auto up = root->parent.lock())
            root = up.get();
        return root->firstWithId(id) == &element;
    }

    void insertChild(const HtmlNodePtr& child, size_t index) override
    {
        const auto node = std::dynamic_pointer_cast<TestHtmlNode>(child);
        if (!node)
            return;
        for (const TestHtmlNode* ancestor = this; ancestor; ancestor = ancestor->parent.lock().get()) {
            if (ancestor == node.get())
                return;
        }
        node->remove();
        children.insert(children.begin() + static_cast<std::ptrdiff_t>(std::min(index, children.size())), child);
        node->parent = weak_from_this();
    }
    void removeChild(const HtmlNodePtr& child) override
    {
        const auto it = std::find(children.begin(), children.end(), child);
        if (it == children.end())
            return;
        static_cast<TestHtmlNode&>(**it).parent.reset();
        children.erase(it);
    }
    void removeAllChildren() override
    {
        for (const HtmlNodePtr& child : children)
            static_cast<TestHtmlNode&>(*child).parent.reset();
        children.clear();
    }
    void remove() override
    {
        if (const auto owner = parent.lock())
            owner->removeChild(shared_from_this());
    }
    std::optional<size_t> findChild(const HtmlNode& child) const override
    {
        const auto it = std::find_if(children.begin(), children.end(), [&](const HtmlNodePtr& node) { return node.get() == &child; });
        return it == children.end() ? std::nullopt : std::optional<size_t>(static_cast<size_t>(it - children.begin()));
    }

    const TestHtmlNode* firstWithId(std::string_view id) const
    {
        if (getAttr("id") == id)
            return this;
        for (const HtmlNodePtr& child : children) {
            if (const TestHtmlNode* found = static_cast<const TestHtmlNode&>(*child).firstWithId(id))
                return found;
        }
        return nullptr;
    }

    int type = 0;
    std::weak_ptr<UIWidget> widget;
    std::map<std::string, std::string, std::less<>> attributes;
    std::map<std::string, std::string, std::less<>> styles;
    HtmlNodePtr firstMatch;
    std::vector<NodeList> matches;
    std::weak_ptr<TestHtmlNode> parent;
    NodeList children;
};

inline std::shared_ptr<TestHtmlNode> makeTestHtmlNode()
{
    return std::make_shared<TestHtmlNode>();
}
