// Selector queries over a document of 10,000 elements beside a walk written
// by hand that tests the same three selectors in code, the least work any
// query over that tree does: the goal is the queries within 3 times the
// walk. And a selector that backtracks through a deep chain, whose goal is
// under 10 ms.

#include <framework/html/tree/htmltreenode.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

using html::HtmlTreeNode;
using html::HtmlTreeNodePtr;

HtmlTreeNodePtr element(std::string_view tag, std::string_view token = {})
{
    HtmlTreeNodePtr node = HtmlTreeNode::createElement(tag);
    if (!token.empty())
        node->addClass(std::string(token));
    return node;
}

void append(const HtmlTreeNodePtr& parent, const HtmlTreeNodePtr& child)
{
    parent->insertChild(child, parent->getChildren().size());
}

// html > body > 1,000 panels: a div, of class "a" every other one, holding
// a ul of four li (three of class "item"), a p with a span, a span and a b.
// 10,002 elements.
struct Document
{
    HtmlTreeNodePtr root = element(HtmlTreeNode::kRootTag);
    HtmlTreeNodePtr html = element("html");

    Document()
    {
        const HtmlTreeNodePtr body = element("body");
        for (int panel = 0; panel < 1000; ++panel) {
            const HtmlTreeNodePtr div = element("div", panel % 2 ? "a" : "");
            const HtmlTreeNodePtr list = element("ul");
            for (int item = 0; item < 4; ++item)
                append(list, element("li", item == 3 ? "other" : "item"));
            append(div, list);
            const HtmlTreeNodePtr paragraph = element("p");
            append(paragraph, element("span"));
            append(div, paragraph);
            append(div, element("span"));
            append(div, element("b"));
            append(body, div);
        }
        append(html, body);
        append(root, html);
    }
};

const Document& document()
{
    static const Document made;
    return made;
}

constexpr std::string_view kSelectors[] = {".item", "ul > li.item", "div:not(.a) span"};

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_HtmlQuerySelectorAll(benchmark::State& state)
{
    const Document& made = document();
    size_t found = 0;
    for (auto _ : state) {
        for (const std::string_view selector : kSelectors) {
            html::HtmlTreeNodes nodes = made.root->querySelectorAll(selector);
            found = nodes.size();
            benchmark::DoNotOptimize(nodes.data());
        }
    }
    state.counters["last"] = static_cast<double>(found);
}

bool hasClass(const HtmlTreeNode& node, std::string_view token)
{
    const std::vector<std::string>& classes = node.getClasses();
    return std::find(classes.begin(), classes.end(), token) != classes.end();
}

bool isItem(const HtmlTreeNode& node)
{
    return hasClass(node, "item");
}

bool isListItem(const HtmlTreeNode& node)
{
    const HtmlTreeNode* parent = node.parentNode();
    return node.getTag() == "li" && isItem(node) && parent && parent->getTag() == "ul";
}

bool isSpanInPlainDiv(const HtmlTreeNode& node)
{
    if (node.getTag() != "span")
        return false;
    for (const HtmlTreeNode* above = node.parentNode(); above; above = above->parentNode()) {
        if (above->isElement() && above->getTag() == "div" && !hasClass(*above, "a"))
            return true;
    }
    return false;
}

// The three selectors tested in code, each over a walk of the whole tree in
// document order, collecting shared pointers as the query does.
void BM_HtmlMatchByHandWalk(benchmark::State& state)
{
    const Document& made = document();
    bool (*const tests[])(const HtmlTreeNode&) = {isItem, isListItem, isSpanInPlainDiv};
    size_t found = 0;
    std::vector<const HtmlTreeNode*> pending;
    for (auto _ : state) {
        for (bool (*test)(const HtmlTreeNode&) : tests) {
            html::HtmlTreeNodes nodes;
            pending.assign(1, made.root.get());
            while (!pending.empty()) {
                const HtmlTreeNode* node = pending.back();
                pending.pop_back();
                if (node != made.root.get() && node->isElement() && test(*node))
                    nodes.push_back(std::const_pointer_cast<HtmlTreeNode>(node->shared_from_this()));
                for (auto child = node->getChildren().rbegin(); child != node->getChildren().rend(); ++child)
                    pending.push_back(child->get());
            }
            found = nodes.size();
            benchmark::DoNotOptimize(nodes.data());
        }
    }
    state.counters["last"] = static_cast<double>(found);
}

// A chain of 200 divs ending in a p, and nine descendant steps whose
// leftmost one matches nothing: every way of placing the eight divs along
// the chain is a path the matcher could try.
void BM_HtmlQueryBacktracking(benchmark::State& state)
{
    const HtmlTreeNodePtr root = element(HtmlTreeNode::kRootTag);
    HtmlTreeNodePtr leaf = root;
    for (int depth = 0; depth < 200; ++depth) {
        const HtmlTreeNodePtr div = element("div");
        append(leaf, div);
        leaf = div;
    }
    append(leaf, element("p"));
    for (auto _ : state) {
        benchmark::DoNotOptimize(root->querySelectorAll("section div div div div div div div div p").size());
    }
}

}

BENCHMARK(BM_HtmlQuerySelectorAll)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlMatchByHandWalk)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlQueryBacktracking)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
