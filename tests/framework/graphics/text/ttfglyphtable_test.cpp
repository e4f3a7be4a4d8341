/*
 * Checks how applyTTFGlyphs turns the measurements of rendered glyphs into the offsets, sizes and
 * advances of a BitmapFont. The glyphs are made by hand, so no font file or texture is needed.
 */
#include <framework/graphics/text/ttfglyphtable.h>

#include <gtest/gtest.h>

namespace {

// The tests below compute from these: offsets from the ascender, the font height from the line
// height, the fallback for the space from the pixel size.
constexpr TTFFaceMetrics kMetrics{.ascender = 10, .lineHeight = 14, .pixelSize = 12};

// Here top is the height of the glyph's first row above the baseline, so a larger value places the
// glyph higher.
TTFGlyph glyph(Size size, int left, int top, int advance)
{
    return {.size = size, .left = left, .top = top, .advance = advance, .source = Rect(0, 0, size.width, size.height)};
}

}

TEST(TTFGlyphTable, glyphsSitOnTheAscenderLine)
{
    TTFGlyphs glyphs;
    glyphs['A'] = glyph(Size(8, 10), 1, 10, 9);
    glyphs['g'] = glyph(Size(6, 9), 0, 6, 7);
    BitmapFont font("test");
    applyTTFGlyphs(font, glyphs, kMetrics);

    EXPECT_EQ(font.getFirstGlyph(), 32);
    EXPECT_EQ(font.getYOffset(), 0);
    // 'g' reaches 13 rows below the top, within the line height.
    EXPECT_EQ(font.getGlyphHeight(), 14);
    // The vertical offset is the ascender minus top: 10 - 10 = 0 for 'A' and 10 - 6 = 4 for 'g'.
    EXPECT_EQ(font.getGlyphOffset('A'), Point(1, 0));
    EXPECT_EQ(font.getGlyphOffset('g'), Point(0, 4));
    EXPECT_EQ(font.getGlyphSize('A'), Size(8, 10));
    EXPECT_EQ(font.getGlyphAdvance('A'), 9);
    EXPECT_EQ(font.getGlyphTextureCoords('A'), Rect(0, 0, 8, 10));
}

TEST(TTFGlyphTable, aGlyphAboveTheAscenderMovesEveryGlyphDownAndTheFontGrows)
{
    TTFGlyphs glyphs;
    glyphs['A'] = glyph(Size(8, 10), 0, 10, 9);
    // Three rows above the ascender, nine below it.
    glyphs[0xC1] = glyph(Size(8, 15), 0, 13, 9);
    BitmapFont font("test");
    applyTTFGlyphs(font, glyphs, kMetrics);

    // The highest glyph has 10 - 13 = -3, so 3 is added to every offset to keep them from going
    // negative. Its 15 rows then exceed the line height of 14 and set the font height.
    EXPECT_EQ(font.getYOffset(), 3);
    EXPECT_EQ(font.getGlyphHeight(), 15);
    EXPECT_EQ(font.getGlyphOffset('A'), Point(0, 3));
    EXPECT_EQ(font.getGlyphOffset(0xC1), Point(0, 0));
}

TEST(TTFGlyphTable, advancesFallBackToTheWidthAndUnloadedGlyphsTakeNoRoom)
{
    TTFGlyphs glyphs;
    glyphs['a'] = glyph(Size(5, 6), 2, 6, 0);
    glyphs['b'] = glyph(Size(5, 6), -2, 6, 0);
    // 'c' is left as the face gave nothing for it.
    BitmapFont font("test");
    applyTTFGlyphs(font, glyphs, kMetrics);

    // The fallback is the width plus a left bearing above zero: 5 + 2 = 7 for 'a', but plain 5 for
    // 'b', whose bearing is -2.
    EXPECT_EQ(font.getGlyphAdvance('a'), 7);
    EXPECT_EQ(font.getGlyphAdvance('b'), 5);
    EXPECT_EQ(font.getGlyphSize('c'), Size(-1, -1));
    EXPECT_EQ(font.getGlyphAdvance('c'), 0);
    EXPECT_EQ(font.getGlyphOffset('c'), Point(0, 0));
    EXPECT_FALSE(font.getGlyphTextureCoords('c').isValid());
}

TEST(TTFGlyphTable, theFixedGlyphs)
{
    TTFGlyphs glyphs;
    glyphs[' '] = glyph(Size(0, 0), 0, 0, 0);
    glyphs[127] = glyph(Size(7, 9), 1, 9, 8);
    BitmapFont font("test");
    applyTTFGlyphs(font, glyphs, kMetrics);

    // A space without advance takes a third of the pixel size, and is never drawn.
    EXPECT_EQ(font.getGlyphAdvance(' '), 4);
    EXPECT_EQ(font.getGlyphSize(' '), Size(0, 0));
    // Glyph 127 keeps its height, but its width and advance are forced to 1 whatever the face
    // gave.
    EXPECT_EQ(font.getGlyphSize(127), Size(1, 9));
    EXPECT_EQ(font.getGlyphAdvance(127), 1);
    // The line feed is as tall as the font and does not move the pen.
    EXPECT_EQ(font.getGlyphSize('\n'), Size(1, 14));
    EXPECT_EQ(font.getGlyphAdvance('\n'), 0);

    // Applying again to the same font replaces the earlier values. The face's own advance now wins
    // over the fallback, while the bearings of the space are still dropped.
    glyphs[' '] = glyph(Size(0, 0), 2, 3, 5);
    applyTTFGlyphs(font, glyphs, kMetrics);
    EXPECT_EQ(font.getGlyphAdvance(' '), 5);
    EXPECT_EQ(font.getGlyphOffset(' '), Point(0, 0));
}
