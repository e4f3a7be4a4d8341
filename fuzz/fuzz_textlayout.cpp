// Wrapping, laying out and filling the glyph quads of any text (texts come
// from servers and scripts). The first two bytes pick the width and the
// wrapping options; the rest is the text, with a colour at every 7th byte.

#include <framework/core/color.h>
#include <framework/core/rect.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/image/image.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/textwrapoptions.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// Builds a font over a 16 by 16 grid of 8x10 cells, with metrics derived from the glyph number so
// that zero widths, zero advances and negative offsets all occur. Glyph 65 gets Rect(8, 40, 2,
// 10), offset (1, 1) and, being a multiple of 5, advance 0.
std::shared_ptr<BitmapFont> makeFont()
{
    auto font = std::make_shared<BitmapFont>("fuzz");
    font->setGlyphHeight(10);
    font->setGlyphSpacing(Size(1, 2));
    font->setTexture(std::make_shared<Texture>(std::make_shared<Image>(Size(16 * 8, 16 * 10)), MipmapChain::None));
    for (int glyph = 32; glyph < BitmapFont::kGlyphCount; ++glyph) {
        const auto index = static_cast<uint8_t>(glyph);
        // Ranges from 0 to 8, so a glyph never spills out of its 8-pixel cell.
        const int width = glyph % 9;
        font->setGlyphTextureCoords(index, Rect((glyph % 16) * 8, (glyph / 16) * 10, width, 10));
        font->setGlyphSize(index, Size(width, 10));
        font->setGlyphOffset(index, Point(glyph % 3 - 1, glyph % 2));
        font->setGlyphAdvance(index, glyph % 5 == 0 ? 0 : width);
    }
    return font;
}

// Each modulo keeps its enum value within 0 to 2, but works on all the remaining higher bits, so
// the fields are not independent. For 0x46: 70 % 3 = 1, 17 % 3 = 2, 4 % 3 = 1, and both flags are
// true.
TextWrapOptions optionsOf(uint8_t bits)
{
    TextWrapOptions options;
    options.wordBreak = static_cast<WordBreak>(bits % 3);
    options.overflowWrap = static_cast<OverflowWrap>((bits >> 2) % 3);
    options.hyphens = static_cast<Hyphens>((bits >> 4) % 3);
    options.keepCJK = (bits & 0x40) != 0;
    options.softHyphen = (bits & 0x80) == 0;
    return options;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::shared_ptr<BitmapFont> font = makeFont();
    // Without both header bytes the unsigned size - 2 below would wrap around.
    if (size < 2)
        return 0;
    // Spans -16 to 239, so negative and zero widths are tried too.
    const int maxWidth = data[0] - 16;
    const TextWrapOptions options = optionsOf(data[1]);
    const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);

    TextColors colors;
    for (size_t position = 0; position < text.size(); position += 7)
        colors.emplace_back(static_cast<int>(position), Color(static_cast<uint32_t>(position * 0x9E3779B9u)));
    const std::string wrapped = font->wrapText(text, maxWidth, options, &colors);
    // Colour positions must still ascend after wrapping; equal neighbours are accepted.
    for (size_t i = 1; i < colors.size(); ++i) {
        if (colors[i].first < colors[i - 1].first)
            std::abort();
    }

    std::vector<Point> positions;
    Size textSize;
    // Shares its six bits with the wrapping options, so the two vary together.
    const auto align = static_cast<Fw::AlignmentFlag>(data[1] & 0x3f);
    font->calculateGlyphsPositions(wrapped, align, positions, &textSize);
    CoordsBuffer coords;
    font->fillTextCoords(coords, wrapped, textSize, align, Rect(3, 5, 120, 40), positions);
    ColoredTextCoords colored;
    font->fillTextColorCoords(colored, wrapped, colors, textSize, align, Rect(3, 5, 120, 40), positions);
    return 0;
}
