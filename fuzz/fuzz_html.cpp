// The HTML reader over any bytes, in no more than a linear pass's time: the
// tree's links agree with its children, it is no deeper than the bound on
// open elements, its root indexes exactly its elements, and its text nodes
// are as the reader promises (no two plain texts side by side, none of
// white space alone, no empty binding). Written back with toHtml, it reads
// as the same tree, and a second write is the first (a tree that holds a
// "root" element, which is written as its children, after one write).

#include <framework/html/parsing/htmlparser.h>
#include <framework/html/parsing/htmltreebuilder.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using html::HtmlNodeType;
using html::HtmlTreeNode;
using html::HtmlTreeNodes;

// Far above what a linear pass over the text takes here, even instrumented;
// far below what a pass that rescans the text takes for a few KB.
constexpr double kParseMillisBase = 50;
constexpr double kParseMillisPerKilobyte = 2;
// The root, the open elements, and the closed one or text in the deepest.
constexpr size_t kMaxDepth = html::HtmlTreeBuilder::kMaxOpenElements + 1;

void check(bool condition)
{
    if (!condition)
        std::abort();
}

// The thread's own processor time: other work of the machine does not count.
double threadMillis()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool isPlainText(const HtmlTreeNode& node)
{
    return node.getNodeType() == HtmlNodeType::Text && !node.isBinding();
}

bool isWhiteOnly(std::string_view text)
{
    return text.find_first_not_of("\t\n\f\r ") == std::string_view::npos;
}

struct Elements
{
    std::map<std::string, std::vector<const HtmlTreeNode*>> byTag;
    std::map<std::string, std::vector<const HtmlTreeNode*>> byClass;
    std::map<std::string, std::vector<const HtmlTreeNode*>> byId;
    bool hasRootElement = false;
};

void checkNode(const HtmlTreeNode& node, Elements& elements)
{
    const HtmlTreeNodes& children = node.getChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        const HtmlTreeNode& child = *children[i];
        check(child.parentNode() == &node);
        check(child.previousSiblingNode() == (i > 0 ? children[i - 1].get() : nullptr));
        check(child.nextSiblingNode() == (i + 1 < children.size() ? children[i + 1].get() : nullptr));
        if (i > 0)
            check(!isPlainText(child) || !isPlainText(*children[i - 1]));
    }
    if (node.getNodeType() == HtmlNodeType::Text) {
        const std::string& text = node.getOwnText();
        check(!text.empty() && (node.isBinding() || !isWhiteOnly(text)));
        check(!node.isBinding() || (static_cast<unsigned char>(text.front()) > ' ' && static_cast<unsigned char>(text.back()) > ' '));
    }
    if (!node.isElement() || !node.parentNode())
        return;
    const std::string& tag = node.getTag();
    check(!tag.empty() && tag.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos);
    if (tag == HtmlTreeNode::kRootTag)
        elements.hasRootElement = true;
    else
        elements.byTag[tag].push_back(&node);
    for (const std::string& token : node.getClasses())
        elements.byClass[token].push_back(&node);
    if (const std::string* id = node.findAttr("id"); id && !id->empty())
        elements.byId[*id].push_back(&node);
}

template<typename Nodes>
bool sameNodes(const Nodes& found, const std::vector<const HtmlTreeNode*>& expected)
{
    if (found.size() != expected.size())
        return false;
    for (size_t i = 0; i < found.size(); ++i) {
        if (found[i].get() != expected[i])
            return false;
    }
    return true;
}

// Returns whether the tree holds a "root" element below its top.
bool checkTree(const html::HtmlTreeNodePtr& root)
{
    Elements elements;
    std::vector<std::pair<const HtmlTreeNode*, size_t>> pending{{root.get(), 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        check(depth <= kMaxDepth);
        checkNode(*node, elements);
        for (auto child = node->getChildren().rbegin(); child != node->getChildren().rend(); ++child)
            pending.emplace_back(child->get(), depth + 1);
    }
    for (const auto& [tag, nodes] : elements.byTag)
        check(sameNodes(root->getElementsByTagName(tag), nodes));
    for (const auto& [token, nodes] : elements.byClass)
        check(sameNodes(root->getElementsByClassName(token), nodes));
    for (const auto& [id, nodes] : elements.byId) {
        const html::HtmlTreeNodePtr found = root->getElementById(id);
        check(found && found->getAttr("id") == id);
    }
    return elements.hasRootElement;
}

bool sameTree(const HtmlTreeNode& a, const HtmlTreeNode& b)
{
    std::vector<std::pair<const HtmlTreeNode*, const HtmlTreeNode*>> pending{{&a, &b}};
    while (!pending.empty()) {
        const auto [x, y] = pending.back();
        pending.pop_back();
        if (x->getNodeType() != y->getNodeType() || x->getTag() != y->getTag() || x->getOwnText() != y->getOwnText() ||
            x->isBinding() != y->isBinding() || x->getAttributes() != y->getAttributes() || x->getClasses() != y->getClasses() ||
            x->getChildren().size() != y->getChildren().size())
            return false;
        for (size_t i = 0; i < x->getChildren().size(); ++i)
            pending.emplace_back(x->getChildren()[i].get(), y->getChildren()[i].get());
    }
    return true;
}

// The tree written with toHtml reads back as itself, and the second write
// is the first.
void checkWritesBackAsItself(const html::HtmlTreeNodePtr& root)
{
    const std::string written = root->toHtml();
    const html::HtmlTreeNodePtr again = html::parseHtml(written);
    check(sameTree(*root, *again));
    check(again->toHtml() == written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const double start = threadMillis();
    const html::HtmlTreeNodePtr root = html::parseHtml(text);
    check(threadMillis() - start <= kParseMillisBase + kParseMillisPerKilobyte * static_cast<double>(size) / 1024);
    if (!checkTree(root)) {
        checkWritesBackAsItself(root);
        return 0;
    }
    // A "root" element is written as its children, so the written form,
    // which holds none, is the one that writes back as itself.
    const html::HtmlTreeNodePtr again = html::parseHtml(root->toHtml());
    check(!checkTree(again));
    checkWritesBackAsItself(again);
    return 0;
}
