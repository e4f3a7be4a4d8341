// The flexible box layout of 1,000 items in a wrapping row against placing
// the same rectangles with setRect in a loop. Each pass moves the content by
// one pixel, so every item moves.

#include <framework/events/eventdispatcher.h>
#include <framework/ui/html/htmlnode.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace flexbench {
namespace {

// Wide enough to fill many lines. By the flexbox rules 33 items of 28 px with 32 gaps of 2 px take
// 988 px, and a 34th would need 1018, so 30 lines are full and a last one holds 10.
constexpr int kItems = 1000;

// Marks widgets as ones of an HTML document; it has no attributes.
class Node : public HtmlNode
{
public:
    int getType() const override { return 0; }
    UIWidgetPtr getWidget() const override { return nullptr; }
    std::string getAttr(std::string_view) const override { return {}; }
    bool hasAttr(std::string_view) const override { return false; }
    void setInlineStyle(std::string_view, std::string_view) override {}
    std::string getStyle(std::string_view) const override { return {}; }
    HtmlNodePtr querySelector(std::string_view) const override { return nullptr; }
    std::vector<NodeList> querySelectorLists(std::string_view) const override { return {}; }
    void insertChild(const HtmlNodePtr&, size_t) override {}
    void removeChild(const HtmlNodePtr&) override {}
    void removeAllChildren() override {}
    void remove() override {}
    std::optional<size_t> findChild(const HtmlNode&) const override { return std::nullopt; }
};

// The benchmark library may call a benchmark function several times while it settles the iteration
// count, and each call builds a Row, so the flag keeps the dispatcher's init to one per process.
void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// Both benchmarks build the same tree; only the setRect one reads the saved rectangles.
struct Row
{
    UIWidgetPtr container;
    std::vector<UIWidgetPtr> items;
    std::vector<Rect> rects;

    Row()
    {
        initDispatcher();
        container = UIWidget::create();
        container->setHtmlNode(std::make_shared<Node>());
        container->setDisplay(DisplayFlex);
        container->setFlexWrap(1);
        container->setGap(2, 2);
        container->setWidth("1000px");
        container->setHeight("auto");
        for (int i = 0; i < kItems; ++i) {
            const UIWidgetPtr item = UIWidget::create();
            item->setHtmlNode(std::make_shared<Node>());
            container->addChild(item);
            item->setWidth("28px");
            item->setHeight("20px");
            item->setFlexGrow(1);
            items.push_back(item);
        }
        // Laid out here by hand, with no left padding yet, so the rectangles saved next are the
        // positions for a shift of 0.
        container->layoutFlex();
        for (const UIWidgetPtr& item : items)
            rects.push_back(item->getRect());
        // Work queued by the setup runs now, before a caller starts its timed loop.
        g_dispatcher.poll();
    }
    ~Row()
    {
        container->destroy();
        g_dispatcher.poll();
    }
};

void BM_FlexWrapRow(benchmark::State& state)
{
    Row row;
    int shift = 0;
    for (auto _ : state) {
        // Flips between 1 and 0. The layout above was made at 0, so the first pass already moves
        // the items.
        shift ^= 1;
        row.container->setPaddingLeft(shift);
        row.container->layoutFlex();
        benchmark::DoNotOptimize(row.items.back()->getX());
    }
    // The loop never polls, so events queued by the passes wait until the timing is over.
    g_dispatcher.poll();
}
BENCHMARK(BM_FlexWrapRow);

void BM_FlexRectsDirect(benchmark::State& state)
{
    Row row;
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        for (size_t i = 0; i < row.items.size(); ++i) {
            // A copy, so that the shift is applied to the saved position each time and does not
            // add up from pass to pass.
            Rect rect = row.rects[i];
            rect.translate(shift, 0);
            row.items[i]->setRect(rect);
        }
        benchmark::DoNotOptimize(row.items.back()->getX());
    }
    g_dispatcher.poll();
}
BENCHMARK(BM_FlexRectsDirect);

} // namespace
} // namespace flexbench
