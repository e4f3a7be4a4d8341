// The interface recorded through the UI manager, 2,000 widgets with a
// background and a border, beside the same rectangles added to the pool
// directly.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace {

constexpr int kWidgets = 2000;
constexpr int kColumns = 50;
// Boxes of 14 pixels with 2 between them, so cells repeat every 16.
constexpr int kSize = 14;
const Color kBackground(200, 30, 30);
const Color kBorder(255, 255, 255);

// Both benchmarks take their rectangles from here, which keeps them comparable. Box 1234 is in
// column 34 of row 24, at 544, 384.
Rect cellRect(int i)
{
    return Rect((i % kColumns) * (kSize + 2), (i / kColumns) * (kSize + 2), kSize, kSize);
}

void BM_UIRenderBoxes(benchmark::State& state)
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
    g_drawPool.init();
    g_ui.createRoot();
    const UIWidgetPtr& root = g_ui.getRootWidget();
    // 800 by 640 pixels: 50 columns and 40 rows of 16, enough to hold every box.
    root->setRect(Rect(0, 0, kColumns * (kSize + 2), (kWidgets / kColumns) * (kSize + 2)));
    for (int i = 0; i < kWidgets; ++i) {
        const UIWidgetPtr widget = UIWidget::create();
        root->addChild(widget);
        widget->setRect(cellRect(i));
        widget->setBackgroundColor(kBackground);
        widget->setBorderWidth(1);
        widget->setBorderColor(kBorder);
    }
    for (auto _ : state) {
        // The boxes do not change, so each pass asks for a repaint to have them recorded again.
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_ui.render(DrawPoolType::ForegroundUI);
    }
    // The interface ends first, then the events it left are run, and the pool goes last, after its
    // user.
    g_ui.terminate();
    g_dispatcher.poll();
    g_drawPool.terminate();
}
BENCHMARK(BM_UIRenderBoxes);

void BM_DrawPoolBoxesDirect(benchmark::State& state)
{
    g_drawPool.init();
    // Worked out before the loop, so that only adding to the pool is timed.
    std::vector<Rect> rects;
    for (int i = 0; i < kWidgets; ++i)
        rects.push_back(cellRect(i));
    for (auto _ : state) {
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&rects] {
            for (const Rect& rect : rects) {
                // The fill goes in before the border, which would otherwise be painted over along
                // the edge.
                g_drawPool.addFilledRect(rect, kBackground);
                g_drawPool.addBoundingRect(rect, kBorder, 1);
            }
        });
    }
    g_drawPool.terminate();
}
BENCHMARK(BM_DrawPoolBoxesDirect);

} // namespace
