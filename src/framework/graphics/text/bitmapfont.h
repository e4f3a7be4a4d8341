#pragma once

#include <framework/graphics/gl/declarations.h>

#include <framework/core/color.h>
#include <framework/core/const.h>
#include <framework/core/point.h>
#include <framework/core/rect.h>
#include <framework/core/size.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

struct TextWrapOptions;

// Colours of a text by byte position, in ascending order: each colours the
// bytes up to the next one's position (the first from byte 0).
using TextColors = std::vector<std::pair<int, Color>>;
// Glyph quads of a text, one buffer per colour.
using ColoredTextCoords = std::vector<std::pair<Color, CoordsBufferPtr>>;

// A font whose glyphs are pictures in one texture: up to 256 glyphs, one per
// byte value, each with its place in the texture, its drawn size, its offset
// from the pen and its advance. Texts are bytes, each byte drawing the glyph
// of its value; only wrapping reads UTF-8, to find where lines may break.
//
// The loaders fill the tables (descriptor fonts and TrueType fonts alike);
// after that a font is only read, by the logic thread and the draw-pool
// recording tasks at once. Layout scratch space is per thread.
class BitmapFont
{
public:
    static constexpr int kGlyphCount = 256;

    explicit BitmapFont(std::string name);

    // One position per byte of the text (bytes below 32 get none written);
    // the vector grows to the text but never shrinks. The text's size too,
    // when textBoxSize is given.
    void calculateGlyphsPositions(
        std::string_view text, Fw::AlignmentFlag align, std::vector<Point>& glyphsPositions, Size* textBoxSize = nullptr) const;
    Size getTextSize(std::string_view text) const;

    // Into the calling thread's current draw pool, one rectangle a glyph,
    // clipped to the screen rectangle.
    void drawText(std::string_view text, const Rect& screenCoords, const Color& color, Fw::AlignmentFlag align) const;
    // The glyph quads of a text laid out before, for drawing it again and
    // again from one buffer. The buffer is cleared first.
    void fillTextCoords(CoordsBuffer& coords, std::string_view text, const Size& textBoxSize, Fw::AlignmentFlag align,
        const Rect& screenCoords, const std::vector<Point>& glyphsPositions) const;
    void fillTextColorCoords(ColoredTextCoords& colorCoords, std::string_view text, const TextColors& textColors, const Size& textBoxSize,
        Fw::AlignmentFlag align, const Rect& screenCoords, const std::vector<Point>& glyphsPositions) const;

    // The text with line breaks inserted so that no line is wider than
    // maxWidth where it can be helped. Colours given move with the
    // characters that the breaks insert.
    std::string wrapText(std::string_view text, int maxWidth, const TextWrapOptions& options, TextColors* colors = nullptr) const;

    const std::string& getName() const { return m_name; }
    int getGlyphHeight() const { return m_glyphHeight; }
    int getFirstGlyph() const { return m_firstGlyph; }
    int getYOffset() const { return m_yOffset; }
    const Size& getGlyphSpacing() const { return m_glyphSpacing; }
    const TexturePtr& getTexture() const { return m_texture; }
    const Rect& getGlyphTextureCoords(uint8_t glyph) const { return m_glyphsTextureCoords[glyph]; }
    const Size& getGlyphSize(uint8_t glyph) const { return m_glyphsSize[glyph]; }
    const Point& getGlyphOffset(uint8_t glyph) const { return m_glyphsOffset[glyph]; }
    int getGlyphAdvance(uint8_t glyph) const { return m_glyphsAdvance[glyph]; }
    // The advance, or the glyph's width for a glyph without one: how far
    // wrapping counts the pen to move.
    int getGlyphWidthForWrap(uint8_t glyph) const;

    void setGlyphHeight(int height) { m_glyphHeight = height; }
    void setFirstGlyph(int glyph) { m_firstGlyph = glyph; }
    void setYOffset(int yOffset) { m_yOffset = yOffset; }
    void setGlyphSpacing(const Size& spacing) { m_glyphSpacing = spacing; }
    void setTexture(const TexturePtr& texture) { m_texture = texture; }
    void setGlyphTextureCoords(uint8_t glyph, const Rect& coords) { m_glyphsTextureCoords[glyph] = coords; }
    void setGlyphSize(uint8_t glyph, const Size& size) { m_glyphsSize[glyph] = size; }
    void setGlyphOffset(uint8_t glyph, const Point& offset) { m_glyphsOffset[glyph] = offset; }
    void setGlyphAdvance(uint8_t glyph, int advance) { m_glyphsAdvance[glyph] = advance; }

private:
    // Where the text's box starts inside the screen rectangle.
    static Point alignmentShift(const Size& textBoxSize, Fw::AlignmentFlag align, const Rect& screenCoords);
    // The glyph's box on screen and its source, clipped to the screen
    // rectangle; false when nothing of it shows.
    bool clipGlyph(uint8_t glyph, const Point& position, const Point& shift, const Rect& screenCoords, Rect& dest, Rect& src) const;
    // The same, for a buffer of textured quads: false too when the clipped
    // source has no area.
    bool clipTexturedGlyph(uint8_t glyph, const Point& position, const Point& shift, const Rect& screenCoords, Rect& dest, Rect& src) const;

    std::string m_name;
    int m_glyphHeight = 0;
    int m_firstGlyph = 0;
    int m_yOffset = 0;
    Size m_glyphSpacing;
    TexturePtr m_texture;
    std::array<Rect, kGlyphCount> m_glyphsTextureCoords{};
    std::array<Size, kGlyphCount> m_glyphsSize{};
    std::array<Point, kGlyphCount> m_glyphsOffset{};
    std::array<int, kGlyphCount> m_glyphsAdvance{};
};

using BitmapFontPtr = std::shared_ptr<BitmapFont>;
