#pragma once

#include "bitmapfont.h"

#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <array>

// What the TrueType loader learns of one glyph: the size of its bitmap (-1 x
// -1 for a code the face could not load), its bearings from the pen in
// pixels, its advance, and its place in the glyph atlas (invalid while it has
// none).
struct TTFGlyph
{
    Size size{-1, -1};
    int left = 0;
    int top = 0;
    int advance = 0;
    Rect source;
};

using TTFGlyphs = std::array<TTFGlyph, BitmapFont::kGlyphCount>;

// The face's vertical metrics at the font's size, in whole pixels.
struct TTFFaceMetrics
{
    int ascender = 0;
    int lineHeight = 0;
    int pixelSize = 0;
};

// Gives the font the glyphs' tables, its glyph height and y-offset, and
// the fixed glyphs (space, 127, line feed): the top of the tallest glyph
// rests on the font's top line, so a glyph that rises above the ascender
// moves every glyph down and makes the font taller.
void applyTTFGlyphs(BitmapFont& font, const TTFGlyphs& glyphs, const TTFFaceMetrics& metrics);
