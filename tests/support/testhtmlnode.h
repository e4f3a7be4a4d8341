#pragma once

// A node that marks a widget as one of an HTML document, for the tests of
// the flow rules the widgets follow there; it holds no document.

#include <framework/ui/html/htmlnode.h>

#include <memory>

class TestHtmlNode : public HtmlNode
{
public:
    int getType() const override { return 0; }
};

inline std::shared_ptr<TestHtmlNode> makeTestHtmlNode()
{
    return std::make_shared<TestHtmlNode>();
}
