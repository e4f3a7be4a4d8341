// A 200-character text wrapped to a width, laid out and turned into glyph
// quads afresh each frame, against the same text kept by a CachedText that
// does not change.

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/cachedtext.h>
#include <framework/graphics/text/textwrapoptions.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Makes a synthetic font and a 200-character text, then times wrapping, placing and filling the
// quads on every pass against drawing a CachedText that was wrapped once. The cached run puts a
// discarding target into the global g_textureDrawTarget and restores the previous one at the end.
// Both count the characters before wrapping as items.
const Rect kTextRect(0, 0, 180, 200);

// What a draw pool would take, thrown away.
class DiscardingDrawTarget : public TextureDrawTarget
{
public:
    void addTexturedRect(const Rect&, const TexturePtr&, const Rect&, const Color&) override {}
    void addTexturedCoordsBuffer(const TexturePtr&, const CoordsBufferPtr& coords, const Color&) override
    {
        benchmark::DoNotOptimize(coords->getVertexArray());
    }
    const AtlasRegion* getAtlasRegion(const Texture&) const override { return nullptr; }
    void repaint(Pool) override {}
};

// 16 x 16 cells of 7 x 12 pixels; glyphs of 5 to 7 pixels, as a real font's.
std::shared_ptr<BitmapFont> makeFont()
{
    auto font = std::make_shared<BitmapFont>("bench");
    font->setGlyphHeight(12);
    font->setGlyphSpacing(Size(1, 0));
    font->setTexture(std::make_shared<Texture>(std::make_shared<Image>(Size(16 * 7, 16 * 12)), MipmapChain::None));
    // The codes below 32 are control characters and are given no glyph.
    for (int glyph = 32; glyph < BitmapFont::kGlyphCount; ++glyph) {
        const auto index = static_cast<uint8_t>(glyph);
        // 'A' is 65: width 5 + 65 % 3 = 7, in column 1 and row 4, so its cell starts at (7, 48).
        // No width exceeds the 7-pixel cell, so glyphs never overlap in the texture.
        const int width = 5 + glyph % 3;
        font->setGlyphTextureCoords(index, Rect((glyph % 16) * 7, (glyph / 16) * 12, width, 12));
        font->setGlyphSize(index, Size(width, 12));
        font->setGlyphAdvance(index, width);
    }
    return font;
}

std::string makeText()
{
    const std::string words = "the quick brown fox jumps over the lazy dog while the tired hound sleeps ";
    std::string text;
    // The phrase has 73 characters, so three copies make 219, cut to 200 below.
    while (text.size() < 200)
        text += words;
    text.resize(200);
    return text;
}

void BM_TextLaidOutEachFrame(benchmark::State& state)
{
    const auto font = makeFont();
    const std::string text = makeText();
    const TextWrapOptions options;
    // The positions and the coords are reused from pass to pass, while the wrapped string is new
    // each time.
    std::vector<Point> positions;
    CoordsBuffer coords;
    for (auto _ : state) {
        const std::string wrapped = font->wrapText(text, kTextRect.width(), options);
        Size size;
        // Works on the wrapped text, and has to run before the fill, which takes both the
        // positions and the size found here.
        font->calculateGlyphsPositions(wrapped, Fw::AlignCenter, positions, &size);
        font->fillTextCoords(coords, wrapped, size, Fw::AlignCenter, kTextRect, positions);
        benchmark::DoNotOptimize(coords.getVertexArray());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_CachedTextUnchanged(benchmark::State& state)
{
    DiscardingDrawTarget target;
    TextureDrawTarget* const previous = g_textureDrawTarget;
    // The target is a local object, so the global may point to it only until this function ends.
    g_textureDrawTarget = &target;
    const auto font = makeFont();
    CachedText text;
    text.setFont(font);
    // Wrapped before the timing starts; the loop only draws.
    text.setText(font->wrapText(makeText(), kTextRect.width(), {}));
    for (auto _ : state)
        text.draw(kTextRect, Color::white);
    // The length makeText() returns; it has to change along with it, or the two rates no longer
    // compare.
    state.SetItemsProcessed(state.iterations() * 200);
    // Without this the global would be left pointing at a destroyed object.
    g_textureDrawTarget = previous;
}

BENCHMARK(BM_TextLaidOutEachFrame);
BENCHMARK(BM_CachedTextUnchanged);

} // namespace
