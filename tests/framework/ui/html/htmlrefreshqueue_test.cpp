// The deferred HTML refresh: one queue entry per widget whatever it asks
// for, batches that see what earlier ones queued, and the bounds of a pass.

#include <support/widgetfixture.h>

#include <framework/ui/html/htmlrefreshqueue.h>

#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>

#include <map>

// Widgets whose refresh a test asks for; the kinds are the widget's own.
class RefreshingWidget : public UIWidget
{
public:
    void askForBoxLayout() { queueDeferredRefresh(kHtmlBoxLayoutRefresh); }
    void askForPlacement() { queueDeferredRefresh(kHtmlAlignRefresh); }
    // Takes raw bits, so that a test can ask for kinds the queue has to ignore.
    void askFor(uint32_t bits) { queueDeferredRefresh(bits); }
};

class HtmlRefreshQueueTest : public WidgetTest
{
protected:
    // The node is what makes a widget eligible: without one, its requests for a refresh are
    // dropped.
    std::shared_ptr<RefreshingWidget> makeHtmlWidget(const std::string& id, const UIWidgetPtr& parent = nullptr)
    {
        const auto widget = make<RefreshingWidget>(id, parent);
        widget->setHtmlNode(makeTestHtmlNode());
        return widget;
    }

    // Records each call as its kind and the widget's id, such as "boxLayout:box", and runs the
    // onBoxLayout hook, through which tests queue more work in the middle of a pass.
    RecordingHtmlLayout layout;
};

TEST_F(HtmlRefreshQueueTest, bothKindsMakeOneEntryRunBoxLayoutFirst)
{
    const auto widget = makeHtmlWidget("box");
    widget->askForBoxLayout();
    widget->askForPlacement();
    widget->askForBoxLayout();
    // Three requests of two kinds merge into the widget's single entry, so each kind runs once.
    EXPECT_EQ(g_htmlRefreshQueue.size(), 1u);
    EXPECT_TRUE(g_htmlRefreshQueue.isPassPosted());
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"boxLayout:box", "placement:box"}));
    EXPECT_FALSE(g_htmlRefreshQueue.isPassPosted());

    // The bits were cleared: the widget can be queued again.
    widget->askForPlacement();
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls.back(), "placement:box");
}

TEST_F(HtmlRefreshQueueTest, onlyHtmlWidgetsAndTheTwoRefreshKindsAreQueued)
{
    const auto plain = make<RefreshingWidget>("plain");
    plain->askForBoxLayout();
    const auto html = makeHtmlWidget("html");
    // Neither call contains one of the two refresh kinds, so no entry is made and no pass is
    // posted.
    html->askFor(0x2000);
    html->askFor(0x4000000 | 0x8000000);
    EXPECT_EQ(g_htmlRefreshQueue.size(), 0u);
    EXPECT_FALSE(g_htmlRefreshQueue.isPassPosted());
}

TEST_F(HtmlRefreshQueueTest, whatALayoutQueuesRunsInTheNextBatchOfTheSamePass)
{
    const auto parent = makeHtmlWidget("parent");
    const auto child = makeHtmlWidget("child", parent);
    const auto destroyed = makeHtmlWidget("destroyed");
    // Only the child's layout asks for the parent. Without the condition the parent's own layout
    // would queue it again and again.
    layout.onBoxLayout = [&](UIWidget& widget) {
        if (&widget == child.get())
            parent->askForBoxLayout();
    };
    child->askForBoxLayout();
    destroyed->askForBoxLayout();
    // The entry is already queued, and this test still holds the pointer, so the widget is skipped
    // for being destroyed and not because its memory is gone.
    destroyed->destroy();
    const uint32_t pass = g_htmlRefreshQueue.getLayoutPass();
    g_dispatcher.poll();
    EXPECT_EQ(layout.calls, (std::vector<std::string>{"boxLayout:child", "boxLayout:parent"}));
    // Both batches ran under one pass number, which goes up by one when the pass is over.
    EXPECT_EQ(g_htmlRefreshQueue.getLayoutPass(), pass + 1);
}

TEST_F(HtmlRefreshQueueTest, aPassHandlesAtMost2048EntriesAndPostsItselfForTheRest)
{
    std::map<uint32_t, int> layoutsByPass;
    // Counts layouts under the pass number current while they run, which shows how the work is
    // split between passes.
    layout.onBoxLayout = [&](UIWidget&) { ++layoutsByPass[g_htmlRefreshQueue.getLayoutPass()]; };
    for (int i = 0; i < 3000; ++i)
        makeHtmlWidget({})->askForBoxLayout();
    const uint32_t pass = g_htmlRefreshQueue.getLayoutPass();
    // Run directly, so the state between the two passes can be checked: 3000 - 2048 = 952 entries
    // wait for the pass that the poll below runs.
    g_htmlRefreshQueue.runPass();
    EXPECT_EQ(layoutsByPass, (std::map<uint32_t, int>{{pass, 2048}}));
    EXPECT_EQ(g_htmlRefreshQueue.size(), 952u);
    EXPECT_TRUE(g_htmlRefreshQueue.isPassPosted());
    g_dispatcher.poll();
    EXPECT_EQ(layoutsByPass, (std::map<uint32_t, int>{{pass, 2048}, {pass + 1, 952}}));
    EXPECT_FALSE(g_htmlRefreshQueue.isPassPosted());
}

TEST_F(HtmlRefreshQueueTest, aWidgetThatQueuesItselfRuns48TimesAPass)
{
    const auto looping = makeHtmlWidget("looping");
    int runs = 0;
    // Asks again on each of the first 59 runs and not on the 60th, so the work does come to an
    // end.
    layout.onBoxLayout = [&](UIWidget&) {
        if (++runs < 60)
            looping->askForBoxLayout();
    };
    looping->askForBoxLayout();
    // Each run queues the next batch, so a batch holds one layout and the pass stops at
    // kMaxBatches. With the 48 of the test's name, 12 runs are left for the posted pass.
    g_htmlRefreshQueue.runPass();
    EXPECT_EQ(runs, HtmlRefreshQueue::kMaxBatches);
    EXPECT_TRUE(g_htmlRefreshQueue.isPassPosted());
    g_dispatcher.poll();
    EXPECT_EQ(runs, 60);
    EXPECT_EQ(g_htmlRefreshQueue.size(), 0u);
}
