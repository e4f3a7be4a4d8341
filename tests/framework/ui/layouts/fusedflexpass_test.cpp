// The fused flex pass against the general one: the same rectangles (and the
// same sizes marked for measuring) over generated layouts, and the
// containers it leaves to the general pass.

#include "flexfixture.h"

#include <framework/ui/layouts/flexpass.h>

#include <support/logcapture.h>
#include <support/recordinghtmllayout.h>
#include <support/testhtmlnode.h>

#include <functional>
#include <random>

class FlexPassesTest : public FlexTest
{
protected:
    // What a pass leaves for the HTML layout to measure again: the marks and
    // the cached values of the CSS width and height.
    static std::vector<int> marksOf(const UIWidgetPtr& widget)
    {
        const CssLength& width = widget->getCssWidth();
        const CssLength& height = widget->getCssHeight();
        return {width.needsComputing, width.computed, height.needsComputing, height.computed};
    }

    // Stands for the HTML layout measuring every size between two passes:
    // the content-sized and percent sizes are declared again, which clears
    // what the last pass marked.
    static void declareSizesAgain(const std::vector<UIWidgetPtr>& tree)
    {
        for (const UIWidgetPtr& widget : tree) {
            for (const bool width : {true, false}) {
                const CssLength& length = width ? widget->getCssWidth() : widget->getCssHeight();
                std::string text;
                if (length.unit == CssLength::Auto)
                    text = "auto";
                else if (length.unit == CssLength::FitContent)
                    text = "fit-content";
                else if (length.unit == CssLength::Percent)
                    text = std::to_string(length.value) + "%";
                else
                    continue;
                if (width)
                    widget->setWidth(text);
                else
                    widget->setHeight(text);
            }
        }
    }

    // How often the pass run by the call skipped a container at the nesting limit.
    static size_t nestingWarnings(const std::function<void()>& layout)
    {
        const LogCapture log;
        layout();
        size_t warnings = 0;
        for (const std::string& line : log.lines())
            warnings += line.find("maximum nesting depth") != std::string::npos ? 1 : 0;
        return warnings;
    }

    // Every widget of the tree, the root first, breadth first.
    static std::vector<UIWidgetPtr> treeOf(const UIWidgetPtr& root)
    {
        std::vector<UIWidgetPtr> tree{root};
        for (size_t i = 0; i < tree.size(); ++i) {
            for (const UIWidgetPtr& child : tree[i]->getChildren())
                tree.push_back(child);
        }
        return tree;
    }
};

namespace {

// Makes random flex layouts: the same seed makes the same tree. Some
// containers give their items orders or auto margins, and a few hold a
// column item whose width comes from content: those go to the general pass,
// with the fused one still serving the containers inside them. Some roots
// hold a chain of nested containers deeper than the nesting limit.
class LayoutMaker
{
public:
    using Make = std::function<UIWidgetPtr(const std::string& id, const UIWidgetPtr& parent)>;

    LayoutMaker(uint32_t seed, Make make) : m_random(seed), m_make(std::move(make)) {}

    UIWidgetPtr container(const std::string& id, const UIWidgetPtr& parent, int depth)
    {
        const UIWidgetPtr widget = m_make(id, parent);
        configure(widget, parent);
        const bool orders = chance(6);
        const bool autoMargins = chance(6);
        const int count = depth == 0 ? pick(0, 12) : pick(0, 5);
        for (int i = 0; i < count; ++i) {
            const UIWidgetPtr child = item(id + "." + std::to_string(i), widget, depth);
            if (orders && chance(2))
                child->setFlexOrder(pick(-2, 2));
            if (autoMargins && chance(2))
                autoMargin(child);
        }
        if (depth == 0 && chance(8))
            chain(id + ".deep", widget, pick(kMaxFlexDepth - 4, kMaxFlexDepth + 2));
        return widget;
    }

private:
    // Containers nested that many levels, each beside an item or two.
    void chain(const std::string& id, const UIWidgetPtr& parent, int levels)
    {
        UIWidgetPtr at = parent;
        for (int level = 0; level < levels; ++level) {
            const std::string name = id + std::to_string(level);
            const UIWidgetPtr inner = m_make(name, at);
            configure(inner, at);
            for (int i = pick(0, 2); i > 0; --i)
                item(name + "." + std::to_string(i), inner, kLeafDepth);
            at = inner;
        }
    }

    void autoMargin(const UIWidgetPtr& widget)
    {
        switch (pick(0, 3)) {
        case 0:
            widget->setMarginLeftAuto();
            break;
        case 1:
            widget->setMarginRightAuto();
            break;
        case 2:
            widget->setMarginTopAuto();
            break;
        default:
            widget->setMarginBottomAuto();
            break;
        }
    }

    void configure(const UIWidgetPtr& widget, const UIWidgetPtr& parent)
    {
        widget->setDisplay(chance(5) ? DisplayInlineFlex : DisplayFlex);
        const auto direction = static_cast<uint8_t>(pick(0, 3));
        widget->setFlexDirection(direction);
        widget->setFlexWrap(static_cast<uint8_t>(chance(2) ? pick(1, 2) : 0));
        widget->setJustifyContent(static_cast<uint8_t>(pick(0, 5)));
        widget->setAlignItems(static_cast<uint8_t>(pick(0, 4)));
        widget->setAlignContent(static_cast<uint8_t>(pick(0, 6)));
        widget->setGap(pick(0, 8), pick(0, 8));
        if (chance(3))
            widget->setPadding(pick(0, 6), pick(0, 6), pick(0, 6), pick(0, 6));
        if (chance(4))
            widget->setMarginLeft(pick(-4, 8));
        widget->setWidth(containerLength(40, 320));
        widget->setHeight(containerLength(30, 240));
        if (chance(5))
            widget->setMinWidth(pick(0, 200));
        if (chance(5))
            widget->setMaxWidth(pick(60, 400));
        if (chance(5))
            widget->setMinHeight(pick(0, 150));
        if (chance(5))
            widget->setMaxHeight(pick(40, 300));
        nodeSizes(widget);
        if (!parent)
            widget->setRect(Rect(pick(-20, 40), pick(-20, 40), pick(0, 300), pick(0, 200)));
    }

    UIWidgetPtr item(const std::string& id, const UIWidgetPtr& parent, int depth)
    {
        if (depth < kLeafDepth && chance(6))
            return container(id, parent, depth + 1);
        const UIWidgetPtr widget = m_make(id, parent);
        if (chance(20))
            widget->setDisplay(DisplayNone);
        else if (chance(20))
            widget->setPositionType(1);
        widget->setWidth(itemLength());
        widget->setHeight(itemLength());
        widget->setFlexGrow(static_cast<float>(pick(0, 6)) / 2);
        widget->setFlexShrink(static_cast<float>(pick(0, 6)) / 2);
        switch (pick(0, 5)) {
        case 0:
            widget->setFlexBasis(FlexBasis::Pixels, static_cast<float>(pick(0, 150)));
            break;
        case 1:
            widget->setFlexBasis(FlexBasis::Percent, static_cast<float>(pick(5, 60)));
            break;
        case 2:
            widget->setFlexBasis(FlexBasis::Content, 0);
            break;
        default:
            break;
        }
        if (chance(2)) {
            widget->setMarginTop(pick(0, 6));
            widget->setMarginRight(pick(0, 6));
            widget->setMarginBottom(pick(0, 6));
            widget->setMarginLeft(pick(0, 6));
        }
        if (chance(3)) {
            widget->setBorderWidthTop(pick(0, 3));
            widget->setBorderWidthRight(pick(0, 3));
            widget->setBorderWidthBottom(pick(0, 3));
            widget->setBorderWidthLeft(pick(0, 3));
        }
        if (chance(4))
            widget->setMinWidth(pick(0, 60));
        if (chance(4))
            widget->setMaxWidth(pick(20, 120));
        if (chance(4))
            widget->setMinHeight(pick(0, 60));
        if (chance(4))
            widget->setMaxHeight(pick(20, 120));
        widget->setAlignSelf(static_cast<uint8_t>(chance(2) ? pick(1, 5) : 0));
        nodeSizes(widget);
        // What an item sized from content measures is its current rect.
        widget->setRect(Rect(0, 0, pick(0, 90), pick(0, 90)));
        return widget;
    }

    std::string containerLength(int low, int high)
    {
        switch (pick(0, 3)) {
        case 0:
            return "auto";
        case 1:
            return "fit-content";
        default:
            return std::to_string(pick(low, high)) + "px";
        }
    }

    std::string itemLength()
    {
        switch (pick(0, 5)) {
        case 0:
            return "auto";
        case 1:
            return "fit-content";
        case 2:
            return std::to_string(pick(5, 80)) + "%";
        default:
            return std::to_string(pick(0, 100)) + "px";
        }
    }

    // The node's own CSS sizes, apart from the widget's.
    void nodeSizes(const UIWidgetPtr& widget)
    {
        auto& styles = std::static_pointer_cast<TestHtmlNode>(widget->getHtmlNode())->styles;
        for (const char* name : {"width", "height"}) {
            if (chance(3))
                styles[name] = chance(2) ? "auto" : std::to_string(pick(10, 90)) + "px";
        }
    }

    // Items at this depth are no containers.
    static constexpr int kLeafDepth = 2;

    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(m_random); }
    bool chance(int oneIn) { return pick(1, oneIn) == 1; }

    std::mt19937 m_random;
    Make m_make;
};

} // namespace

TEST_F(FlexPassesTest, theFusedPassGivesTheGeneralPassesRectanglesOverGeneratedLayouts)
{
    const auto make = [this](const std::string& id, const UIWidgetPtr& parent) { return makeHtml(id, parent); };
    int fused = 0;
    constexpr uint32_t kLayouts = 400;
    for (uint32_t seed = 1; seed <= kLayouts; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const UIWidgetPtr general = LayoutMaker(seed, make).container("general", nullptr, 0);
        const UIWidgetPtr common = LayoutMaker(seed, make).container("fused", nullptr, 0);
        const std::vector<UIWidgetPtr> generalTree = treeOf(general);
        const std::vector<UIWidgetPtr> commonTree = treeOf(common);
        ASSERT_EQ(generalTree.size(), commonTree.size());
        // The first pass changes most widths; the second finds them in
        // place; the third follows a move of the content.
        for (int pass = 0; pass < 3; ++pass) {
            SCOPED_TRACE("pass " + std::to_string(pass));
            declareSizesAgain(generalTree);
            declareSizesAgain(commonTree);
            if (pass == 2) {
                general->setPaddingLeft(general->getPaddingLeft() + 3);
                common->setPaddingLeft(common->getPaddingLeft() + 3);
            }
            forceGeneralFlexPass(true);
            const size_t generalWarnings = nestingWarnings([&] { general->layoutFlex(); });
            forceGeneralFlexPass(false);
            const size_t fusedWarnings = nestingWarnings([&] { common->layoutFlex(); });
            fused += lastFlexPass() == FlexPassKind::Fused ? 1 : 0;
            ASSERT_EQ(fusedWarnings, generalWarnings);
            for (size_t i = 0; i < generalTree.size(); ++i) {
                ASSERT_EQ(commonTree[i]->getRect(), generalTree[i]->getRect()) << commonTree[i]->getId();
                ASSERT_EQ(marksOf(commonTree[i]), marksOf(generalTree[i])) << commonTree[i]->getId();
            }
        }
        widgets.destroyAll();
    }
    // Most layouts must take the fused pass for the comparison to hold it to anything.
    EXPECT_GT(fused, static_cast<int>(kLayouts) * 3 / 2);
}

// Wrapping containers of runs of alike items, where a line may take its
// sizes and pixels from the line before it: a run breaks at an item unlike
// the one before, and lines of the same count may straddle two runs.
TEST_F(FlexPassesTest, linesOfAlikeItemsGetTheGeneralPassesRectangles)
{
    std::mt19937 random(7);
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto build = [&](const std::string& id, uint32_t seed) {
        random.seed(seed);
        const UIWidgetPtr container = makeHtml(id, nullptr);
        container->setDisplay(pick(0, 3) == 0 ? DisplayInlineFlex : DisplayFlex);
        container->setFlexDirection(static_cast<uint8_t>(pick(0, 3)));
        container->setFlexWrap(static_cast<uint8_t>(pick(1, 2)));
        container->setJustifyContent(static_cast<uint8_t>(pick(0, 5)));
        container->setAlignContent(static_cast<uint8_t>(pick(0, 6)));
        container->setGap(pick(0, 4), pick(0, 4));
        container->setWidth(pick(0, 4) == 0 ? "auto" : std::to_string(pick(60, 260)) + "px");
        container->setHeight(pick(0, 1) == 0 ? "auto" : std::to_string(pick(60, 260)) + "px");
        for (int run = pick(1, 4); run > 0; --run) {
            const std::string width = std::to_string(pick(8, 50)) + "px";
            const std::string height = std::to_string(pick(8, 30)) + "px";
            const float grow = static_cast<float>(pick(0, 3));
            const float shrink = static_cast<float>(pick(0, 2));
            const int maximum = pick(0, 2) == 0 ? pick(10, 60) : -1;
            const int margin = pick(0, 3);
            for (int i = pick(1, 40); i > 0; --i) {
                const UIWidgetPtr item = makeHtml(id + "." + std::to_string(container->getChildCount()), container);
                item->setWidth(width);
                item->setHeight(height);
                item->setFlexGrow(grow);
                item->setFlexShrink(shrink);
                item->setMaxWidth(maximum);
                item->setMarginRight(margin);
                // A border here and there sizes an item apart from its run.
                if (pick(0, 9) == 0)
                    item->setBorderWidth(pick(1, 2));
            }
        }
        return container;
    };
    for (uint32_t seed = 1; seed <= 120; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const UIWidgetPtr general = build("general", seed);
        const UIWidgetPtr common = build("fused", seed);
        forceGeneralFlexPass(true);
        general->layoutFlex();
        forceGeneralFlexPass(false);
        common->layoutFlex();
        ASSERT_EQ(lastFlexPass(), FlexPassKind::Fused);
        const std::vector<UIWidgetPtr> generalTree = treeOf(general);
        const std::vector<UIWidgetPtr> commonTree = treeOf(common);
        for (size_t i = 0; i < generalTree.size(); ++i)
            ASSERT_EQ(commonTree[i]->getRect(), generalTree[i]->getRect()) << commonTree[i]->getId();
        widgets.destroyAll();
    }
}

TEST_F(FlexPassesTest, theContainersTheFusedPassLeavesToTheGeneralOne)
{
    struct Case
    {
        const char* name;
        uint8_t direction;
        uint8_t wrap;
        std::function<void(const UIWidgetPtr& item)> change;
        FlexPassKind expected;
    };
    const Case cases[] = {
        {"pixel items", 0, 1, [](const UIWidgetPtr&) {}, FlexPassKind::Fused},
        {"percent sizes and bases", 0, 1,
            [](const UIWidgetPtr& item) {
                item->setWidth("30%");
                item->setFlexBasis(FlexBasis::Percent, 20);
            },
            FlexPassKind::Fused},
        {"an auto margin across the main axis", 0, 0, [](const UIWidgetPtr& item) { item->setMarginTopAuto(); }, FlexPassKind::Fused},
        {"an order", 0, 1, [](const UIWidgetPtr& item) { item->setFlexOrder(-1); }, FlexPassKind::General},
        {"an auto margin on a row's main axis", 0, 0, [](const UIWidgetPtr& item) { item->setMarginLeftAuto(); }, FlexPassKind::General},
        {"an auto margin on a column's main axis", 2, 0, [](const UIWidgetPtr& item) { item->setMarginBottomAuto(); },
            FlexPassKind::General},
        {"a stretching column item whose width comes from content", 2, 0, [](const UIWidgetPtr& item) { item->setWidth("fit-content"); },
            FlexPassKind::General},
        {"the same item in a wrapping column", 2, 1, [](const UIWidgetPtr& item) { item->setWidth("fit-content"); },
            FlexPassKind::Fused},
        {"the same item aligned at the start", 2, 0,
            [](const UIWidgetPtr& item) {
                item->setWidth("fit-content");
                item->setAlignSelf(2);
            },
            FlexPassKind::Fused},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIWidgetPtr container = makeHtml("container", nullptr);
        container->setDisplay(DisplayFlex);
        container->setFlexDirection(row.direction);
        container->setFlexWrap(row.wrap);
        container->setWidth("200px");
        container->setHeight("120px");
        for (int i = 0; i < 3; ++i) {
            const UIWidgetPtr item = makeHtml("item" + std::to_string(i), container);
            item->setWidth("40px");
            item->setHeight("20px");
        }
        row.change(container->getChildren()[1]);
        container->layoutFlex();
        EXPECT_EQ(lastFlexPass(), row.expected);
        widgets.destroyAll();
    }
}

TEST_F(FlexPassesTest, anHtmlLayoutOrTheTestSwitchSendsEveryContainerToTheGeneralPass)
{
    const UIWidgetPtr container = makeHtml("container", nullptr);
    container->setDisplay(DisplayFlex);
    container->setWidth("200px");
    makeHtml("item", container)->setWidth("40px");
    container->layoutFlex();
    EXPECT_EQ(lastFlexPass(), FlexPassKind::Fused);
    {
        const RecordingHtmlLayout layout;
        container->layoutFlex();
        EXPECT_EQ(lastFlexPass(), FlexPassKind::General) << "its steps may change any widget during the pass";
    }
    forceGeneralFlexPass(true);
    container->layoutFlex();
    EXPECT_EQ(lastFlexPass(), FlexPassKind::General);
}

// A stretched flex item of no height is laid out again even when its width
// stays: at the nesting limit that shows as the warning, in both passes.
TEST_F(FlexPassesTest, aStretchedFlexItemOfNoHeightIsLaidOutAgainInBothPasses)
{
    for (const bool general : {true, false}) {
        SCOPED_TRACE(general ? "general" : "fused");
        forceGeneralFlexPass(general);
        UIWidgetPtr parent = makeHtml("level1", nullptr);
        parent->setDisplay(DisplayFlex);
        parent->setWidth("300px");
        parent->setHeight("50px");
        for (int level = 2; level <= 32; ++level) {
            const UIWidgetPtr inner = makeHtml("level" + std::to_string(level), parent);
            inner->setDisplay(DisplayFlex);
            inner->setFlexGrow(1);
            inner->setHeight("auto");
            parent = inner;
        }
        const UIWidgetPtr leaf = makeHtml("leaf", parent);
        leaf->setDisplay(DisplayFlex);
        leaf->setWidth("20px");
        // Its height comes from its content, of which it has none.
        leaf->setHeight("fit-content");
        leaf->setAlignSelf(2);
        UIWidgetPtr outer = parent;
        while (outer->getParent())
            outer = outer->getParent();
        outer->layoutFlex();
        // Every level moves, and is laid out again down to the innermost.
        outer->setPaddingLeft(1);
        const LogCapture log;
        outer->layoutFlex();
        EXPECT_EQ(leaf->getWidth(), 20);
        EXPECT_TRUE(log.saw("maximum nesting depth"));
        widgets.destroyAll();
    }
}
