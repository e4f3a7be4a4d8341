#pragma once

#include <framework/core/size.h>
#include <framework/graphics/text/bitmapfont.h>

#include <memory>

// The metrics of a made-up font for layout tests: every glyph from 32 to
// 255 is a box of glyphWidth x glyphHeight at the top left of its cell of a
// 16 x 16 grid (cell c at column c % 16, row c / 16, each cell the glyph's
// size), advancing the pen by its width. The space advances but is never
// drawn (size 0 x 0), as in TrueType fonts.
struct SyntheticFontMetrics
{
    int glyphWidth = 6;
    int glyphHeight = 10;
    Size spacing{0, 0};
    int yOffset = 0;
};

// With a texture of the grid's size that holds its image pending (no GL
// needed).
std::shared_ptr<BitmapFont> makeSyntheticFont(const SyntheticFontMetrics& metrics = {});
