// The anchor solver against the same rectangles set directly: 2,000 widgets
// stacked by "prev" anchors, and 2,000 anchored to the parent in a grid.
// Each pass moves the parent's content by one pixel, so every child moves.

#include <framework/events/eventdispatcher.h>
#include <framework/ui/layouts/uianchorlayout.h>
#include <framework/ui/widget/uiwidget.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <vector>

namespace {

constexpr int kWidgets = 2000;
constexpr int kColumns = 50;
// The grid's pitch: a widget of 10 pixels and a gap of 2.
constexpr int kCell = 12;

void initDispatcher()
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
}

// A parent with an anchor layout and 2,000 children of 10 by 10 pixels. The enum picks how the
// children are tied, so that the anchored and the setRect benchmarks start from the same kind of
// tree.
struct Tree
{
    UIWidgetPtr parent;
    std::vector<UIWidgetPtr> children;

    enum class Anchors { None, PrevChain, ParentGrid };

    explicit Tree(Anchors anchors)
    {
        initDispatcher();
        parent = UIWidget::create();
        // 600 by 28,800 pixels. The grid needs only 40 rows of 12, but the chain steps 11 pixels
        // per child and ends near 22,000.
        parent->setRect(Rect(0, 0, kColumns * kCell, 40 * kCell * 60));
        parent->setLayout(UIAnchorLayout::create(parent));
        // Updates stay off until every child has its anchors and margins; otherwise the layout
        // could be solved again and again over a half-built tree.
        parent->getLayout()->disableUpdates();
        for (int i = 0; i < kWidgets; ++i) {
            const UIWidgetPtr child = UIWidget::create();
            parent->addChild(child);
            child->setRect(Rect(0, 0, 10, 10));
            if (anchors == Anchors::PrevChain) {
                // The first child's "prev" would name nothing: it hangs from the parent.
                child->addAnchor(Fw::AnchorTop, i == 0 ? "parent" : "prev", i == 0 ? Fw::AnchorTop : Fw::AnchorBottom);
                child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
                child->setMarginTop(2);
            } else if (anchors == Anchors::ParentGrid) {
                // The margins alone place a child in the grid, as its anchors all go to the
                // parent: child 1234 is in column 34 and row 24, so its margins are 408 and 288.
                child->setMarginLeft((i % kColumns) * kCell);
                child->setMarginTop((i / kColumns) * kCell);
                child->addAnchor(Fw::AnchorTop, "parent", Fw::AnchorTop);
                child->addAnchor(Fw::AnchorLeft, "parent", Fw::AnchorLeft);
            }
            children.push_back(child);
        }
        parent->getLayout()->enableUpdates();
    }
    ~Tree()
    {
        // The parent goes first, then the poll runs what its destruction queued. The vector still
        // holds the children until the body is done.
        parent->destroy();
        g_dispatcher.poll();
    }
};

void BM_AnchorLayoutPrevChain(benchmark::State& state)
{
    Tree tree(Tree::Anchors::PrevChain);
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        tree.parent->setPaddingTop(shift);
        benchmark::DoNotOptimize(tree.children.back()->getY());
    }
}
BENCHMARK(BM_AnchorLayoutPrevChain);

void BM_SetRectPrevChain(benchmark::State& state)
{
    // Without anchors the children have no rule to be placed by, so the setRect calls below are
    // what moves them.
    Tree tree(Tree::Anchors::None);
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        // Each top is the one above's bottom plus the margin of 2.
        int y = shift + 2;
        for (const UIWidgetPtr& child : tree.children) {
            child->setRect(Rect(0, y, 10, 10));
            // The step is 11, not 12, because a rectangle's bottom is its last pixel row: a top of
            // 2 and a height of 10 give a bottom of 11, and the margin of 2 puts the next top at
            // 13.
            y += 11;
        }
        benchmark::DoNotOptimize(tree.children.back()->getY());
    }
}
BENCHMARK(BM_SetRectPrevChain);

void BM_AnchorLayoutParentGrid(benchmark::State& state)
{
    Tree tree(Tree::Anchors::ParentGrid);
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        tree.parent->setPaddingTop(shift);
        benchmark::DoNotOptimize(tree.children.back()->getY());
    }
}
BENCHMARK(BM_AnchorLayoutParentGrid);

void BM_SetRectParentGrid(benchmark::State& state)
{
    Tree tree(Tree::Anchors::None);
    int shift = 0;
    for (auto _ : state) {
        shift ^= 1;
        // The same cells as the anchored grid, with the shift added to the top where the other
        // benchmark changes the parent's top padding.
        for (int i = 0; i < kWidgets; ++i)
            tree.children[static_cast<size_t>(i)]->setRect(Rect((i % kColumns) * kCell, shift + (i / kColumns) * kCell, 10, 10));
        benchmark::DoNotOptimize(tree.children.back()->getY());
    }
}
BENCHMARK(BM_SetRectParentGrid);

} // namespace
