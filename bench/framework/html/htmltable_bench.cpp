// The table layout of 100 rows of 20 cells with some spans, against the same
// 2,000 boxes laid out as fixed-size blocks, and a hostile table of 1,000
// cells each spanning 1,000 rows and columns against the first. Each pass
// changes the table's width, so that every cell takes a new width; the
// blocks take a new width each pass too, and the box layout of the HTML
// layer runs over each of them.

#include <framework/events/eventdispatcher.h>
#include <framework/html/layout/htmlboxlayout.h>
#include <framework/html/layout/htmlcsssize.h>
#include <framework/html/layout/htmltablelayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/testhtmlnode.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace htmltablebench {
namespace {

constexpr int kRows = 100;
constexpr int kCellsPerRow = 20;

void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

UIWidgetPtr element(DisplayType display, const UIWidgetPtr& parent, const std::map<std::string, std::string, std::less<>>& attributes = {})
{
    const UIWidgetPtr widget = UIWidget::create();
    const auto node = makeTestHtmlNode();
    node->widget = widget;
    node->attributes = attributes;
    widget->setHtmlNode(node);
    widget->setDisplay(display);
    if (parent)
        parent->addChild(widget);
    widget->setWidth("auto");
    widget->setHeight("auto");
    return widget;
}

// A widget tree kept for one benchmark, destroyed with it.
struct Page
{
    UIWidgetPtr root;

    Page()
    {
        initDispatcher();
        root = UIWidget::create();
        root->resize(4000000, 4000);
    }
    ~Page()
    {
        root->destroy();
        g_dispatcher.poll();
    }
};

// Every tenth row starts with a cell spanning two rows and has a cell
// spanning two columns.
UIWidgetPtr makeTable(const UIWidgetPtr& parent)
{
    const UIWidgetPtr table = element(DisplayTable, parent);
    table->setWidth("1000px");
    for (int r = 0; r < kRows; ++r) {
        const UIWidgetPtr row = element(DisplayTableRow, table);
        for (int c = 0; c < kCellsPerRow; ++c) {
            std::map<std::string, std::string, std::less<>> attributes;
            if (r % 10 == 0 && c == 0)
                attributes.try_emplace("rowspan", "2");
            if (r % 10 == 5 && c == 7)
                attributes.try_emplace("colspan", "2");
            const UIWidgetPtr cell = element(DisplayTableCell, row, attributes);
            cell->resize(40, 18);
        }
    }
    return table;
}

void BM_HtmlTableLayout(benchmark::State& state)
{
    Page page;
    const UIWidgetPtr table = makeTable(page.root);
    HtmlTableLayout::layout(*table);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        table->setWidth(wide ? "1020px" : "1000px");
        HtmlTableLayout::layout(*table);
        benchmark::DoNotOptimize(table->getChildren().back()->getChildren().back()->getWidth());
    }
}
BENCHMARK(BM_HtmlTableLayout);

void BM_HtmlBlockLayoutSameCells(benchmark::State& state)
{
    Page page;
    std::vector<UIWidgetPtr> boxes;
    for (int r = 0; r < kRows; ++r) {
        const UIWidgetPtr row = element(DisplayBlock, page.root);
        for (int c = 0; c < kCellsPerRow; ++c) {
            const UIWidgetPtr box = element(DisplayBlock, row);
            box->setWidth("50px");
            box->setHeight("18px");
            boxes.push_back(box);
        }
    }
    HtmlBoxLayout layout;
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        const int width = wide ? 51 : 50;
        for (const UIWidgetPtr& box : boxes) {
            HtmlCssSize::resolveWidth(*box, width);
            layout.updateBoxLayout(*box);
        }
        benchmark::DoNotOptimize(boxes.back()->getWidth());
    }
}
BENCHMARK(BM_HtmlBlockLayoutSameCells);

// One cell a row: each row's cell stands right of the spans still open
// above it, so the table has a million columns.
void BM_HtmlTableHostile(benchmark::State& state)
{
    Page page;
    const UIWidgetPtr table = element(DisplayTable, page.root);
    table->setWidth("2000000px");
    for (int r = 0; r < 1000; ++r)
        element(DisplayTableCell, element(DisplayTableRow, table), {{"colspan", "1000"}, {"rowspan", "1000"}});
    HtmlTableLayout::layout(*table);
    bool wide = false;
    for (auto _ : state) {
        wide = !wide;
        table->setWidth(wide ? "3000000px" : "2000000px");
        HtmlTableLayout::layout(*table);
        benchmark::DoNotOptimize(table->getChildren().back()->getChildren().back()->getWidth());
    }
}
BENCHMARK(BM_HtmlTableHostile);

} // namespace
} // namespace htmltablebench
