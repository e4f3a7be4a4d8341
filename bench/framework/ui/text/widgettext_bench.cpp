// Widget texts, 500 of them: rendered unchanged beside their glyph buffers
// added to the pool directly, and set anew beside the font's wrapping and
// layout of the same texts alone.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/textwrapoptions.h>
#include <framework/ui/uimanager.h>
#include <framework/ui/widget/uiwidget.h>

#include <support/syntheticfont.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr int kTextWidgets = 500;
constexpr int kTextColumns = 10;
constexpr int kTextWidth = 120;
constexpr int kTextHeight = 24;

// Cells fill row by row: widget 123 is in column 3 of row 12, at x 360 and y 288.
Rect textCell(int i)
{
    return Rect((i % kTextColumns) * kTextWidth, (i / kTextColumns) * kTextHeight, kTextWidth, kTextHeight);
}

// The parity of the round picks the words, so two rounds in a row give a widget different texts,
// while rounds 0 and 2 give the same one.
std::string widgetText(int i, int round)
{
    return (round % 2 == 0 ? "Steady label " : "Other words ") + std::to_string(i) + " of the panel";
}

// The root with 500 wrapping text widgets in a synthetic font.
class TextScene
{
public:
    // The globals are started in the order they are needed: the pool and the default font come
    // before the root and the widgets. The font member is already made when this body runs.
    TextScene()
    {
        static std::once_flag ready;
        std::call_once(ready, [] { g_dispatcher.init(); });
        g_drawPool.init();
        g_fonts.setDefaultWidgetFont(font);
        g_ui.createRoot();
        const UIWidgetPtr& root = g_ui.getRootWidget();
        // 1,200 by 1,200 pixels, just the size of 10 columns and 50 rows of cells, so no widget
        // lies outside the root.
        root->setRect(Rect(0, 0, kTextColumns * kTextWidth, (kTextWidgets / kTextColumns) * kTextHeight));
        for (int i = 0; i < kTextWidgets; ++i) {
            const UIWidgetPtr widget = UIWidget::create();
            root->addChild(widget);
            widget->setRect(textCell(i));
            widget->setTextWrap(true);
            widget->setText(widgetText(i, 0));
            widgets.push_back(widget);
        }
    }
    // Takes the setup down in reverse. The scene drops its own pointers before the interface ends,
    // the poll runs what that queued while the pool still exists, and the font manager lets go of
    // the font before the member does.
    ~TextScene()
    {
        widgets.clear();
        g_ui.terminate();
        g_dispatcher.poll();
        g_drawPool.terminate();
        g_fonts.setDefaultWidgetFont(nullptr);
    }
    // A copy would run the teardown of the shared globals a second time.
    TextScene(const TextScene&) = delete;
    TextScene& operator=(const TextScene&) = delete;

    std::shared_ptr<BitmapFont> font = makeSyntheticFont();
    std::vector<UIWidgetPtr> widgets;
};

void BM_WidgetTextSteady(benchmark::State& state)
{
    const TextScene scene;
    for (auto _ : state) {
        // Nothing changes between passes, so a repaint is asked for each time to have the widgets
        // recorded again.
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_ui.render(DrawPoolType::ForegroundUI);
    }
}
BENCHMARK(BM_WidgetTextSteady);

void BM_CachedTextBuffersDirect(benchmark::State& state)
{
    // Needs neither the UI manager nor the dispatcher, only a font and the pool, which it starts
    // and ends itself.
    const std::shared_ptr<BitmapFont> font = makeSyntheticFont();
    g_drawPool.init();
    std::vector<CoordsBufferPtr> buffers;
    TextWrapOptions options;
    for (int i = 0; i < kTextWidgets; ++i) {
        // Wrapping, glyph positions and coordinates are all worked out before the timed loop,
        // which then only adds finished buffers to the pool.
        const std::string text = font->wrapText(widgetText(i, 0), kTextWidth, options);
        std::vector<Point> positions;
        Size size;
        // The size filled in here is the box of the whole text, which the next step needs to
        // centre it in its cell.
        font->calculateGlyphsPositions(text, Fw::AlignCenter, positions, &size);
        buffers.push_back(CoordsBuffer::create());
        font->fillTextCoords(*buffers.back(), text, size, Fw::AlignCenter, textCell(i), positions);
    }
    for (auto _ : state) {
        g_drawPool.repaint(DrawPoolType::ForegroundUI);
        g_drawPool.preDraw(DrawPoolType::ForegroundUI, [&] {
            for (const CoordsBufferPtr& buffer : buffers)
                g_drawPool.addTexturedCoordsBuffer(font->getTexture(), buffer, Color::white);
        });
    }
    g_drawPool.terminate();
}
BENCHMARK(BM_CachedTextBuffersDirect);

void BM_WidgetTextRelayout(benchmark::State& state)
{
    const TextScene scene;
    // The scene was built with the texts of round 0. The count goes up before the first use, so
    // the first pass sets the words of round 1 and every pass changes every text.
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kTextWidgets; ++i)
            scene.widgets[i]->setText(widgetText(i, round));
    }
}
BENCHMARK(BM_WidgetTextRelayout);

void BM_FontWrapAndLayout(benchmark::State& state)
{
    const std::shared_ptr<BitmapFont> font = makeSyntheticFont();
    TextWrapOptions options;
    options.overflowWrap = OverflowWrap::BreakWord;
    options.hyphens = Hyphens::Manual;
    // One vector per text, kept across the passes, so that later passes can reuse the storage of
    // earlier ones.
    std::vector<std::vector<Point>> positions(kTextWidgets);
    // Both sets of words are made up front, so building the strings is not timed here, whereas the
    // widget benchmark above builds them inside its loop.
    std::vector<std::string> texts[2];
    for (int i = 0; i < kTextWidgets; ++i) {
        texts[0].push_back(widgetText(i, 0));
        texts[1].push_back(widgetText(i, 1));
    }
    int round = 0;
    for (auto _ : state) {
        ++round;
        for (int i = 0; i < kTextWidgets; ++i) {
            TextColors colors;
            // Starts with set 1, in step with the rounds of the widget benchmark. Wrapping comes
            // first because the positions are those of the wrapped text.
            const std::string text = font->wrapText(texts[round % 2][i], kTextWidth, options, &colors);
            Size size;
            font->calculateGlyphsPositions(text, Fw::AlignCenter, positions[i], &size);
            benchmark::DoNotOptimize(size);
        }
    }
}
BENCHMARK(BM_FontWrapAndLayout);

} // namespace
