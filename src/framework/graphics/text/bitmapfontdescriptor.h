#pragma once

#include "bitmapfont.h"

#include <framework/core/size.h>

#include <optional>
#include <string>

class ZBMLNode;

// What the node "Font" of a bitmap-font descriptor (a ".zbfont" document)
// says: the glyph image, cut into cells of one size row by row from its top
// left, the first cell holding the glyph of `firstGlyph`.
struct BitmapFontDescriptor
{
    std::string name;
    // From the root: the node's "texture" resolved against the descriptor's
    // own folder.
    std::string texture;
    Size glyphSize;
    int height = 0;
    int spaceWidth = 0;
    int yOffset = 0;
    int firstGlyph = 32;
    Size spacing{0, 0};
    // Without it, each glyph's width is measured from the image.
    std::optional<int> fixedGlyphWidth;
    bool makeDefault = false;
    bool makeWidgetDefault = false;

    // Throws ZBMLException for a missing key or a value that does not
    // convert, and stdext::exception for cells that cannot be cut.
    static BitmapFontDescriptor read(const ZBMLNode& fontNode);
};

// The font of a descriptor over its texture. Glyph widths come from the
// fixed width or are measured in `glyphImage` (the texture's image); without
// an image they stay unset. Without a texture the font keeps its empty
// glyph tables: it measures texts but draws nothing.
BitmapFontPtr buildBitmapFont(const BitmapFontDescriptor& descriptor, const TexturePtr& texture, const Image* glyphImage);
