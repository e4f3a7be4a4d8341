// The flow placement of one pass over 1,000 inline boxes in one container,
// lines of 20 wrapping, against the same anchors added by hand with
// addAnchor and solved.

#include <framework/html/layout/htmlflowplacement.h>

#include <framework/events/eventdispatcher.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/testhtmlnode.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// At 20 wide in a container 400 wide, 20 boxes fill a line, so these make 50 lines; at 12 high or
// less, they need no more than about 600 of its 2,000 height.
constexpr int kBoxes = 1000;

// Each FlowTree calls this, and the library may run a benchmark function several times, so the
// flag keeps init() to one call in the process.
void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// Node and widget point at each other before the display and rect are set, so those setters
// already work on an HTML widget.
UIWidgetPtr makeHtmlWidget(const std::string& id, DisplayType display, const Rect& rect)
{
    const UIWidgetPtr widget = UIWidget::create();
    widget->setId(id);
    const auto node = makeTestHtmlNode();
    node->widget = widget;
    widget->setHtmlNode(node);
    widget->setDisplay(display);
    widget->setRect(rect);
    return widget;
}

struct FlowTree
{
    // One anchor in the form addAnchor() takes it. The values are copies, so they outlast the
    // breakAnchors() of the replay, and the hooked widget is named by id, which is why each box
    // gets an id of its own.
    struct Anchor
    {
        Fw::AnchorEdge edge;
        std::string hooked;
        Fw::AnchorEdge hookedEdge;
    };

    UIWidgetPtr container;
    std::vector<UIWidgetPtr> boxes;
    html::HtmlFlowPlacement placement;

    FlowTree()
    {
        initDispatcher();
        container = makeHtmlWidget("container", DisplayBlock, Rect(0, 0, 400, 2000));
        container->setTextAlign(Fw::AlignLeft);
        container->setLayout(UIAnchorLayout::create(container));
        for (int i = 0; i < kBoxes; ++i) {
            // Heights cycle through 10, 11 and 12, so a line mixes them: box 5 has 5 % 3 = 2 and
            // is 12 high.
            const UIWidgetPtr box = makeHtmlWidget("box" + std::to_string(i), DisplayInlineBlock, Rect(0, 0, 20, 10 + i % 3));
            container->addChild(box);
            boxes.push_back(box);
        }
        // The first placement happens here, so timed passes place boxes that already have anchors,
        // and anchors() has groups to read.
        place();
    }
    ~FlowTree()
    {
        // The poll follows while the members still live, so work deferred by destroy() runs before
        // they go.
        container->destroy();
        g_dispatcher.poll();
    }

    // One pass, and the solve it leaves for the dispatcher.
    void place()
    {
        for (const UIWidgetPtr& box : boxes)
            placement.update(*box);
        // Polled once after the whole loop, so the solve sees the anchors of every box.
        g_dispatcher.poll();
    }

    // What the placement gave each box.
    std::vector<std::vector<Anchor>> anchors() const
    {
        const auto layout = std::static_pointer_cast<UIAnchorLayout>(container->getLayout());
        std::vector<std::vector<Anchor>> all;
        for (const UIWidgetPtr& box : boxes) {
            std::vector<Anchor>& own = all.emplace_back();
            for (const UIAnchorPtr& anchor : layout->getAnchorGroup(box)->getAnchors())
                own.push_back({anchor->getAnchoredEdge(), anchor->getHookedWidgetId(), anchor->getHookedEdge()});
        }
        return all;
    }
};

void BM_HtmlPlaceInlineBoxes(benchmark::State& state)
{
    FlowTree tree;
    for (auto _ : state)
        tree.place();
    benchmark::DoNotOptimize(tree.boxes.back()->getRect());
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_HtmlPlaceInlineBoxes)->Unit(benchmark::kMicrosecond);

void BM_AnchorSameBoxesByHand(benchmark::State& state)
{
    FlowTree tree;
    const std::vector<std::vector<FlowTree::Anchor>> anchors = tree.anchors();
    const UILayoutPtr layout = tree.container->getLayout();
    for (auto _ : state) {
        // Updates stay off while the anchors are rebuilt, so the boxes are solved together by the
        // one update() below instead of as each anchor is added.
        layout->disableUpdates();
        for (size_t i = 0; i < tree.boxes.size(); ++i) {
            UIWidget& box = *tree.boxes[i];
            // Drops the anchors of the round before, so each round builds the same set from none.
            box.breakAnchors();
            for (const FlowTree::Anchor& anchor : anchors[i])
                box.addAnchor(anchor.edge, anchor.hooked, anchor.hookedEdge);
        }
        layout->enableUpdates();
        layout->update();
    }
    benchmark::DoNotOptimize(tree.boxes.back()->getRect());
    state.SetItemsProcessed(state.iterations() * kBoxes);
}
BENCHMARK(BM_AnchorSameBoxesByHand)->Unit(benchmark::kMicrosecond);

} // namespace
