// Selector queries over any text, on a tree of fixed shape whose tags,
// classes, ids and attributes the input chooses: the first kNodes bytes
// describe the nodes, the rest is the selector list. Every answer must be
// unique, inside the queried subtree, never the queried node, each group in
// document order, and its first match the one querySelector gives.

#include <framework/html/tree/htmltreenode.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

constexpr size_t kNodes = 40;
constexpr std::array<std::string_view, 8> kTags = {"div", "p", "span", "li", "ul", "a", "b", "section"};
constexpr std::array<std::string_view, 3> kLanguages = {"en", "en-GB", "english"};

// Node i > 0 is a child of node (i - 1) / 2, so the nodes from 20 on are
// leaves, which may be texts.
html::HtmlTreeNodePtr makeNode(size_t i, uint8_t byte)
{
    if (i >= kNodes / 2 && (byte & 0x80))
        return html::HtmlTreeNode::createText(byte & 1 ? "t" : "");
    html::HtmlTreeNodePtr node = html::HtmlTreeNode::createElement(kTags[byte & 7]);
    if (byte & 0x08)
        node->addClass("x");
    if (byte & 0x10)
        node->addClass("y");
    if (byte & 0x20)
        node->addClass("x");
    if (byte & 0x40)
        node->setAttr("id", "i" + std::to_string(i % 4));
    node->setAttr("lang", std::string(kLanguages[i % 3]));
    return node;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

void checkQuery(
    const html::HtmlTreeNode& query, std::string_view selectors, const std::unordered_map<const html::HtmlTreeNode*, size_t>& order)
{
    const std::vector<::HtmlNode::NodeList> groups = query.querySelectorLists(selectors);
    const html::HtmlTreeNodes all = query.querySelectorAll(selectors);
    std::unordered_set<const ::HtmlNode*> seen;
    for (const html::HtmlTreeNodePtr& node : all) {
        check(node && node.get() != &query && node->isWithin(query));
        check(seen.insert(node.get()).second);
    }
    const ::HtmlNodePtr first = query.querySelector(selectors);
    const ::HtmlNode* expectedFirst = nullptr;
    // querySelectorAll is the groups one after the other, each node once.
    std::vector<const ::HtmlNode*> joined;
    std::unordered_set<const ::HtmlNode*> joinedOnce;
    for (const ::HtmlNode::NodeList& group : groups) {
        const html::HtmlTreeNode* previous = nullptr;
        for (const ::HtmlNodePtr& member : group) {
            const auto* node = static_cast<const html::HtmlTreeNode*>(member.get());
            check(node != &query && node->isWithin(query));
            check(!previous || order.at(previous) < order.at(node));
            previous = node;
            if (joinedOnce.insert(node).second)
                joined.push_back(node);
        }
        if (!expectedFirst && !group.empty())
            expectedFirst = group.front().get();
    }
    check(first.get() == expectedFirst);
    check(joined.size() == all.size());
    for (size_t i = 0; i < joined.size(); ++i)
        check(joined[i] == all[i].get());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t described = size < kNodes ? size : kNodes;
    const std::string_view selectors(reinterpret_cast<const char*>(data) + described, size - described);
    std::vector<html::HtmlTreeNodePtr> nodes;
    for (size_t i = 0; i < kNodes; ++i)
        nodes.push_back(makeNode(i, i < described ? data[i] : 0));
    const html::HtmlTreeNodePtr root = html::HtmlTreeNode::createElement(html::HtmlTreeNode::kRootTag);
    root->insertChild(nodes[0], 0);
    for (size_t i = 1; i < kNodes; ++i)
        nodes[(i - 1) / 2]->insertChild(nodes[i], kNodes);
    std::unordered_map<const html::HtmlTreeNode*, size_t> order;
    std::vector<const html::HtmlTreeNode*> pending{root.get()};
    while (!pending.empty()) {
        const html::HtmlTreeNode* node = pending.back();
        pending.pop_back();
        order.emplace(node, order.size());
        for (auto child = node->getChildren().rbegin(); child != node->getChildren().rend(); ++child)
            pending.push_back(child->get());
    }
    checkQuery(*root, selectors, order);
    checkQuery(*nodes[1], selectors, order);
    return 0;
}
