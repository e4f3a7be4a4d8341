/*
 * Turns a parsed font node into a bitmap font in two steps. The read step fills a descriptor and
 * rejects cell sizes and first glyphs that the later arithmetic could not handle. The build step
 * then lays a grid of equal cells over the texture, gives each glyph a width and derives its
 * texture rectangle and advance from that width. The grid helpers divide by the cell width, so
 * they rely on a descriptor that passed those checks.
 */
#include "bitmapfontdescriptor.h"

#include "glyphcodes.h"

#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>

#include <framework/core/exception.h>
#include <framework/core/path.h>
#include <framework/resources/zbmlnode.h>

#include <algorithm>
#include <array>
#include <cstdint>

namespace {

// No texture is larger a side.
constexpr int kMaxCellExtent = 16384;

using GlyphWidths = std::array<int, BitmapFont::kGlyphCount>;

// NOTE: an image narrower than one cell still holds one cell a row, so that
// a small image gives glyphs in its first column rather than a division by
// zero.
int cellsPerRow(int imageWidth, const Size& glyphSize)
{
    return std::max(1, imageWidth / glyphSize.width);
}

// Cells are numbered row by row from the first glyph. With first glyph 32, 16x16 cells and an
// image 256 wide, glyph 65 has index 33 in a grid of 16 columns, so its origin is (16, 32). The
// glyph must not lie below the first one, or the index turns negative.
Point cellOrigin(int glyph, const BitmapFontDescriptor& descriptor, int imageWidth)
{
    const int index = glyph - descriptor.firstGlyph;
    const int columns = cellsPerRow(imageWidth, descriptor.glyphSize);
    return Point((index % columns) * descriptor.glyphSize.width, (index / columns) * descriptor.glyphSize.height);
}

// 1 + the rightmost column of the cell that holds a pixel with some alpha,
// over the glyph's height; the full cell width when there is none. Only
// the part of the cell inside the image is looked at.
int measureGlyphWidth(const Image& image, const Point& origin, const BitmapFontDescriptor& descriptor)
{
    // The sums are made in 64 bits because the glyph height is read without a range check, and a
    // huge one added to the origin would overflow an int. A cell wholly outside the image gives an
    // empty range.
    const auto right = static_cast<int>(std::min<int64_t>(int64_t{origin.x} + descriptor.glyphSize.width, image.getWidth()));
    const auto bottom = static_cast<int>(std::min<int64_t>(int64_t{origin.y} + descriptor.height, image.getHeight()));
    int width = 0;
    for (int y = origin.y; y < bottom; ++y) {
        const uint8_t* row = image.getPixelData() + static_cast<size_t>(y) * image.getWidth() * 4;
        // Scans from the right and stops at the width already found, since a pixel further left
        // could not widen the glyph. With a width of 5 so far in a 16 pixel cell, just columns 15
        // down to 5 are looked at.
        for (int x = right - 1; x >= origin.x + width; --x) {
            if (row[static_cast<size_t>(x) * 4 + 3] != 0) {
                width = x - origin.x + 1;
                break;
            }
        }
    }
    return width > 0 ? width : descriptor.glyphSize.width;
}

// Entries start at zero, and those below the first glyph stay so when widths are measured. A fixed
// width wins over the image and fills the whole table.
GlyphWidths glyphWidths(const BitmapFontDescriptor& descriptor, const Image* glyphImage)
{
    GlyphWidths widths{};
    if (descriptor.fixedGlyphWidth) {
        widths.fill(*descriptor.fixedGlyphWidth);
        return widths;
    }
    // Measuring reads the fourth byte of every pixel as alpha, so an image of another pixel size
    // is not measured and the widths stay zero.
    if (!glyphImage || glyphImage->getBpp() != 4)
        return widths;
    for (int glyph = descriptor.firstGlyph; glyph < BitmapFont::kGlyphCount; ++glyph)
        widths[glyph] = measureGlyphWidth(*glyphImage, cellOrigin(glyph, descriptor, glyphImage->getWidth()), descriptor);
    return widths;
}

}

BitmapFontDescriptor BitmapFontDescriptor::read(const ZBMLNode& fontNode)
{
    BitmapFontDescriptor descriptor;
    descriptor.name = fontNode.at("name")->value<std::string>();
    descriptor.texture = stdext::resolvePath(fontNode.at("texture")->value<std::string>(), fontNode.source());
    descriptor.glyphSize = fontNode.at("glyph-size")->value<Size>();
    descriptor.height = fontNode.at("height")->value<int>();
    // Falls back to the cell width, so the glyph size has to be read before this.
    descriptor.spaceWidth = fontNode.valueAt<int>("space-width", descriptor.glyphSize.width);
    descriptor.yOffset = fontNode.valueAt<int>("y-offset", 0);
    descriptor.firstGlyph = fontNode.valueAt<int>("first-glyph", 32);
    descriptor.spacing = fontNode.valueAt<Size>("spacing", Size(0, 0));
    if (const auto fixedWidth = fontNode.get("fixed-glyph-width"))
        descriptor.fixedGlyphWidth = fixedWidth->value<int>();
    descriptor.makeDefault = fontNode.valueAt<bool>("default", false);
    descriptor.makeWidgetDefault = fontNode.valueAt<bool>("widget-default", false);

    const Size& cell = descriptor.glyphSize;
    // Keeps the division by the cell width defined and the products of cell index and cell size
    // small enough for an int.
    if (cell.width <= 0 || cell.height <= 0 || cell.width > kMaxCellExtent || cell.height > kMaxCellExtent)
        throw stdext::exception("glyph-size {}x{} is not within 1x1..{}x{}", cell.width, cell.height, kMaxCellExtent, kMaxCellExtent);
    // The first glyph is where loops over the width table start, so a negative one would index
    // before the table.
    if (descriptor.firstGlyph < 0 || descriptor.firstGlyph >= BitmapFont::kGlyphCount)
        throw stdext::exception("first-glyph {} is no byte value", descriptor.firstGlyph);
    return descriptor;
}

BitmapFontPtr buildBitmapFont(const BitmapFontDescriptor& descriptor, const TexturePtr& texture, const Image* glyphImage)
{
    auto font = std::make_shared<BitmapFont>(descriptor.name);
    font->setGlyphHeight(descriptor.height);
    font->setYOffset(descriptor.yOffset);
    font->setFirstGlyph(descriptor.firstGlyph);
    font->setGlyphSpacing(descriptor.spacing);
    if (!texture)
        return font;
    font->setTexture(texture);

    const GlyphWidths widths = glyphWidths(descriptor, glyphImage);
    for (int glyph = descriptor.firstGlyph; glyph < BitmapFont::kGlyphCount; ++glyph)
        font->setGlyphSize(static_cast<uint8_t>(glyph), Size(widths[glyph], descriptor.height));
    // These three come after the loop to replace the measured or fixed widths.
    font->setGlyphSize(GlyphCode::Space, Size(descriptor.spaceWidth, descriptor.height));
    font->setGlyphSize(GlyphCode::Delete, Size(1, descriptor.height));
    font->setGlyphSize(GlyphCode::LineFeed, Size(1, descriptor.height));

    // Needs the final sizes, because it reads each width back for both the texture rectangle and
    // the advance. Glyphs below the first one have no cell and advance by nothing.
    for (int glyph = 0; glyph < BitmapFont::kGlyphCount; ++glyph) {
        const auto index = static_cast<uint8_t>(glyph);
        font->setGlyphOffset(index, Point(0, 0));
        if (glyph < descriptor.firstGlyph) {
            font->setGlyphAdvance(index, 0);
            continue;
        }
        const int width = font->getGlyphSize(index).width;
        // The grid is laid out by the texture's width here but by the image's width when
        // measuring, so both must be equally wide for a width to belong to its cell.
        font->setGlyphTextureCoords(index, Rect(cellOrigin(glyph, descriptor, texture->getWidth()), Size(width, descriptor.height)));
        font->setGlyphAdvance(index, width);
    }
    return font;
}
