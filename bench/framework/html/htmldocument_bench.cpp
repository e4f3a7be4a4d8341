// A module's page of 100 KB and about 3,000 elements loaded through g_html,
// beside the same widget tree loaded from markup through g_ui (the goal: the
// page within 2 times the markup); and a list's 5,000 rows replaced with
// html(), beside the same rows appended to the emptied list (the goal:
// within 1.5 times).

#include <framework/events/eventdispatcher.h>
#include <framework/html/htmlmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/luaapi/frameworkluaapi.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmlnode.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>

#include <stdlib.h>

namespace {

constexpr int kSections = 300;
constexpr int kRows = 5000;

// One section: an id'd div with a heading, a paragraph of two spans, a list
// of three items and a link; 10 elements and 8 texts.
std::string pageHtml()
{
    std::string html = "<html><div id=\"page\" class=\"page\">\n";
    for (int section = 0; section < kSections; ++section) {
        html += fmt::format(R"(<div id="s{0}" class="section k{1}" title="Section {0} of the page, with a title of some length">
<h3 class="title">Heading of section {0}</h3>
<p class="text"><span class="a">First part of the text {0}</span> <span class="b">second part</span></p>
<ul class="list"><li class="item">one</li><li class="item">two</li><li class="item">three</li></ul>
<a class="link" href="section{0}.html">more about {0}</a>
</div>
)",
            section, section % 10);
    }
    return html + "</div></html>\n";
}

// The same tree as markup: a UIHTML widget for each element and each text.
std::string sameWidgetsZbml()
{
    std::string zbml = "UIHTML\n  id: page\n";
    const auto widget = [&zbml](int depth, const std::string& id, const std::string& text) {
        const std::string indent(static_cast<size_t>(depth) * 2, ' ');
        zbml += indent + "UIHTML\n";
        if (!id.empty())
            zbml += indent + "  id: " + id + "\n";
        if (!text.empty())
            zbml += indent + "  text: " + text + "\n";
    };
    for (int section = 0; section < kSections; ++section) {
        widget(1, fmt::format("s{}", section), "");
        widget(2, "", "");
        widget(3, "", fmt::format("Heading of section {}", section));
        widget(2, "", "");
        widget(3, "", "");
        widget(4, "", fmt::format("First part of the text {}", section));
        widget(3, "", "");
        widget(4, "", "second part");
        widget(2, "", "");
        for (const char* item : {"one", "two", "three"}) {
            widget(3, "", "");
            widget(4, "", item);
        }
        widget(2, "", "");
        widget(3, "", fmt::format("more about {}", section));
    }
    return zbml;
}

std::string rowsHtml()
{
    std::string rows;
    for (int row = 0; row < kRows; ++row)
        rows += fmt::format("<li class=\"row\">row {}</li>", row);
    return rows;
}

// The Lua state, the interface's root and the UIHTML style, made when no
// benchmark before left them and ended with the module then; a module
// "bench" holding the page.
class PageModule
{
public:
    PageModule()
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        if (!g_lua.getState()) {
            g_lua.init();
            registerFrameworkLuaApi();
            m_ownsLua = true;
        }
        if (!g_ui.getRootWidget()) {
            g_ui.createRoot();
            m_ownsRoot = true;
        }
        g_ui.importStyleFromZBML(ZBMLNode::create("UIHTML < UIWidget"));
        std::string pattern = (std::filesystem::temp_directory_path() / "zbbench-XXXXXX").string();
        m_dir = mkdtemp(pattern.data());
        std::filesystem::create_directories(m_dir / "modules/bench");
        std::ofstream(m_dir / "modules/bench/page.html", std::ios::binary) << pageHtml();
        std::ofstream(m_dir / "modules/bench/list.html", std::ios::binary) << "<html><ul id=\"list\"></ul></html>";
        g_resources.init(nullptr);
        g_resources.addSearchPath(m_dir.string());
    }
    ~PageModule()
    {
        g_html.terminate();
        g_ui.getRootWidget()->destroyChildren();
        g_dispatcher.poll();
        g_resources.terminate();
        std::filesystem::remove_all(m_dir);
        // What this module made ends with it, so that nothing outlives the
        // run unreleased.
        if (m_ownsRoot)
            g_ui.terminate();
        if (m_ownsLua)
            g_lua.terminate();
    }
    PageModule(const PageModule&) = delete;
    PageModule& operator=(const PageModule&) = delete;

private:
    std::filesystem::path m_dir;
    bool m_ownsLua = false;
    bool m_ownsRoot = false;
};

// The deferred work of the widgets destroyed, as the main loop would run it.
void settle()
{
    g_dispatcher.poll();
}

void BM_HtmlLoadDocument(benchmark::State& state)
{
    const PageModule module;
    for (auto _ : state) {
        const uint32_t id = g_html.load("bench", "page.html", nullptr);
        benchmark::DoNotOptimize(id);
        state.PauseTiming();
        g_html.destroy(id);
        settle();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(pageHtml().size()));
}
BENCHMARK(BM_HtmlLoadDocument)->Unit(benchmark::kMillisecond);

void BM_ZbuiLoadSameWidgets(benchmark::State& state)
{
    const PageModule module;
    const std::string zbml = sameWidgetsZbml();
    for (auto _ : state) {
        const UIWidgetPtr page = g_ui.loadUIFromString(zbml, g_ui.getRootWidget());
        benchmark::DoNotOptimize(page);
        state.PauseTiming();
        page->destroy();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ZbuiLoadSameWidgets)->Unit(benchmark::kMillisecond);

void BM_HtmlReplaceRows(benchmark::State& state)
{
    const PageModule module;
    const UIWidgetPtr list = g_html.getRootWidget(g_html.load("bench", "list.html", nullptr));
    const std::string rows = rowsHtml();
    list->append(rows);
    for (auto _ : state) {
        benchmark::DoNotOptimize(list->html(rows));
        state.PauseTiming();
        settle();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_HtmlReplaceRows)->Unit(benchmark::kMillisecond);

void BM_HtmlAppendRows(benchmark::State& state)
{
    const PageModule module;
    const UIWidgetPtr list = g_html.getRootWidget(g_html.load("bench", "list.html", nullptr));
    const std::string rows = rowsHtml();
    for (auto _ : state) {
        state.PauseTiming();
        list->destroyChildren();
        settle();
        state.ResumeTiming();
        benchmark::DoNotOptimize(list->append(rows));
    }
}
BENCHMARK(BM_HtmlAppendRows)->Unit(benchmark::kMillisecond);

} // namespace
