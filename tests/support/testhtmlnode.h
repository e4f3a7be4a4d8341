#pragma once

// A node that marks a widget as one of an HTML document, for the tests of
// the flow rules the widgets follow there; it holds no document. Its
// attributes and selector answers are set by the test, and it records the
// inline declarations it is given.

#include <framework/ui/html/htmlnode.h>

#include <map>
#include <memory>
#include <string>

class TestHtmlNode : public HtmlNode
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
    HtmlNodePtr querySelector(std::string_view) const override { return firstMatch; }
    std::vector<NodeList> querySelectorLists(std::string_view) const override { return matches; }

    int type = 0;
    std::weak_ptr<UIWidget> widget;
    std::map<std::string, std::string, std::less<>> attributes;
    std::map<std::string, std::string, std::less<>> styles;
    HtmlNodePtr firstMatch;
    std::vector<NodeList> matches;
};

inline std::shared_ptr<TestHtmlNode> makeTestHtmlNode()
{
    return std::make_shared<TestHtmlNode>();
}
