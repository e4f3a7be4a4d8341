/*
 * Builds a bitmap font of equal boxes from a few metrics, so that the expected layout can be
 * worked out by hand.
 */
#include "syntheticfont.h"

#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

std::shared_ptr<BitmapFont> makeSyntheticFont(const SyntheticFontMetrics& metrics)
{
    constexpr int kGridCells = 16;
    auto font = std::make_shared<BitmapFont>("synthetic");
    font->setGlyphHeight(metrics.glyphHeight);
    font->setFirstGlyph(32);
    font->setYOffset(metrics.yOffset);
    font->setGlyphSpacing(metrics.spacing);
    const Size gridSize(kGridCells * metrics.glyphWidth, kGridCells * metrics.glyphHeight);
    font->setTexture(std::make_shared<Texture>(std::make_shared<Image>(gridSize), MipmapChain::None));
    for (int glyph = 32; glyph < BitmapFont::kGlyphCount; ++glyph) {
        const auto index = static_cast<uint8_t>(glyph);
        // With the default 6 x 10 glyphs, 'A' (65) is in column 1, row 4, so its box starts at (6,
        // 40).
        font->setGlyphTextureCoords(index,
            Rect((glyph % kGridCells) * metrics.glyphWidth, (glyph / kGridCells) * metrics.glyphHeight, metrics.glyphWidth,
                metrics.glyphHeight));
        font->setGlyphSize(index, Size(metrics.glyphWidth, metrics.glyphHeight));
        font->setGlyphAdvance(index, metrics.glyphWidth);
    }
    // Comes after the loop, which gave the space a full box; its advance stays glyphWidth.
    font->setGlyphSize(' ', Size(0, 0));
    return font;
}
