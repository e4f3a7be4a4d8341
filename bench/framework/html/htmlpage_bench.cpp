// The sample's HTML page on the hot paths of loading a document, each beside
// a plain baseline in the same run:
// - the parse and tree build of a megabyte of the page's body, beside the
//   reader's pass alone over the same text, handing its tokens to a sink
//   that keeps them (goal: within 3 times);
// - the page's style sheet matched over a page of 2,000 elements as rule
//   application asks for it, one query a rule of its selectors joined by
//   ",", beside a walk written by hand that tests each rule's tags, ids and
//   classes in code (goal: within 3 times);
// - the page loaded under its host, its list filled, its deferred layout
//   run and its first frame recorded, beside the same widgets, texts and
//   looks from a .zbui document placed by anchors (goal: within 2 times).
// The page and its sheet are read from the sample work directory, so that
// the figures follow the page as it changes.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/html/css/cssparser.h>
#include <framework/html/htmlmanager.h>
#include <framework/html/parsing/htmlparser.h>
#include <framework/html/parsing/htmltokenizer.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/resources/resourcemanager.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>
#include <support/syntheticfont.h>
#include <support/warmheap.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

using html::HtmlTreeNode;
using html::HtmlTreeNodePtr;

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
    HtmlTreeNodePtr root = html::parseHtml(repeatedPage(SIZE_MAX, 2000));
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
            html::HtmlTreeNodes nodes = page.root->querySelectorAll(selector);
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

    bool matchesTagAndClasses(const HtmlTreeNode& node) const
    {
        if (!tag.empty() && node.getTag() != tag)
            return false;
        const std::vector<std::string>& own = node.getClasses();
        return std::all_of(
            classes.begin(), classes.end(), [&](const std::string& name) { return std::find(own.begin(), own.end(), name) != own.end(); });
    }

    bool holdsId(const HtmlTreeNode& node) const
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

HtmlTreeNodePtr shared(const HtmlTreeNode* node)
{
    return std::const_pointer_cast<HtmlTreeNode>(node->shared_from_this());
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
    std::vector<const HtmlTreeNode*> pending;
    std::vector<html::HtmlTreeNodes> matches(rules.size());
    std::vector<std::vector<const HtmlTreeNode*>> idHolders(rules.size());
    for (auto _ : state) {
        for (size_t rule = 0; rule < rules.size(); ++rule) {
            matches[rule].clear();
            idHolders[rule].assign(rules[rule].size(), nullptr);
        }
        pending.assign(1, page.root.get());
        while (!pending.empty()) {
            const HtmlTreeNode* node = pending.back();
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
                const HtmlTreeNode* holder = idHolders[rule][at];
                if (holder && rules[rule][at].matchesTagAndClasses(*holder))
                    matches[rule].push_back(shared(holder));
            }
            found += matches[rule].size();
            benchmark::DoNotOptimize(matches[rule].data());
        }
    }
    state.counters["matches"] = static_cast<double>(found);
}

// The widgets of the sample's page as a .zbui document: the same tree
// (the page, its title, list, items and table, each text a widget of its
// own as the HTML layer makes them), the same looks, placed by anchors where
// the page's rules put them.
constexpr const char* kZbuiPage = R"(HtmlPageHost
  UIWidget
    id: page
    size: 240 115
    padding: 6
    background-color: #262c3a
    color: #e6e2d6
    anchors.top: parent.top
    anchors.left: parent.left
    UIWidget
      id: title
      height: 16
      anchors.top: parent.top
      anchors.left: parent.left
      anchors.right: parent.right
      UIWidget
        text: Morvane news
        color: #f4d98c
        anchors.fill: parent
    UIWidget
      id: news
      height: 42
      padding-left: 10
      anchors.top: prev.bottom
      anchors.left: parent.left
      anchors.right: parent.right
      UIWidget
        id: n1
        height: 14
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        UIWidget
          text: The gates of the demo world are open.
          color: #c8d0e0
          anchors.fill: parent
      UIWidget
        id: n2
        height: 14
        anchors.top: prev.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        UIWidget
          text: Walk with the arrow keys.
          color: #c8d0e0
          anchors.fill: parent
      UIWidget
        id: n3
        height: 14
        anchors.top: prev.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        UIWidget
          text: Say hello with Enter.
          color: #c8d0e0
          anchors.fill: parent
    UIWidget
      id: stats
      size: 220 34
      background-color: #1a1f2a
      anchors.top: prev.bottom
      anchors.left: parent.left
      UIWidget
        id: r1
        height: 17
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        UIWidget
          id: k1
          width: 110
          padding: 3
          background-color: #36445f
          anchors.top: parent.top
          anchors.bottom: parent.bottom
          anchors.left: parent.left
          UIWidget
            text: Players
            anchors.fill: parent
        UIWidget
          id: v1
          width: 110
          padding: 3
          background-color: #46587c
          anchors.top: parent.top
          anchors.bottom: parent.bottom
          anchors.left: prev.right
          UIWidget
            text: 1
            text-align: right
            anchors.fill: parent
      UIWidget
        id: r2
        height: 17
        anchors.top: prev.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        UIWidget
          id: k2
          width: 110
          padding: 3
          background-color: #36445f
          anchors.top: parent.top
          anchors.bottom: parent.bottom
          anchors.left: parent.left
          UIWidget
            text: World
            anchors.fill: parent
        UIWidget
          id: v2
          width: 110
          padding: 3
          background-color: #46587c
          anchors.top: parent.top
          anchors.bottom: parent.bottom
          anchors.left: prev.right
          UIWidget
            text: Demo
            text-align: right
            anchors.fill: parent
)";

constexpr const char* kPageNews[] = {"The gates of the demo world are open.", "Walk with the arrow keys.", "Say hello with Enter."};

// The interface as the sample has it: a 600 x 480 root, the page's styles,
// the sample work directory searched (its "/modules/htmlpage/"), the
// synthetic font, a draw pool to record into and the Lua state the page's
// widgets call their hooks in.
class PageScene
{
public:
    PageScene()
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        if (!g_lua.getState()) {
            g_lua.init();
            registerFrameworkLuaApi();
            m_ownsLua = true;
        }
        g_drawPool.init();
        g_fonts.setDefaultWidgetFont(m_font);
        g_fonts.setDefaultFont(m_font);
        g_resources.init(nullptr);
        g_resources.addSearchPath(fmt::format("{}/sample", ZB_SOURCE_DIR));
        g_ui.createRoot();
        g_ui.getRootWidget()->setRect(Rect(0, 0, 600, 480));
        g_ui.importStyle("/modules/htmlpage/htmlstyles", false);
    }
    ~PageScene()
    {
        g_html.terminate();
        g_ui.terminate();
        g_dispatcher.poll();
        // The widgets the scripts' side still held.
        g_lua.collectGarbage();
        g_resources.terminate();
        g_fonts.setDefaultWidgetFont(nullptr);
        g_fonts.setDefaultFont(nullptr);
        g_drawPool.terminate();
        // A state this scene made ends with it, so nothing outlives the run.
        if (m_ownsLua)
            g_lua.terminate();
    }
    PageScene(const PageScene&) = delete;
    PageScene& operator=(const PageScene&) = delete;

    // The deferred work, as the main loop runs it before the frame.
    static void settle()
    {
        g_dispatcher.poll();
        for (int round = 0; round < 16 && (g_htmlRefreshQueue.isPassPosted() || g_htmlRefreshQueue.size() > 0); ++round)
            g_dispatcher.poll();
    }
    static void recordFrame()
    {
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_ui.render(DrawPoolType::ForegroundUI);
    }

private:
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont();
    bool m_ownsLua = false;
};

void BM_HtmlPageToFrame(benchmark::State& state)
{
    const PageScene scene;
    for (auto _ : state) {
        const UIWidgetPtr host = g_ui.createWidget("HtmlPageHost", g_ui.getRootWidget());
        const uint32_t id = g_html.load("htmlpage", "page.html", host);
        const UIWidgetPtr news = g_html.getRootWidget(id)->querySelector("#news");
        for (const char* line : kPageNews)
            news->append(fmt::format("<li>{}</li>", line));
        PageScene::settle();
        PageScene::recordFrame();
        state.PauseTiming();
        g_html.destroy(id);
        host->destroy();
        PageScene::settle();
        state.ResumeTiming();
    }
}

void BM_ZbuiPageToFrame(benchmark::State& state)
{
    const PageScene scene;
    for (auto _ : state) {
        const UIWidgetPtr host = g_ui.loadUIFromString(kZbuiPage, g_ui.getRootWidget());
        PageScene::settle();
        PageScene::recordFrame();
        state.PauseTiming();
        host->destroy();
        PageScene::settle();
        state.ResumeTiming();
    }
}

}

BENCHMARK(BM_HtmlParseLargePage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlTokenizeLargePage)->Unit(benchmark::kMillisecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlMatchPageRules)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlMatchPageRulesByHand)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_HtmlPageToFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
BENCHMARK(BM_ZbuiPageToFrame)->Unit(benchmark::kMicrosecond)->ComputeStatistics("min", minimum);
