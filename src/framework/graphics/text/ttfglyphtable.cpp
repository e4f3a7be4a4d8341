/*
 * Turns measured glyphs into a bitmap font's tables. A first pass finds how far the glyphs reach
 * above and below the line, which fixes one downward shift and the glyph height. The second pass
 * writes each code's entries with that shift, and the special characters are overwritten last, so
 * their values win.
 */
#include "ttfglyphtable.h"

#include "glyphcodes.h"

#include <algorithm>

namespace {

constexpr int kFirstGlyph = 32;

struct VerticalExtent
{
    int lowestBottom = 0;
    int highestTop = 0;
};

VerticalExtent verticalExtent(const TTFGlyphs& glyphs, int ascender)
{
    VerticalExtent extent;
    for (const TTFGlyph& glyph : glyphs) {
        if (glyph.size.height <= 0)
            continue;
        // Rows count down from the line's top: an ascender of 12 and a top of 14 give y = -2, so
        // the shift becomes at least 2 to bring this glyph back inside.
        const int y = ascender - glyph.top;
        extent.lowestBottom = std::max(extent.lowestBottom, y + glyph.size.height);
        extent.highestTop = std::min(extent.highestTop, y);
    }
    return extent;
}

int advanceOf(const TTFGlyph& glyph)
{
    // A glyph without an advance falls back on the room its bitmap takes; a negative bearing does
    // not shrink it.
    if (glyph.advance > 0)
        return glyph.advance;
    if (glyph.size.width > 0)
        return glyph.size.width + std::max(glyph.left, 0);
    return 0;
}

}

void applyTTFGlyphs(BitmapFont& font, const TTFGlyphs& glyphs, const TTFFaceMetrics& metrics)
{
    const VerticalExtent extent = verticalExtent(glyphs, metrics.ascender);
    const int shift = extent.highestTop < 0 ? -extent.highestTop : 0;
    const int glyphHeight = std::max(metrics.lineHeight, extent.lowestBottom + shift);

    font.setGlyphHeight(glyphHeight);
    font.setFirstGlyph(kFirstGlyph);
    font.setYOffset(shift);
    font.setGlyphSpacing(Size(0, 0));
    for (int code = 0; code < BitmapFont::kGlyphCount; ++code) {
        const TTFGlyph& glyph = glyphs[code];
        const auto index = static_cast<uint8_t>(code);
        font.setGlyphSize(index, glyph.size);
        font.setGlyphTextureCoords(index, glyph.source);
        font.setGlyphOffset(index, glyph.size.height >= 1 ? Point(glyph.left, metrics.ascender + shift - glyph.top) : Point(0, 0));
        font.setGlyphAdvance(index, advanceOf(glyph));
    }

    // A face without a usable space gets a third of the pixel size: 5 at 16 pixels.
    if (font.getGlyphAdvance(GlyphCode::Space) <= 0)
        font.setGlyphAdvance(GlyphCode::Space, metrics.pixelSize / 3);
    // The space takes room but is never drawn.
    font.setGlyphSize(GlyphCode::Space, Size(0, 0));
    font.setGlyphOffset(GlyphCode::Space, Point(0, 0));
    font.setGlyphSize(GlyphCode::Delete, Size(1, font.getGlyphSize(GlyphCode::Delete).height));
    font.setGlyphAdvance(GlyphCode::Delete, 1);
    font.setGlyphSize(GlyphCode::LineFeed, Size(1, glyphHeight));
    font.setGlyphAdvance(GlyphCode::LineFeed, 0);
}
