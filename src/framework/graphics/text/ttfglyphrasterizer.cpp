/*
 * Loads each character of a FreeType face twice, once to learn the size of its bitmap and once to
 * copy its coverage into the atlas. measure fills the glyph table that paint relies on, so it has
 * to run first, and the caller sizes the cells and the atlas from its answer. The face's slot
 * holds one glyph at a time, so the helpers work on whichever character was loaded last. Both
 * passes stroke through strokeSlot, which keeps the painted border in line with the measured size.
 */
#include "ttfglyphrasterizer.h"

#include "glyphcompositing.h"
#include <framework/graphics/image/image.h>

#include <framework/core/exception.h>

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include FT_STROKER_H

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

constexpr int kFirstCode = 32;

struct GlyphDeleter
{
    void operator()(FT_GlyphRec_* glyph) const { FT_Done_Glyph(glyph); }
};
using GlyphPtr = std::unique_ptr<FT_GlyphRec_, GlyphDeleter>;

// A glyph's outline border as a bitmap, owned with the glyph that holds it.
struct StrokedBitmap
{
    // Owns the memory that bitmap points into, so the two must be kept together; moving this
    // pointer leaves the glyph itself where it is.
    GlyphPtr glyph;
    const FT_Bitmap* bitmap = nullptr;
    int left = 0;
    int top = 0;
};

enum class Stroke {
    Made,
    // The slot's glyph could not be copied to be stroked.
    CopyFailed,
    Failed,
};

// Strokes a copy, so the slot keeps its outline and paintStroked can still render the plain glyph
// from it afterwards. The stroked argument is written only on Made.
Stroke strokeSlot(FT_GlyphSlot slot, FT_Stroker stroker, StrokedBitmap& stroked)
{
    FT_Glyph working = nullptr;
    if (FT_Get_Glyph(slot, &working) != 0)
        return Stroke::CopyFailed;
    // Both calls replace the glyph they are given when they succeed, freeing
    // the old one, and leave it in place when they fail.
    const bool strokedBorder = FT_Glyph_StrokeBorder(&working, stroker, false, true) == 0;
    const bool converted = strokedBorder && FT_Glyph_To_Bitmap(&working, FT_RENDER_MODE_NORMAL, nullptr, true) == 0;
    // Takes ownership only now because the calls above may swap the pointer; an earlier owner
    // would free a glyph that is already gone.
    GlyphPtr glyph(working);
    if (!converted || glyph->format != FT_GLYPH_FORMAT_BITMAP)
        return Stroke::Failed;
    const auto* bitmapGlyph = reinterpret_cast<const FT_BitmapGlyphRec*>(glyph.get());
    stroked.bitmap = &bitmapGlyph->bitmap;
    stroked.left = bitmapGlyph->left;
    stroked.top = bitmapGlyph->top;
    stroked.glyph = std::move(glyph);
    return Stroke::Made;
}

// The bitmap's rows top first, whichever way its pitch runs.
const uint8_t* rowOf(const FT_Bitmap& bitmap, int row)
{
    if (bitmap.pitch >= 0)
        return bitmap.buffer + static_cast<size_t>(row) * bitmap.pitch;
    // With a negative pitch the top row lies last in memory: for 10 rows and a pitch of -12, row 0
    // starts at byte 108.
    return bitmap.buffer + static_cast<size_t>(bitmap.rows - 1 - row) * static_cast<size_t>(-bitmap.pitch);
}

int columnsOf(const FT_Bitmap& bitmap)
{
    // The smaller of the two keeps reads inside a row, at one coverage byte per pixel.
    return std::min(std::abs(bitmap.pitch), static_cast<int>(bitmap.width));
}

uint8_t* atlasPixel(Image& atlas, int x, int y)
{
    return atlas.getPixelData() + (static_cast<size_t>(y) * atlas.getWidth() + x) * 4;
}

void checkCellExtent(int64_t width, int64_t height, int maxCellExtent, int code)
{
    if (width > maxCellExtent || height > maxCellExtent)
        throw TTFGlyphRasterizer::CellTooLarge(
            "glyph {} needs a cell of {}x{} pixels, more than the {} a side that fit the glyph atlas", code, width, height, maxCellExtent);
}

// FreeType allocates a glyph's whole bitmap when it renders: an outline
// whose box (with its stroke) could not fit a cell is refused before that.
void checkOutlineExtent(FT_GlyphSlot slot, int strokeWidth, int maxCellExtent, int code)
{
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_BBox box;
    FT_Outline_Get_CBox(&slot->outline, &box);
    // Outline units are 1/64 pixel. A box 640 units wide with a stroke of 2 gives 10 + 2 + 4 = 16
    // pixels: 2 spare, and the stroke on both sides.
    const auto extent = [strokeWidth](FT_Pos from, FT_Pos to) { return (to - from) / 64 + 2 + 2 * static_cast<int64_t>(strokeWidth); };
    checkCellExtent(extent(box.xMin, box.xMax), extent(box.yMin, box.yMax), maxCellExtent, code);
}

void checkBitmapExtent(const TTFGlyph& glyph, int maxCellExtent, int code)
{
    checkCellExtent(glyph.size.width + 2, glyph.size.height + 2, maxCellExtent, code);
}

}

// Dropping the width to 0 without a stroker keeps measure from widening the advances. For the cell
// limit, a texture limit of 4096 gives 256, while 16384 gives 1024 and is held to 512.
TTFGlyphRasterizer::TTFGlyphRasterizer(
    FT_FaceRec_* face, FT_StrokerRec_* stroker, int strokeWidth, const Color& strokeColor, int maxTextureSize)
    : m_face(face), m_stroker(stroker), m_strokeWidth(stroker ? strokeWidth : 0), m_strokeColor(strokeColor),
      m_maxCellExtent(std::min(kMaxCellExtent, maxTextureSize / kGridCells))
{}

Size TTFGlyphRasterizer::measure(TTFGlyphs& glyphs) const
{
    Size largest(0, 0);
    for (int code = kFirstCode; code < BitmapFont::kGlyphCount; ++code) {
        if (FT_Load_Char(m_face, code, FT_LOAD_DEFAULT) != 0)
            continue;
        const FT_GlyphSlot slot = m_face->glyph;
        checkOutlineExtent(slot, m_strokeWidth, m_maxCellExtent, code);
        TTFGlyph measured;
        // Rounds 1/64 pixels to the nearest whole one: 672 is 10.5 pixels and becomes (672 + 32)
        // >> 6 = 11, or 13 with a stroke of 2.
        measured.advance = static_cast<int>((slot->advance.x + 32) >> 6) + m_strokeWidth;
        if (!m_stroker) {
            if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                measured.size = Size(static_cast<int>(slot->bitmap.width), static_cast<int>(slot->bitmap.rows));
                measured.left = slot->bitmap_left;
                measured.top = slot->bitmap_top;
            } else {
                // The glyph is blank but still stored below, so text keeps its advance.
                measured.size = Size(0, 0);
            }
        } else {
            StrokedBitmap stroked;
            const Stroke stroke = strokeSlot(slot, m_stroker, stroked);
            // The entry stays unset, without an advance; after CopyFailed the glyph is stored as
            // blank and its advance survives.
            if (stroke == Stroke::Failed)
                continue;
            measured.size = Size(0, 0);
            if (stroke == Stroke::Made) {
                measured.size = Size(static_cast<int>(stroked.bitmap->width), static_cast<int>(stroked.bitmap->rows));
                measured.left = stroked.left;
                measured.top = stroked.top;
            }
        }
        // Covers glyphs without an outline, whose size is known only once the bitmap exists.
        checkBitmapExtent(measured, m_maxCellExtent, code);
        largest = Size(std::max(largest.width, measured.size.width), std::max(largest.height, measured.size.height));
        glyphs[code] = measured;
    }
    return largest;
}

void TTFGlyphRasterizer::paint(TTFGlyphs& glyphs, const Size& cell, Image& atlas) const
{
    for (int code = kFirstCode; code < BitmapFont::kGlyphCount; ++code) {
        TTFGlyph& glyph = glyphs[code];
        if (glyph.size.width <= 0 || glyph.size.height <= 0)
            continue;
        if (FT_Load_Char(m_face, code, FT_LOAD_DEFAULT) != 0)
            continue;
        // Code 65 goes to column 1, row 4: with cells of 20 x 24 its source starts at (20, 96).
        glyph.source = Rect((code % kGridCells) * cell.width, (code / kGridCells) * cell.height, glyph.size.width, glyph.size.height);
        if (m_stroker)
            paintStroked(glyph, atlas);
        else
            paintPlain(glyph, atlas);
    }
}

void TTFGlyphRasterizer::paintPlain(const TTFGlyph& glyph, Image& atlas) const
{
    const FT_GlyphSlot slot = m_face->glyph;
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || !slot->bitmap.buffer)
        return;
    const FT_Bitmap& bitmap = slot->bitmap;
    // Clamped to the measured size so that a bitmap cannot spill into the next cell.
    const int rows = std::min(glyph.size.height, static_cast<int>(bitmap.rows));
    const int columns = std::min(columnsOf(bitmap), glyph.size.width);
    for (int row = 0; row < rows; ++row) {
        const uint8_t* coverage = rowOf(bitmap, row);
        for (int column = 0; column < columns; ++column) {
            uint8_t* pixel = atlasPixel(atlas, glyph.source.left() + column, glyph.source.top() + row);
            pixel[0] = pixel[1] = pixel[2] = 255;
            pixel[3] = coverage[column];
        }
    }
}

void TTFGlyphRasterizer::paintStroked(const TTFGlyph& glyph, Image& atlas) const
{
    const FT_GlyphSlot slot = m_face->glyph;
    StrokedBitmap stroked;
    if (strokeSlot(slot, m_stroker, stroked) != Stroke::Made || !stroked.bitmap->buffer)
        return;

    const FT_Bitmap& border = *stroked.bitmap;
    const int borderRows = std::min(glyph.size.height, static_cast<int>(border.rows));
    const int borderColumns = std::min(columnsOf(border), glyph.size.width);
    for (int row = 0; row < borderRows; ++row) {
        const uint8_t* coverage = rowOf(border, row);
        for (int column = 0; column < borderColumns; ++column) {
            // The 127 makes the division round to nearest: a stroke alpha of 128 at coverage 1
            // gives 255 / 255 = 1, and at coverage 100 it gives 50.
            const auto alpha = static_cast<uint8_t>((m_strokeColor.a() * coverage[column] + 127) / 255);
            if (alpha == 0)
                continue;
            compositeGlyphPixel(atlasPixel(atlas, glyph.source.left() + column, glyph.source.top() + row), m_strokeColor.r(),
                m_strokeColor.g(), m_strokeColor.b(), alpha);
        }
    }

    // Rendering turns the slot's outline into a bitmap, so it has to follow strokeSlot. If it
    // fails, the border alone remains.
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0 || !slot->bitmap.buffer)
        return;
    const FT_Bitmap& plain = slot->bitmap;
    // Where the glyph sits inside its border; a glyph that reaches past the
    // border's left or top loses what lies beyond.
    const int offsetX = slot->bitmap_left - stroked.left;
    // Tops are measured upward while rows run down, hence the swapped order: a border top of 12
    // and a glyph top of 10 put the glyph 2 rows lower.
    const int offsetY = stroked.top - slot->bitmap_top;
    const int firstRow = std::max(0, -offsetY);
    const int firstColumn = std::max(0, -offsetX);
    const int plainRows = static_cast<int>(plain.rows);
    const int plainColumns = columnsOf(plain);
    for (int row = firstRow; row < plainRows && row + offsetY < glyph.size.height; ++row) {
        const uint8_t* coverage = rowOf(plain, row);
        for (int column = firstColumn; column < plainColumns && column + offsetX < glyph.size.width; ++column) {
            if (coverage[column] == 0)
                continue;
            compositeGlyphPixel(atlasPixel(atlas, glyph.source.left() + column + offsetX, glyph.source.top() + row + offsetY), 255, 255,
                255, coverage[column]);
        }
    }
}
