// Mouse moves through the UI manager over a tree of 2,000 widgets (40
// panels of 50 buttons), beside the bare lookup of the widget under the
// pointer over the same tree.

#include <framework/core/inputevent.h>
#include <framework/events/eventdispatcher.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <mutex>

namespace {

constexpr int kPanels = 40;
constexpr int kButtons = 50;
constexpr int kButtonSize = 16;

// Rectangles are given in the root's coordinates, not the panel's, so a button repeats its panel's
// y: button 3 of panel 2 is at 48, 32. The buttons cover the root's 800 by 640 pixels without
// gaps.
void buildTree(const UIWidgetPtr& root)
{
    root->setRect(Rect(0, 0, kButtons * kButtonSize, kPanels * kButtonSize));
    for (int p = 0; p < kPanels; ++p) {
        const UIWidgetPtr panel = UIWidget::create();
        root->addChild(panel);
        panel->setRect(Rect(0, p * kButtonSize, kButtons * kButtonSize, kButtonSize));
        for (int b = 0; b < kButtons; ++b) {
            const UIWidgetPtr button = UIWidget::create();
            panel->addChild(button);
            button->setRect(Rect(b * kButtonSize, p * kButtonSize, kButtonSize, kButtonSize));
        }
    }
}

// A fixed walk that both benchmarks share. A step of 37 pixels is wider than a button, so each
// move lands in another column, and the remainders keep the pointer inside the tree: step 22 gives
// 14, 242.
Point pointerAt(int step)
{
    return {(step * 37) % (kButtons * kButtonSize), (step * 11) % (kPanels * kButtonSize)};
}

void BM_UIMouseMoveDispatch(benchmark::State& state)
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
    g_ui.createRoot();
    buildTree(g_ui.getRootWidget());
    InputEvent event;
    int step = 0;
    for (auto _ : state) {
        event.reset(Fw::MouseMoveInputEvent);
        const Point position = pointerAt(++step);
        // Taken before the position is overwritten; the other way round the movement would come
        // out as zero.
        event.mouseMoved = position - event.mousePos;
        event.mousePos = position;
        g_ui.inputEvent(event);
    }
    g_ui.terminate();
    g_dispatcher.poll();
}
BENCHMARK(BM_UIMouseMoveDispatch);

void BM_RecursiveGetChildByPos(benchmark::State& state)
{
    // A root of its own, not the manager's, so only the lookup is measured and it has to be
    // destroyed by hand below.
    const UIWidgetPtr root = UIWidget::create();
    buildTree(root);
    int step = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(root->recursiveGetChildByPos(pointerAt(++step), false));
    root->destroy();
}
BENCHMARK(BM_RecursiveGetChildByPos);

} // namespace
