#pragma once

#include "ttfglyphtable.h"

#include <framework/core/color.h>
#include <framework/core/exception.h>

struct FT_FaceRec_;
struct FT_StrokerRec_;

// The two passes of the TrueType loader over the byte values 32 to 255 of a
// face set to its pixel size: the first measures every glyph, the second
// draws each into its cell of the glyph atlas. With a stroker, each glyph is
// drawn white over its outline in the stroke colour.
class TTFGlyphRasterizer
{
public:
    // Glyph cells are at most this a side, and at most a sixteenth of the
    // largest texture, so that the 16 x 16 cells of the atlas fit one.
    static constexpr int kMaxCellExtent = 512;
    // The atlas holds the glyphs in a square of cells, code by code.
    static constexpr int kGridCells = 16;

    // A glyph needs a larger cell than the atlas may have.
    class CellTooLarge : public stdext::exception
    {
    public:
        using exception::exception;
    };

    // Without a stroker (null), glyphs are drawn plain and strokeWidth is
    // not looked at. The atlas is to fit textures of maxTextureSize a side.
    TTFGlyphRasterizer(FT_FaceRec_* face, FT_StrokerRec_* stroker, int strokeWidth, const Color& strokeColor, int maxTextureSize);

    // Sizes, bearings and advances; the answer is the largest bitmap's
    // width and rows. Throws CellTooLarge at the first glyph beyond the
    // largest cell, before it is rendered where its outline shows it.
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
    int m_maxCellExtent;
};
