// The line-graph widget: its graphs and their samples, the warnings for a
// graph that does not exist, the points on each graph's scale, the rotated
// labels, and the hover boxes beside the line, pushed apart and following
// new samples; the lines drawn by GL from their own copies.

#include "uitest.h"

#include <client/ui/declarations.h>
#include <client/ui/uigraph.h>
#include <framework/core/inputevent.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/textureatlasmanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/ui/uimanager.h>

#include <support/fakewindow.h>
#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/syntheticfont.h>

#include <fmt/format.h>

#include <functional>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <vector>

extern PlatformWindow& g_window;

namespace {

using namespace uitest;

constexpr Color kLightGray(192, 192, 192, 255);
constexpr Color kLine(200, 10, 10);
constexpr Color kFirstBox(1, 2, 3, 100);
constexpr Color kSecondBox(4, 5, 6, 100);

// Content (0, 0) to (200, 100): 201 columns, 101 rows.
constexpr Rect kGraphRect(0, 0, 201, 101);

std::vector<int32_t> valuesOf(const UIGraph& graph, size_t index)
{
    const std::deque<int32_t>& values = graph.getGraphs()[index].values;
    return {values.begin(), values.end()};
}

class UIGraphTest : public UiTest
{
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        g_fonts.setDefaultWidgetFont(m_font);
        g_ui.setWindow(m_window);
        g_ui.createRoot();
        g_ui.getRootWidget()->setRect(Rect(0, 0, 400, 300));
    }
    void TearDown() override
    {
        g_ui.terminate();
        g_ui.setWindow(g_window);
        g_fonts.setDefaultWidgetFont(nullptr);
        UiTest::TearDown();
    }

    // A graph under the root, its geometry settled, with one graph of these
    // samples (none when empty).
    UIGraphPtr makeGraph(const std::vector<int32_t>& values, const Rect& rect = kGraphRect)
    {
        const UIGraphPtr graph = make<UIGraph>(rect);
        g_ui.getRootWidget()->addChild(graph);
        g_dispatcher.poll();
        if (!values.empty()) {
            graph->createGraph();
            for (const int32_t value : values)
                graph->addValue(1, value, false);
        }
        return graph;
    }

    // The pointer moved there, as the window reports it to the interface.
    void moveMouse(const Point& to)
    {
        InputEvent event;
        event.reset(Fw::MouseMoveInputEvent);
        event.mouseMoved = to - m_window.getMousePosition();
        m_window.handleMouseMove(to);
        event.mousePos = to;
        g_ui.inputEvent(event);
    }

    Size textSize(std::string_view text) const { return m_font->getTextSize(text); }

    FakeWindow m_window;
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont();
};

TEST_F(UIGraphTest, GraphsCountFromOneAndAnIndexOutsideThemWarnsAndChangesNothing)
{
    const UIGraphPtr graph = makeGraph({});
    graph->setId("cpu");
    EXPECT_EQ(graph->createGraph(), 1u);
    EXPECT_EQ(graph->createGraph(), 2u);
    graph->setLineWidth(2, 3);
    EXPECT_EQ(graph->getGraphs()[0].lineWidth, 1);
    EXPECT_EQ(graph->getGraphs()[1].lineWidth, 3);

    const std::string addValueAdvice = " Use:\n"
                                       "    if graph:getGraphsCount() == 0 then\n"
                                       "        graph:createGraph()\n"
                                       "        graph:setLineWidth(1, 1)\n"
                                       "        graph:setLineColor(1, \"#FF0000\")\n"
                                       "    end\n"
                                       "    graph:addValue(1,value)";
    const struct Case
    {
        const char* operation;
        std::function<void(uint64_t)> call;
        std::string advice;
    } cases[] = {
        {"setLineWidth", [&](uint64_t index) { graph->setLineWidth(index, 5); }, ""},
        {"setLineColor", [&](uint64_t index) { graph->setLineColor(index, kLine); }, ""},
        {"setInfoText", [&](uint64_t index) { graph->setInfoText(index, "CPU:"); }, ""},
        {"setInfoLineColor", [&](uint64_t index) { graph->setInfoLineColor(index, kLine); }, ""},
        {"setTextBackground", [&](uint64_t index) { graph->setTextBackground(index, kLine); }, ""},
        {"setGraphVisible", [&](uint64_t index) { graph->setGraphVisible(index, false); }, ""},
        {"addValue", [&](uint64_t index) { graph->addValue(index, 5, false); }, addValueAdvice},
    };
    for (const Case& row : cases) {
        for (const uint64_t index : {0u, 3u}) {
            SCOPED_TRACE(fmt::format("{} {}", row.operation, index));
            const LogCapture log;
            row.call(index);
            ASSERT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_TRUE(log.saw(fmt::format("[UIGraph::{} (cpu)] Graph of index {} out of bounds.{}", row.operation, index, row.advice)))
                << log.text();
        }
    }
    for (const UIGraph::Graph& each : graph->getGraphs()) {
        EXPECT_TRUE(each.values.empty());
        EXPECT_TRUE(each.visible);
        EXPECT_EQ(each.infoText, "Value: ");
        EXPECT_EQ(each.lineColor, Color::white);
    }
}

TEST_F(UIGraphTest, EachGraphKeepsItsNewestSamplesUpToTheCapacity)
{
    const struct Case
    {
        const char* name;
        std::optional<int> capacity;
        int added;
        int firstKept;
    } cases[] = {
        {"capacity 3", 3, 4, 2},
        {"the default of 100", std::nullopt, 150, 51},
        // An unsigned count: no limit, where a signed one would drop all.
        {"capacity -1", -1, 150, 1},
        {"capacity 0", 0, 3, 4},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIGraphPtr graph = makeGraph({});
        graph->createGraph();
        if (row.capacity)
            graph->setCapacity(*row.capacity);
        for (int value = 1; value <= row.added; ++value)
            graph->addValue(1, value, false);
        std::vector<int32_t> kept(static_cast<size_t>(row.added - row.firstKept + 1));
        std::iota(kept.begin(), kept.end(), row.firstKept);
        EXPECT_EQ(valuesOf(*graph, 0), kept);
    }
}

TEST_F(UIGraphTest, AfterASmallSampleTenSmallOnesInARowAreDroppedAndTheEleventhKept)
{
    const UIGraphPtr graph = makeGraph({});
    graph->createGraph();
    graph->createGraph();
    const auto addSmall = [&](uint64_t index, int times) {
        for (int i = 0; i < times; ++i)
            graph->addValue(index, 1, true);
    };

    graph->addValue(1, 0, true);
    addSmall(1, 10);
    EXPECT_EQ(valuesOf(*graph, 0), std::vector<int32_t>({0}));
    graph->addValue(1, 2, true);
    EXPECT_EQ(valuesOf(*graph, 0), std::vector<int32_t>({0, 2}));

    // One run for the widget, across its graphs: a 3 kept in the other
    // graph ends it.
    graph->addValue(2, 0, true);
    addSmall(1, 5);
    graph->addValue(2, 3, true);
    addSmall(1, 10);
    EXPECT_EQ(valuesOf(*graph, 0), std::vector<int32_t>({0, 2}));
    addSmall(1, 1);
    EXPECT_EQ(valuesOf(*graph, 0), std::vector<int32_t>({0, 2, 1}));

    graph->addValue(2, 0, true);
    addSmall(1, 5);
    addSmall(2, 5);
    EXPECT_EQ(valuesOf(*graph, 1), std::vector<int32_t>({0, 3, 0}));
    addSmall(2, 1);
    EXPECT_EQ(valuesOf(*graph, 1), std::vector<int32_t>({0, 3, 0, 1}));

    // Without the option small samples are kept.
    graph->addValue(2, 1, false);
    EXPECT_EQ(valuesOf(*graph, 1), std::vector<int32_t>({0, 3, 0, 1, 1}));
}

TEST_F(UIGraphTest, PointsSpanTheContentOnEachGraphsOwnScale)
{
    // Content (15, 25) to (54, 44): 40 columns, 20 rows.
    const Rect rect(10, 20, 50, 30);
    const struct Case
    {
        const char* name;
        std::vector<int32_t> values;
        std::vector<Point> points;
    } cases[] = {
        {"rising", {0, 10}, {{15, 44}, {55, 25}}},
        {"all equal, on the bottom row", {7, 7, 7}, {{15, 44}, {35, 44}, {55, 44}}},
        {"one sample, at the left edge", {5}, {{15, 44}}},
        {"a scale of their own", {-1000, 1000, 0}, {{15, 44}, {35, 25}, {55, 34}}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIGraphPtr graph = makeGraph(row.values, rect);
        graph->setPadding(5);
        drawnBy(graph);
        EXPECT_EQ(graph->getGraphs()[0].points, row.points);
    }

    // Without a size there is nothing to lay out: it waits for one.
    const UIGraphPtr graph = makeGraph({1, 2}, Rect(0, 0, 0, 0));
    drawnBy(graph);
    EXPECT_TRUE(graph->getGraphs()[0].points.empty());
    graph->setRect(Rect(0, 0, 11, 11));
    g_dispatcher.poll();
    drawnBy(graph);
    EXPECT_EQ(graph->getGraphs()[0].points, std::vector<Point>({{0, 10}, {11, 0}}));
}

// The glyphs of each label, by the row of its anchor: each is drawn
// centred on its anchor (5 rows above it for this font) and turned a
// quarter anticlockwise around it.
std::map<int, int> labelGlyphsByAnchorRow(const PoolFrame& frame, int anchorX)
{
    std::map<int, int> glyphs;
    for (const PoolFrameRect& quad : frame.quads) {
        if (quad.color != kLightGray || quad.transform == Matrix3::kIdentity)
            continue;
        const Matrix3& m = quad.transform;
        const PointF anchor(static_cast<float>(anchorX), static_cast<float>(quad.rect.top() + 5));
        const auto mapped = [&](const PointF& p) { return PointF(m[0] * p.x + m[3] * p.y + m[6], m[1] * p.x + m[4] * p.y + m[7]); };
        EXPECT_NEAR(mapped(anchor).x, anchor.x, 0.01f);
        EXPECT_NEAR(mapped(anchor).y, anchor.y, 0.01f);
        // What lay right of the anchor now lies above it.
        EXPECT_NEAR(mapped(anchor + PointF(10, 0)).x, anchor.x, 0.01f);
        EXPECT_NEAR(mapped(anchor + PointF(10, 0)).y, anchor.y - 10, 0.01f);
        ++glyphs[quad.rect.top() + 5];
    }
    return glyphs;
}

TEST_F(UIGraphTest, TheLabelsShowTheLastGraphsRangeAndTheFirstGraphsAverageTurnedUpright)
{
    // Content (20, 10) to (120, 110): the labels' anchors at x 10.
    const Rect rect(20, 10, 101, 101);
    const UIGraphPtr graph = makeGraph({}, rect);
    graph->setTitle("cpu");
    EXPECT_TRUE(rectsOfColor(drawnBy(graph).quads, kLightGray).empty()) << "neither title nor labels without a graph";

    graph->createGraph();
    for (const int32_t value : {0, 500, 1000, 1500})
        graph->addValue(1, value, false);
    graph->setBorderWidth(1);
    graph->setBorderColor(kLine);
    PoolFrame frame = drawnBy(graph);
    // "1.5K" at the top, "750" in the middle, "0" at the bottom.
    EXPECT_EQ(labelGlyphsByAnchorRow(frame, 10), (std::map<int, int>{{10, 4}, {60, 3}, {110, 1}}));
    // Each glyph behind its eight shadows, the diagonal ones darker.
    EXPECT_EQ(rectsOfColor(frame.quads, Color(0, 0, 0, 200)).size(), 4u * 8u);
    EXPECT_EQ(rectsOfColor(frame.quads, Color(0, 0, 0, 150)).size(), 4u * 8u);
    // The title, and the border after the labels, are upright.
    size_t upright = 0;
    for (const PoolFrameRect& quad : frame.quads) {
        if (quad.transform == Matrix3::kIdentity && quad.color == kLightGray)
            ++upright;
        if (quad.color == kLine) {
            EXPECT_EQ(quad.transform, Matrix3::kIdentity);
        }
    }
    EXPECT_EQ(upright, 3u) << "cpu";

    // The range from the last graph with samples; the average from the first.
    graph->createGraph();
    graph->addValue(2, -2000, false);
    graph->addValue(2, 10, false);
    graph->createGraph();
    frame = drawnBy(graph);
    EXPECT_EQ(labelGlyphsByAnchorRow(frame, 10), (std::map<int, int>{{10, 2}, {60, 3}, {110, 3}}));
}

// Where a box of this text lies for a sample at (x, y): right of the line
// (true) or left of it.
Rect expectedBox(float x, float y, const Size& text, bool right)
{
    Rect box(0, static_cast<int>(y - static_cast<float>(text.height + 8) * 0.5f), text.width + 24, text.height + 8);
    if (right)
        box.moveLeft(static_cast<int>(x + 10));
    else
        box.moveRight(static_cast<int>(x - 10));
    return box;
}

TEST_F(UIGraphTest, TheBoxShowsTheSampleUnderThePointerBesideTheLineTowardsTheMiddle)
{
    // Samples at x 0, 100.5 and 201; the content's middle at 100.
    const UIGraphPtr graph = makeGraph({0, 100, 50});
    graph->setLineColor(1, kLine);
    graph->setTextBackground(1, kFirstBox);
    const struct Case
    {
        const char* name;
        int mouseX;
        int index;
        const char* text;
        PointF sample;
        bool right;
    } cases[] = {
        // Left alone, though it reaches below the content.
        {"left half", 10, 0, "Value:  0", {0, 100}, true},
        {"right half", 190, 2, "Value:  50", {201, 50}, false},
        {"the nearer sample, just right of the middle", 60, 1, "Value:  100", {100.5f, 0}, false},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        moveMouse(Point(row.mouseX, 50));
        ASSERT_TRUE(graph->isHovered());
        const PoolFrame frame = drawnBy(graph);
        const UIGraph::Graph& shown = graph->getGraphs()[0];
        EXPECT_EQ(shown.hoverIndex, row.index);
        EXPECT_EQ(shown.infoString, row.text);
        const Size text = textSize(row.text);
        const Rect box = expectedBox(row.sample.x, row.sample.y, text, row.right);
        EXPECT_EQ(rectsOfColor(frame.quads, kFirstBox), std::vector<Rect>({box}));
        const Point marker(static_cast<int>(row.sample.x - 3), static_cast<int>(row.sample.y - 3));
        const Rect swatch(
            static_cast<int>(static_cast<float>(box.left()) + static_cast<float>(text.height - 2) * 0.5f), box.top() + 4, 10, 10);
        EXPECT_EQ(rectsOfColor(frame.quads, kLine), std::vector<Rect>({Rect(marker, Size(5, 5)), swatch}));
        EXPECT_EQ(rectsOfColor(frame.quads, Color::white), std::vector<Rect>({Rect(marker - Point(1, 1), Size(7, 7))}));
        // The text ends 4 pixels inside the box's right side.
        const std::vector<Rect> glyphs = rectsOfColor(frame.quads, kLightGray);
        ASSERT_FALSE(glyphs.empty());
        EXPECT_EQ(glyphs.front().topLeft(), Point(box.right() - text.width - 3, box.top() + 4));
    }

    moveMouse(Point(300, 50));
    EXPECT_TRUE(rectsOfColor(drawnBy(graph).quads, kFirstBox).empty()) << "not hovered";
}

TEST_F(UIGraphTest, BoxesThatWouldOverlapAreStackedOnePixelApartInsideTheContent)
{
    const struct Case
    {
        const char* name;
        std::vector<int32_t> values;
        // Of both boxes, which start where the one box would.
        int firstTop;
        int secondTop;
    } cases[] = {
        // From 91 to 108: the first moves up into the content, the second above it.
        {"at the bottom", {0, 100}, 83, 64},
        // From -9 to 8: the first moves down into it, the second below it.
        {"at the top", {100, 0}, 0, 19},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const UIGraphPtr graph = makeGraph(row.values);
        graph->createGraph();
        for (const int32_t value : row.values)
            graph->addValue(2, value, false);
        graph->setTextBackground(1, kFirstBox);
        graph->setTextBackground(2, kSecondBox);
        graph->setLineColor(2, kLine);
        moveMouse(Point(10, 50));
        const PoolFrame frame = drawnBy(graph);
        const Size text = textSize(graph->getGraphs()[0].infoString);
        const Rect box(10, 0, text.width + 24, text.height + 8);
        EXPECT_EQ(rectsOfColor(frame.quads, kFirstBox), std::vector<Rect>({box.translated(0, row.firstTop)}));
        EXPECT_EQ(rectsOfColor(frame.quads, kSecondBox), std::vector<Rect>({box.translated(0, row.secondTop)}));
        // The second graph's swatch and text moved with its box.
        EXPECT_EQ(rectsOfColor(frame.quads, kLine).back().top(), row.secondTop + 4);
        EXPECT_EQ(graph->getGraphs()[1].info.textRect.top(), row.secondTop + 4);
        graph->destroy();
    }
}

TEST_F(UIGraphTest, ANewSampleAtTheHoveredIndexMovesTheBox)
{
    const UIGraphPtr graph = makeGraph({});
    graph->createGraph();
    graph->setCapacity(2);
    graph->addValue(1, 0, false);
    graph->addValue(1, 100, false);
    graph->setTextBackground(1, kFirstBox);
    moveMouse(Point(190, 50));
    const Size before = textSize("Value:  100");
    EXPECT_EQ(rectsOfColor(drawnBy(graph).quads, kFirstBox), std::vector<Rect>({expectedBox(201, 0, before, false)}));

    // Still the second sample, now 50: the bottom of the scale of 100 and 50.
    graph->addValue(1, 50, false);
    const PoolFrame frame = drawnBy(graph);
    EXPECT_EQ(graph->getGraphs()[0].infoString, "Value:  50");
    EXPECT_EQ(rectsOfColor(frame.quads, kFirstBox), std::vector<Rect>({expectedBox(201, 100, textSize("Value:  50"), false)}));
}

TEST_F(UIGraphTest, ScriptsMakeGraphsAndAddSamplesByIndex)
{
    EXPECT_EQ(text("UIGraph.create():getGraphsCount()"), "0");
    const UIGraphPtr graph = makeGraph({});
    g_lua.pushObject(graph);
    g_lua.setGlobal("graph");
    EXPECT_EQ(text("graph:createGraph()"), "1");
    // -1 reaches the capacity with its sign: no limit.
    run("graph:setCapacity(-1) for i = 1, 150 do graph:addValue(1, i, false) end graph:setLineColor(1, '#FF0000')");
    EXPECT_EQ(graph->getGraphs()[0].values.size(), 150u);
    EXPECT_EQ(graph->getGraphs()[0].lineColor, Color(255, 0, 0));
    EXPECT_EQ(text("graph:getGraphsCount()"), "1");
    run("graph = nil");
}

// The lines as GL draws them at replay, from the copies the frame holds.
class UIGraphGlTest : public UIGraphTest
{
protected:
    void SetUp() override
    {
        UIGraphTest::SetUp();
        // No text: nothing of the font's may reach GL.
        g_fonts.setDefaultWidgetFont(nullptr);
        m_graphics = std::make_unique<ScopedGlGraphics>(Size(64, 64));
        ASSERT_TRUE(m_graphics->context().isValid()) << m_graphics->context().error();
        g_graphics.setViewportSize(Size(64, 64));
        g_drawPool.terminate();
        g_drawPool.init();
        g_drawPool.get(DrawPoolType::ForegroundUI)->resizeFrameBuffer(Size(64, 64));
        m_graphics->context().clear(Color::black);
    }
    void TearDown() override
    {
        g_drawPool.terminate();
        g_atlas.terminate();
        m_graphics.reset();
        UIGraphTest::TearDown();
    }

    Color pixelAt(int x, int y) const { return m_graphics->context().pixelAt(x, y); }

    std::unique_ptr<ScopedGlGraphics> m_graphics;
};

TEST_F(UIGraphGlTest, TheLinesAreDrawnFromTheFramesOwnCopyOfThePoints)
{
    const Color green(0, 255, 0);
    const Color blue(0, 0, 255);
    // Points (0, 31), (16, 0), (32, 0); the hovered first one's line at x 0.
    const UIGraphPtr graph = makeGraph({0, 10, 10}, Rect(0, 0, 32, 32));
    graph->setLineColor(1, green);
    graph->setInfoLineColor(1, blue);
    graph->setShowLabels(false);
    moveMouse(Point(1, 10));
    const Rect screen(0, 0, 64, 64);
    g_drawPool.preDraw(
        DrawPoolType::ForegroundUI, [&] { graph->drawSelf(DrawPoolType::ForegroundUI); }, nullptr, screen, screen, Color::transparent);
    graph->clear();
    g_drawPool.draw();

    EXPECT_EQ(pixelAt(20, 0), green);
    EXPECT_EQ(pixelAt(30, 0), green);
    EXPECT_EQ(pixelAt(32, 0), green) << "the last sample's pixel too";
    EXPECT_EQ(pixelAt(33, 0), Color::black);
    EXPECT_EQ(pixelAt(30, 1), Color::black) << "one pixel wide";
    EXPECT_EQ(pixelAt(0, 5), blue);
    EXPECT_EQ(pixelAt(0, 20), blue);
    EXPECT_EQ(pixelAt(1, 20), Color::black);
}

} // namespace
