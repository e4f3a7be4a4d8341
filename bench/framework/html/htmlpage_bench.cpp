// The sample's HTML page on the hot paths of loading a document, each beside
// a plain baseline in the same run:
// - the parse and tree build of a megabyte of the page's body, beside the
//   reader's pass alone over the same text, handing its tokens to a sink
//   that keeps them (goal: within 3 times);
// - the page's style sheet matched over a page of 2,000 elements as rule
//   application asks for it, one query a rule of its selectors joined by
//   ",", beside a walk written by hand that tests each rule's tags, ids and
//   classes in code (goal: within 3 times).
// The page and its sheet are read from the sample work directory, so that
// the figures follow the page as it changes.

#include <framework/html/cssparser.h>
#include <framework/html/htmlparser.h>
#include <framework/html/htmltokenizer.h>
#include <support/warmheap.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using html::HtmlNode;
using html::HtmlNodePtr;

std::string readSampleFile(std::string_view name)
{
    std::ifstream file(fmt::format("{}/sample/modules/htmlpage/{}", ZB_SOURCE_DIR, name), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// What the page's "html" element holds, its list filled as the page's
// script fills it.
std::string pageBody()
{
    const std::string page = readSampleFile("page.html");
    const size_t open = page.find("<html>");
    const size_t close = page.rfind("</html>");
    if (open == std::string::npos || close == std::string::npos || close < open)
        return {};
    std::string body = page.substr(open + 6, close - open - 6);
    const size_t styleOpen = body.find("<style>");
    const size_t styleClose = body.find("</style>");
    if (styleOpen != std::string::npos && styleClose != std::string::npos)
        body.erase(styleOpen, styleClose + 8 - styleOpen);
    const std::string emptyList = "<ul id=\"news\"></ul>";
    if (const size_t list = body.find(emptyList); list != std::string::npos)
        body.replace(list, emptyList.size(), "<ul id=\"news\"><li>The gates are open.</li><li>Walk.</li><li>Say hello.</li></ul>");
    return body;
}

// The body repeated inside one "html" element until the text reaches
// `bytes`, or until the tree would hold `elements` elements.
std::string repeatedPage(size_t bytes, size_t elements)
{
    const std::string body = pageBody();
    const size_t perBody = html::parseHtml("<html>" + body + "</html>")->querySelectorAll("*").size() - 1;
    std::string text = "<html>";
    for (size_t made = 0; !body.empty() && text.size() < bytes && made + perBody <= elements; made += perBody)
        text += body;
    return text + "</html>";
}

const std::string& largePage()
{
    keepHeapWarm();
    static const std::string text = repeatedPage(1024 * 1024, SIZE_MAX);
    return text;
}

double minimum(const std::vector<double>& values)
{
    return values.empty() ? 0.0 : *std::min_element(values.begin(), values.end());
}

void setBytes(benchmark::State& state, const std::string& text)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
    state.counters["KB"] = static_cast<double>(text.size()) / 1024;
}

void BM_HtmlParseLargePage(benchmark::State& state)
{
    measureKeepingLastRound(state, [] { return html::parseHtml(largePage()); });
    setBytes(state, largePage());
}

// The reader's tokens kept as it hands them on: the start tags whole, the
// texts as views, the rest counted.
struct Tokens
{
    std::vector<html::HtmlStartTag> startTags;
    std::vector<std::string> rawTexts;
    std::vector<std::string_view> texts;
    size_t others = 0;

    void text(std::string_view raw) { texts.push_back(raw); }
    void comment(std::string_view) { ++others; }
    void declaration(std::string_view) { ++others; }
    void startTag(html::HtmlStartTag tag) { startTags.push_back(std::move(tag)); }
    void rawTextElement(html::HtmlStartTag tag, std::string content)
    {
        startTags.push_back(std::move(tag));
        rawTexts.push_back(std::move(content));
    }
    void endTag(std::string_view) { ++others; }
};

void BM_HtmlTokenizeLargePage(benchmark::State& state)
{
    measureKeepingLastRound(state, [] {
        Tokens tokens;
        html::tokenizeHtml(largePage(), tokens);
        return tokens;
    });
    setBytes(state, largePage());
}

// The rules of the page's sheet as rule application queries them.
std::vector<std::string> ruleSelectors(const css::StyleSheet& sheet)
{
    std::vector<std::string> joined;
    for (const css::Rule& rule : sheet.rules) {
        std::string text;
        for (const std::string& selector : rule.selectors)
            text += (text.empty() ? "" : ",") + selector;
        joined.push_back(std::move(text));
    }
    return joined;
}

struct MatchPage
{
    css::StyleSheet sheet = css::parse(readSampleFile("page.css"));
    std::vector<std::string> selectors = ruleSelectors(sheet);
    HtmlNodePtr root = html::parseHtml(repeatedPage(SIZE_MAX, 2000));
};

const MatchPage& matchPage()
{
    static const MatchPage made;
    return made;
}

void BM_HtmlMatchPageRules(benchmark::State& state)
{
    const MatchPage& page = matchPage();
    size_t found = 0;
    for (auto _ : state) {
        found = 0;
        for (const std::string& selector : page.selectors) {
            html::HtmlNodes nodes = page.root->querySelectorAll(selector);
            found += nodes.size();
            benchmark::DoNotOptimize(nodes.data());
        }
    }
    state.counters["matches"] = static_cast<double>(found);
    state.counters["elements"] = static_cast<double>(page.root->querySelectorAll("*").size());
}

// A selector of a tag, an id and classes, each optional: all the page's
// sheet uses, read by hand. An id names one element, the last one that holds
// it, as the document's id index does.
struct Compound
{
    std::string tag;
    std::string id;
    std::vector<std::string> classes;

    bool matchesTagAndClasses(const HtmlNode& node) const
    {
        if (!tag.empty() && node.getTag() != tag)
            return false;
        const std::vector<std::string>& own = node.getClasses();
        return std::all_of(
            classes.begin(), classes.end(), [&](const std::string& name) { return std::find(own.begin(), own.end(), name) != own.end(); });
    }

    bool holdsId(const HtmlNode& node) const
    {
        const std::string* own = node.findAttr("id");
        return own && *own == id;
    }
};

std::optional<Compound> readCompound(std::string_view text)
{
    Compound compound;
    std::string* into = &compound.tag;
    for (const char c : text) {
        if (c == '#') {
            into = &compound.id;
        } else if (c == '.') {
            into = &compound.classes.emplace_back();
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') {
            *into += c;
        } else if (c != '*' || into != &compound.tag || !compound.tag.empty()) {
            return std::nullopt;
        }
    }
    return compound;
}

HtmlNodePtr shared(const HtmlNode* node)
{
    return std::const_pointer_cast<HtmlNode>(node->shared_from_this());
}

// One walk of the tree in document order testing every rule's selectors,
// each rule collecting shared pointers to its matches as its query does.
void BM_HtmlMatchPageRulesByHand(benchmark::State& state)
{
    const MatchPage& page = matchPage();
    std::vector<std::vector<Compound>> rules;
    for (const css::Rule& rule : page.sheet.rules) {
        std::vector<Compound>& compounds = rules.emplace_back();
        for (const std::string& selector : rule.selectors) {
            std::optional<Compound> compound = readCompound(selector);
            if (!compound) {
                state.SkipWithError(fmt::format("the walk reads no selector like \"{}\"", selector).c_str());
                return;
            }
            compounds.push_back(std::move(*compound));
        }
    }
    size_t found = 0;
    std::vector<const HtmlNode*> pending;
    std::vector<html::HtmlNodes> matches(rules.size());
    std::vector<std::vector<const HtmlNode*>> idHolders(rules.size());
    for (auto _ : state) {
        for (size_t rule = 0; rule < rules.size(); ++rule) {
            matches[rule].clear();
            idHolders[rule].assign(rules[rule].size(), nullptr);
        }
        pending.assign(1, page.root.get());
        while (!pending.empty()) {
            const HtmlNode* node = pending.back();
            pending.pop_back();
            if (node != page.root.get() && node->isElement()) {
                for (size_t rule = 0; rule < rules.size(); ++rule) {
                    bool matched = false;
                    for (size_t at = 0; at < rules[rule].size(); ++at) {
                        const Compound& compound = rules[rule][at];
                        if (!compound.id.empty()) {
                            if (compound.holdsId(*node))
                                idHolders[rule][at] = node;
                        } else if (!matched && compound.matchesTagAndClasses(*node)) {
                            matched = true;
                            matches[rule].push_back(shared(node));
                        }
                    }
                }
            }
            for (auto child = node->getChildren().rbegin(); child != node->getChildren().rend(); ++child)
                pending.push_back(child->get());
        }
        found = 0;
        for (size_t rule = 0; rule < rules.size(); ++rule) {
            for (size_t at = 0; at < rules[rule].size(); ++at) {
                const HtmlNode* holder = idHolders[rule][at];
                if (holder && rules[rule][at].matchesTagAndClasses(*holder))
                    matches[rule].push_back(shared(holder));
            }
            found += matches[rule].size();
            benchmark::DoNotOptimize(matches[rule].data());
        }
    }
    state.counters["matches"] = static_cast<double>(found);
}

}

BENCHMARK(BM_HtmlParseLargePage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlTokenizeLargePage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlMatchPageRules)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlMatchPageRulesByHand)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
