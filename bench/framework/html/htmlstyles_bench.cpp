// The rules of a style sheet applied to a document of 5,000 elements, each
// with its widget, beside the same rules' queries alone, the least work the
// application does: the goal is the application within 2 times the queries.

#include <framework/events/eventdispatcher.h>
#include <framework/html/css/cssparser.h>
#include <framework/html/style/htmlstylecascade.h>
#include <framework/html/tree/htmltreenode.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace {

using html::HtmlTreeNode;
using html::HtmlTreeNodePtr;

void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// html > body > 500 panels: a div of class "panel" and one of ten classes
// "k0" ... "k9", holding an h2, a p with two spans, a ul of three li and an
// a of class "link". 5,002 elements, each with a widget.
class Document
{
public:
    Document()
    {
        initDispatcher();
        const HtmlTreeNodePtr html = add(m_root, "html");
        const HtmlTreeNodePtr body = add(html, "body");
        for (int panel = 0; panel < 500; ++panel) {
            const HtmlTreeNodePtr div = add(body, "div", {"panel", fmt::format("k{}", panel % 10)});
            add(div, "h2");
            const HtmlTreeNodePtr paragraph = add(div, "p");
            add(paragraph, "span");
            add(paragraph, "span");
            const HtmlTreeNodePtr list = add(div, "ul");
            for (int item = 0; item < 3; ++item)
                add(list, "li", {item == 1 ? "item" : "entry"});
            add(div, "a", {"link"});
        }
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    ~Document()
    {
        for (const UIWidgetPtr& widget : m_widgets)
            widget->destroy();
        g_dispatcher.poll();
    }

    const HtmlTreeNode& root() const { return *m_root; }

    // Forgets what earlier applications stored.
    void clearStyles()
    {
        for (const UIWidgetPtr& widget : m_widgets) {
            auto& node = static_cast<HtmlTreeNode&>(*widget->getHtmlNode());
            node.getComputedStyles().clear();
            node.getInheritableStyles().clear();
        }
    }

private:
    HtmlTreeNodePtr add(const HtmlTreeNodePtr& parent, std::string_view tag, std::initializer_list<std::string> classes = {})
    {
        const HtmlTreeNodePtr node = HtmlTreeNode::createElement(tag);
        for (const std::string& token : classes)
            node->addClass(token);
        parent->insertChild(node, parent->getChildren().size());
        const UIWidgetPtr widget = std::make_shared<UIWidget>();
        widget->setHtmlNode(node);
        node->setWidget(widget);
        widget->assignHtmlId();
        m_widgets.push_back(widget);
        return node;
    }

    HtmlTreeNodePtr m_root = HtmlTreeNode::createElement(HtmlTreeNode::kRootTag);
    std::vector<UIWidgetPtr> m_widgets;
};

// 200 rules over the panels: class, tag, child and descendant selectors,
// state rules, and inherited colours and sizes that flow down to the
// descendants.
std::string makeSheet()
{
    constexpr std::string_view kForms[] = {
        ".k{0} li {{ margin-left: {1}px; height: {1}px }}",
        "div.k{0} > p {{ color: #{1:06x}; font-size: {1}px }}",
        ".k{0} .item:hover {{ background-color: #{1:06x} }}",
        ".k{0} > h2 {{ font-weight: bold; width: {1}px }}",
        "div.k{0} span {{ color: #{1:06x} !important }}",
        ".k{0} a.link, .k{0} h2 {{ text-align: center; padding: {1}px }}",
        ".k{0} ul > li:nth-child(2) {{ width: {1}px }}",
        "div.k{0} {{ color: #{1:06x}; border-width: 1px }}",
    };
    std::string sheet;
    for (int rule = 0; rule < 200; ++rule)
        sheet += fmt::format(fmt::runtime(kForms[rule % std::size(kForms)]), rule / std::size(kForms) % 10, rule + 1) + "\n";
    return sheet;
}

const css::StyleSheet& sheet()
{
    static const css::StyleSheet parsed = css::parse(makeSheet());
    return parsed;
}

// The selector list each rule queries, as the application joins it.
std::vector<std::string> ruleQueries()
{
    std::vector<std::string> queries;
    for (const css::Rule& rule : sheet().rules) {
        std::string query;
        for (const std::string& selector : rule.selectors)
            query += (query.empty() ? "" : ",") + selector;
        queries.push_back(std::move(query));
    }
    return queries;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void BM_HtmlApplyStyleSheet(benchmark::State& state)
{
    Document document;
    for (auto _ : state) {
        state.PauseTiming();
        document.clearStyles();
        state.ResumeTiming();
        html::HtmlStyleCascade::applyStyleSheet(document.root(), sheet());
    }
    state.counters["rules"] = static_cast<double>(sheet().rules.size());
}

void BM_HtmlQueryRulesOnly(benchmark::State& state)
{
    Document document;
    const std::vector<std::string> queries = ruleQueries();
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& query : queries) {
            html::HtmlTreeNodes nodes = document.root().querySelectorAll(query);
            found += nodes.size();
            benchmark::DoNotOptimize(nodes.data());
        }
    }
    state.counters["matches"] = static_cast<double>(found);
}

}

BENCHMARK(BM_HtmlApplyStyleSheet)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlQueryRulesOnly)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
