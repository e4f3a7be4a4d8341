#pragma once

// Small trees for the tests of the node tree and the selector engine, and a
// short name for each node: "div#a.x.y" for an element, 'text' for a text.

#include <framework/html/tree/htmltreenode.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace htmltest {

using html::HtmlTreeNode;
using html::HtmlTreeNodePtr;
using html::HtmlTreeNodes;

// "tag#id.class.class", each part optional past the tag.
inline HtmlTreeNodePtr element(std::string_view spec, std::initializer_list<std::pair<std::string, std::string>> attributes = {},
    std::initializer_list<HtmlTreeNodePtr> children = {})
{
    const size_t end = spec.find_first_of("#.");
    HtmlTreeNodePtr node = HtmlTreeNode::createElement(spec.substr(0, end));
    for (size_t at = end; at != std::string_view::npos && at < spec.size();) {
        const size_t next = spec.find_first_of("#.", at + 1);
        const std::string part(spec.substr(at + 1, next == std::string_view::npos ? std::string_view::npos : next - at - 1));
        if (spec[at] == '#')
            node->setAttr("id", part);
        else
            node->addClass(part);
        at = next;
    }
    for (const auto& [name, value] : attributes)
        node->setAttr(name, value);
    for (const HtmlTreeNodePtr& child : children)
        node->insertChild(child, node->getChildren().size());
    return node;
}

inline HtmlTreeNodePtr text(std::string_view content)
{
    return HtmlTreeNode::createText(content);
}

inline HtmlTreeNodePtr comment(std::string_view content)
{
    HtmlTreeNodePtr node = HtmlTreeNode::create(html::HtmlNodeType::Comment);
    node->setText(std::string(content));
    return node;
}

inline HtmlTreeNodePtr documentRoot(std::initializer_list<HtmlTreeNodePtr> children)
{
    return element(HtmlTreeNode::kRootTag, {}, children);
}

inline std::string nameOf(const HtmlTreeNode& node)
{
    if (node.getNodeType() == html::HtmlNodeType::Text)
        return "'" + node.getOwnText() + "'";
    if (node.getNodeType() == html::HtmlNodeType::Comment)
        return "<!--" + node.getOwnText() + "-->";
    std::string name = node.getTag();
    if (const std::string* id = node.findAttr("id"))
        name += "#" + *id;
    for (const std::string& token : node.getClasses())
        name += "." + token;
    return name;
}

// The nodes the widgets' seam hands out are the layer's own.
inline std::string nameOf(const ::HtmlNode& node)
{
    return nameOf(static_cast<const HtmlTreeNode&>(node));
}

template<typename Nodes>
std::string namesOf(const Nodes& nodes)
{
    std::string names;
    for (const auto& node : nodes)
        names += (names.empty() ? "" : " ") + (node ? nameOf(*node) : std::string("null"));
    return names;
}

// The nodes of the subtree in document order, the top included.
inline std::vector<const HtmlTreeNode*> subtreeOf(const HtmlTreeNode& top)
{
    std::vector<const HtmlTreeNode*> nodes;
    std::vector<const HtmlTreeNode*> pending{&top};
    while (!pending.empty()) {
        const HtmlTreeNode* node = pending.back();
        pending.pop_back();
        nodes.push_back(node);
        for (auto child = node->getChildren().rbegin(); child != node->getChildren().rend(); ++child)
            pending.push_back(child->get());
    }
    return nodes;
}

// Every link agrees with the children lists, and the root's indexes hold
// exactly the tree's elements under each of `tags` and `tokens`, in
// document order (an element under a token once per time it lists it).
inline void expectConsistent(
    const HtmlTreeNodePtr& root, std::initializer_list<std::string_view> tags, std::initializer_list<std::string_view> tokens)
{
    const std::vector<const HtmlTreeNode*> nodes = subtreeOf(*root);
    for (const HtmlTreeNode* node : nodes) {
        const HtmlTreeNodes& children = node->getChildren();
        for (size_t i = 0; i < children.size(); ++i) {
            SCOPED_TRACE(nameOf(*children[i]));
            EXPECT_EQ(children[i]->getParent().get(), node);
            EXPECT_EQ(children[i]->getPreviousSibling(), i > 0 ? children[i - 1] : nullptr);
            EXPECT_EQ(children[i]->getNextSibling(), i + 1 < children.size() ? children[i + 1] : nullptr);
        }
    }
    for (const std::string_view tag : tags) {
        std::vector<const HtmlTreeNode*> expected;
        for (const HtmlTreeNode* node : nodes) {
            if (node != root.get() && node->isElement() && node->getTag() == tag)
                expected.push_back(node);
        }
        EXPECT_EQ(namesOf(root->getElementsByTagName(tag)), namesOf(expected)) << "tag " << tag;
    }
    for (const std::string_view token : tokens) {
        std::vector<const HtmlTreeNode*> expected;
        for (const HtmlTreeNode* node : nodes) {
            for (const std::string& own : node->getClasses()) {
                if (node != root.get() && own == token)
                    expected.push_back(node);
            }
        }
        EXPECT_EQ(namesOf(root->getElementsByClassName(token)), namesOf(expected)) << "class " << token;
    }
}

}
