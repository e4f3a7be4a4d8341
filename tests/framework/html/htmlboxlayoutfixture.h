#pragma once

// Widgets of an HTML document for the box layout's tests, built directly with
// test nodes and pixel sizes, with an HTML layout installed whose box steps
// go to the layer's HtmlBoxLayout (placements are recorded, not run), and
// the synthetic 6 x 10 font as every widget's font.

#include <framework/html/layout/htmlboxlayout.h>

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/ui/html/htmllayout.h>
#include <framework/ui/html/htmlrefreshqueue.h>

#include <support/syntheticfont.h>
#include <support/testhtmlnode.h>
#include <support/widgetfixture.h>

#include <string>
#include <utility>
#include <vector>

class BoxStepsHtmlLayout : public HtmlLayout
{
public:
    // In place of the program's layout, which comes back after.
    BoxStepsHtmlLayout() : m_previous(htmlLayout()) { setHtmlLayout(this); }
    ~BoxStepsHtmlLayout() override { setHtmlLayout(m_previous); }
    BoxStepsHtmlLayout(const BoxStepsHtmlLayout&) = delete;
    BoxStepsHtmlLayout& operator=(const BoxStepsHtmlLayout&) = delete;

    void measureFitContent(UIWidget& widget, Axis axis) override { box.measureFitContent(widget, axis); }
    void updateWhiteSpace(UIWidget& widget) override { box.updateWhiteSpace(widget); }
    Size naturalTextSize(const UIWidget& widget) override { return box.naturalTextSize(widget); }
    void measureChildren(UIWidget& widget) override { box.measureChildren(widget); }
    void layoutAbsoluteChildren(UIWidget& widget) override { box.layoutAbsoluteChildren(widget); }
    void refreshInheritedText(UIWidget& widget) override { box.refreshInheritedText(widget); }
    void updateBoxLayout(UIWidget& widget) override { box.updateBoxLayout(widget); }
    void updateFlowPlacement(UIWidget& widget) override { placements.push_back(widget.getId()); }
    UIWidgetPtr createWidgetFromHtml(std::string_view, const UIWidgetPtr&, int, bool) override { return nullptr; }
    std::optional<std::string> documentModuleName(int) override { return std::nullopt; }

    HtmlBoxLayout box;
    std::vector<std::string> placements;

private:
    HtmlLayout* m_previous;
};

// Public: the case tables build through it.
class HtmlBoxLayoutTest : public WidgetTest
{
public:
    void SetUp() override
    {
        WidgetTest::SetUp();
        g_fonts.setDefaultWidgetFont(m_font);
        g_fonts.setDefaultFont(m_font);
        // What earlier tests left queued runs without this one's layout.
        setHtmlLayout(nullptr);
        drain();
        setHtmlLayout(&layout);
    }
    void TearDown() override
    {
        WidgetTest::TearDown();
        drain();
        g_fonts.setDefaultWidgetFont(nullptr);
        g_fonts.setDefaultFont(nullptr);
    }

    // A plain widget of 800 x 600 pixels, outside the document.
    UIWidgetPtr makeRoot()
    {
        const UIWidgetPtr root = make("root");
        root->setRect(Rect(0, 0, 800, 600));
        return root;
    }
    // A widget of an HTML document; its element's styles are the node's.
    UIWidgetPtr makeBox(const std::string& id, const UIWidgetPtr& parent = nullptr, DisplayType display = DisplayBlock)
    {
        const UIWidgetPtr widget = make(id, parent);
        const auto node = makeTestHtmlNode();
        node->widget = widget;
        widget->setHtmlNode(node);
        widget->setDisplay(display);
        return widget;
    }
    // A widget that holds the text of a text node.
    UIWidgetPtr makeTextNode(const std::string& id, const UIWidgetPtr& parent, const std::string& text)
    {
        const UIWidgetPtr widget = make(id, parent);
        const auto node = makeTestHtmlNode();
        node->type = HtmlNode::kTextNode;
        node->widget = widget;
        widget->setHtmlNode(node);
        widget->setTextWrap(true);
        widget->setText(text);
        return widget;
    }
    static TestHtmlNode& nodeOf(const UIWidgetPtr& widget) { return static_cast<TestHtmlNode&>(*widget->getHtmlNode()); }

    // Runs the deferred passes until nothing is queued.
    static void drain()
    {
        for (int round = 0; round < 16 && (g_htmlRefreshQueue.isPassPosted() || g_htmlRefreshQueue.size() > 0); ++round)
            g_dispatcher.poll();
    }

    static constexpr int kGlyphWidth = 6;
    static constexpr int kGlyphHeight = 10;
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont({kGlyphWidth, kGlyphHeight});
    BoxStepsHtmlLayout layout;
};
