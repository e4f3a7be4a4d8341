#pragma once

#include "ttfglyphtable.h"

#include <framework/core/color.h>

struct FT_FaceRec_;
struct FT_StrokerRec_;

// The two passes of the TrueType loader over the byte values 32 to 255 of a
// face set to its pixel size: the first measures every glyph, the second
// draws each into its cell of the glyph atlas. With a stroker, each glyph is
// drawn white over its outline in the stroke colour.
class TTFGlyphRasterizer
{
public:
    // Glyph cells larger than this a side would make an atlas beyond what
    // textures hold; a font that needs them is refused.
    static constexpr int kMaxCellExtent = 512;
    // The atlas holds the glyphs in a square of cells, code by code.
    static constexpr int kGridCells = 16;

    // Without a stroker (null), glyphs are drawn plain and strokeWidth is
    // not looked at.
    TTFGlyphRasterizer(FT_FaceRec_* face, FT_StrokerRec_* stroker, int strokeWidth, const Color& strokeColor);

    // Sizes, bearings and advances; the answer is the largest bitmap's
    // width and rows. Throws stdext::exception for a glyph beyond the
    // largest cell.
    Size measure(TTFGlyphs& glyphs) const;
    // Sets each measured glyph's source rectangle and draws it there; the
    // atlas is 16 x 16 cells of the given size, 4 bytes per pixel.
    void paint(TTFGlyphs& glyphs, const Size& cell, Image& atlas) const;

private:
    void paintPlain(const TTFGlyph& glyph, Image& atlas) const;
    void paintStroked(const TTFGlyph& glyph, Image& atlas) const;

    FT_FaceRec_* m_face;
    FT_StrokerRec_* m_stroker;
    int m_strokeWidth;
    Color m_strokeColor;
};
