// One text changed five levels deep in a page of 2,249 HTML boxes (a page of
// 8 sections of 5 blocks of 5 cards of 10 inline-block leaves, each leaf
// holding a text), and the deferred pass drained: the boxes sized by their
// content beside the same page in pixel sizes. The goal is the content-sized
// page within 3 times the fixed one: the measure goes down the changed chain
// only, not through the page.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/html/layout/htmlboxlayout.h>
#include <framework/ui/html/htmllayout.h>
#include <framework/ui/html/htmlrefreshqueue.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/syntheticfont.h>
#include <support/testhtmlnode.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>

namespace {

// The box steps of the layer; placements are not this benchmark's.
class BoxOnlyLayout : public HtmlLayout
{
public:
    void measureFitContent(UIWidget& widget, Axis axis) override { m_box.measureFitContent(widget, axis); }
    void updateWhiteSpace(UIWidget& widget) override { m_box.updateWhiteSpace(widget); }
    Size naturalTextSize(const UIWidget& widget) override { return m_box.naturalTextSize(widget); }
    void measureChildren(UIWidget& widget) override { m_box.measureChildren(widget); }
    void layoutAbsoluteChildren(UIWidget& widget) override { m_box.layoutAbsoluteChildren(widget); }
    void refreshInheritedText(UIWidget& widget) override { m_box.refreshInheritedText(widget); }
    void updateBoxLayout(UIWidget& widget) override { m_box.updateBoxLayout(widget); }
    // Left empty, so the time covers measuring and sizing without the placing of boxes in lines.
    void updateFlowPlacement(UIWidget&) override {}
    // The page is built from widgets directly, with no markup or document behind it, so this and
    // the module name have nothing to give.
    UIWidgetPtr createWidgetFromHtml(std::string_view, const UIWidgetPtr&, int, bool) override { return nullptr; }
    std::optional<std::string> documentModuleName(int) override { return std::nullopt; }

private:
    HtmlBoxLayout m_box;
};

// 8 sections, 40 blocks, 200 cards and 2,000 leaves make 2,248 boxes, and the page itself is the
// last of the 2,249. The 2,000 text widgets come on top.
constexpr int kSections = 8;
constexpr int kBlocks = 5;
constexpr int kCards = 5;
constexpr int kLeaves = 10;

// The pixel sizes count only when contentSized is false: a leaf then gets "320px" by "10px",
// otherwise "fit-content" both ways.
UIWidgetPtr makeBox(const UIWidgetPtr& parent, DisplayType display, bool contentSized, int width, int height)
{
    const UIWidgetPtr widget = UIWidget::create();
    const auto node = makeTestHtmlNode();
    node->widget = widget;
    widget->setHtmlNode(node);
    parent->addChild(widget);
    widget->setDisplay(display);
    widget->setWidth(contentSized ? "fit-content" : std::to_string(width) + "px");
    widget->setHeight(contentSized ? "fit-content" : std::to_string(height) + "px");
    return widget;
}

UIWidgetPtr makeText(const UIWidgetPtr& parent, const std::string& text)
{
    const UIWidgetPtr widget = UIWidget::create();
    const auto node = makeTestHtmlNode();
    // The type is set before the widget receives the node, so the widget never holds it as an
    // element. No size is given here, in either kind of page.
    node->type = HtmlNode::kTextNode;
    node->widget = widget;
    widget->setHtmlNode(node);
    parent->addChild(widget);
    widget->setTextWrap(true);
    widget->setText(text);
    return widget;
}

void drain()
{
    // A pass may post another, so one poll might not be enough. With no pass posted this does not
    // poll at all, and other deferred work stays queued.
    while (g_htmlRefreshQueue.isPassPosted())
        g_dispatcher.poll();
}

// The page under a plain root; returns the text five levels deep.
UIWidgetPtr buildPage(const UIWidgetPtr& root, bool contentSized)
{
    root->setRect(Rect(0, 0, 4000, 4000));
    // The fixed sizes add up from the leaves: 10 leaves of 320 fill a card's 3,200, 5 cards of 10
    // a block's 50, 5 blocks a section's 250 and 8 sections the page's 2,000.
    const UIWidgetPtr page = makeBox(root, DisplayBlock, contentSized, 3200, 2000);
    UIWidgetPtr changed;
    for (int s = 0; s < kSections; ++s) {
        const UIWidgetPtr section = makeBox(page, DisplayBlock, contentSized, 3200, 250);
        for (int b = 0; b < kBlocks; ++b) {
            const UIWidgetPtr block = makeBox(section, DisplayBlock, contentSized, 3200, 50);
            for (int c = 0; c < kCards; ++c) {
                const UIWidgetPtr card = makeBox(block, DisplayBlock, contentSized, 3200, 10);
                for (int l = 0; l < kLeaves; ++l) {
                    const UIWidgetPtr leaf = makeBox(card, DisplayInlineBlock, contentSized, 320, 10);
                    const UIWidgetPtr text = makeText(leaf, "item " + std::to_string(l));
                    // Picks section 4, block 2, card 2, leaf 5, counted from 0, so the changed
                    // text, "item 5", has siblings before and after it at each level.
                    if (s == kSections / 2 && b == kBlocks / 2 && c == kCards / 2 && l == kLeaves / 2)
                        changed = text;
                }
            }
        }
    }
    // Runs the layout work of the build now, so the first timed round does not pay for it.
    drain();
    return changed;
}

void relayout(benchmark::State& state, bool contentSized)
{
    static std::once_flag ready;
    std::call_once(ready, [] { g_dispatcher.init(); });
    g_fonts.setDefaultWidgetFont(makeSyntheticFont());
    BoxOnlyLayout layout;
    // This layout lives on the stack, so the one installed before is kept and must be put back
    // before the function returns.
    HtmlLayout* const programLayout = htmlLayout();
    setHtmlLayout(&layout);
    const UIWidgetPtr root = UIWidget::create();
    const UIWidgetPtr changed = buildPage(root, contentSized);
    const UIWidgetPtr leaf = changed->getParent();
    bool longer = false;
    for (auto _ : state) {
        // Alternating gives each round a real change: "item 5" becomes "a longer item", then
        // "item", then "a longer item" again.
        longer = !longer;
        changed->setText(longer ? "a longer item" : "item");
        drain();
        benchmark::DoNotOptimize(leaf->getWidth());
    }
    // Shows the width after the last round, so it depends on the number of rounds: an odd count
    // ends on "a longer item", an even one on "item".
    state.counters["leafWidth"] = leaf->getWidth();
    // The widgets go first, while the box layout is still installed for any pass their removal
    // posts.
    root->destroy();
    drain();
    // Needed beside drain(), which stops once no pass is posted, to run what else destroy()
    // deferred.
    g_dispatcher.poll();
    setHtmlLayout(programLayout);
    g_fonts.setDefaultWidgetFont(nullptr);
}

void BM_HtmlRelayoutContentSized(benchmark::State& state)
{
    relayout(state, true);
}

void BM_HtmlRelayoutFixedSizes(benchmark::State& state)
{
    relayout(state, false);
}

}

BENCHMARK(BM_HtmlRelayoutFixedSizes);
BENCHMARK(BM_HtmlRelayoutContentSized);
