// One keystroke in a 10,000-byte multi-line editor, against the font's glyph
// layout of the same text alone: every key re-lays the whole text out, so
// the editor's own passes (the displayed text, its index maps, its lines and
// glyph rectangles) should cost a small multiple of the layout itself.

#include <framework/events/eventdispatcher.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/ui/textedit/uitextedit.h>

#include <support/syntheticfont.h>

#include <benchmark/benchmark.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

constexpr size_t kTextBytes = 10'000;
constexpr size_t kLineBytes = 64;

std::string editBenchText()
{
    std::string text;
    text.reserve(kTextBytes);
    for (size_t i = 0; text.size() < kTextBytes; ++i)
        text += (text.size() + 1) % kLineBytes == 0 ? '\n' : static_cast<char>('a' + i % 26);
    return text;
}

class TypedTextEdit : public UITextEdit
{
public:
    using UITextEdit::onKeyPress;
    using UITextEdit::onKeyText;
};

void BM_TextEditRelayoutAfterKey(benchmark::State& state)
{
    static std::once_flag ready;
    std::call_once(ready, [] {
        g_dispatcher.init();
        // Benchmarks before this one may have started the Lua engine, which
        // then looks the editor's class up when it raises its callbacks.
        if (g_lua.getState())
            g_lua.registerClass<TypedTextEdit, UITextEdit>();
    });
    // A new editor takes the default widget font.
    const BitmapFontPtr fontBefore = g_fonts.getDefaultWidgetFont();
    g_fonts.setDefaultWidgetFont(makeSyntheticFont());
    const auto edit = std::make_shared<TypedTextEdit>();
    g_fonts.setDefaultWidgetFont(fontBefore);
    edit->setMultiline(true);
    edit->setRect(Rect(0, 0, 400, 300));
    edit->setText(editBenchText());
    edit->setCursorPos(static_cast<int>(kTextBytes / 2));
    bool typed = false;
    for (auto _ : state) {
        // A character typed, then taken back, so the text keeps its length.
        if (typed)
            edit->onKeyPress(Fw::KeyBackspace, Fw::KeyboardNoModifier, 0);
        else
            edit->onKeyText("x");
        typed = !typed;
        benchmark::DoNotOptimize(edit->getDisplayedText().data());
    }
    edit->destroy();
    g_dispatcher.poll();
}
BENCHMARK(BM_TextEditRelayoutAfterKey);

void BM_FontGlyphLayout10k(benchmark::State& state)
{
    const auto font = makeSyntheticFont();
    const std::string text = editBenchText();
    std::vector<Point> positions;
    Size textBoxSize;
    for (auto _ : state) {
        font->calculateGlyphsPositions(text, Fw::AlignTopLeft, positions, &textBoxSize);
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_FontGlyphLayout10k);

}
