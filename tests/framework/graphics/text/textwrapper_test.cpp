/*
 * Checks how BitmapFont::wrapText breaks text to a pixel width, using a synthetic font whose equal
 * glyph widths make each break computable by hand. A table covers break opportunities, hyphens and
 * malformed bytes; the tests after it cover oversized glyphs, the colour positions that wrapText
 * rewrites in place, and spacing between glyphs.
 */
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/textwrapoptions.h>

#include <support/colors.h>
#include <support/syntheticfont.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every glyph of the synthetic font is 6 pixels wide, the space too.
struct WrapCase
{
    const char* name;
    std::string text;
    // In pixels. Zero turns wrapping off, as the last row shows.
    int maxWidth;
    TextWrapOptions options;
    std::string wrapped;
};

// A line may be exactly as wide as the limit: "abc def" is 7 * 6 = 42 pixels and fits 42, but at
// 41 the break goes back to the space.
TEST(TextWrapperTest, linesBreakAtTheLastOpportunityOrBeforeTheGlyphThatOverflows)
{
    const TextWrapOptions manual{.hyphens = Hyphens::Manual};
    const TextWrapOptions autoHyphens{.hyphens = Hyphens::Auto};
    const TextWrapOptions breakWord{.overflowWrap = OverflowWrap::BreakWord, .hyphens = Hyphens::Auto};
    const TextWrapOptions breakAll{.wordBreak = WordBreak::BreakAll, .hyphens = Hyphens::Auto};
    const TextWrapOptions keepCjk{.hyphens = Hyphens::Auto, .keepCJK = true};
    // Widths count bytes, since each byte of a UTF-8 sequence is a glyph: a CJK character takes 18
    // pixels, so two fit in 40 and a third does not. An inserted hyphen is not counted, so "abc-"
    // may stand in a width of 20 although it would measure 24.
    const std::vector<WrapCase> cases = {
        {"fits", "abc def", 42, {}, "abc def"},
        {"the space ends the first line", "abc def", 41, {}, "abc \ndef"},
        {"a tab comes out as a space", "ab\tcd", 100, {}, "ab cd"},
        {"line feeds start over", "abc\nabc", 18, {}, "abc\nabc"},
        {"a long word breaks before the overflowing glyph", "abcdefgh", 20, {}, "abc\ndef\ngh"},
        {"automatic hyphens alone do not break words", "abcdefgh", 20, autoHyphens, "abc\ndef\ngh"},
        {"break-word hyphenates with automatic hyphens", "abcdefgh", 20, breakWord, "abc-\ndef-\ngh"},
        {"break-all hyphenates with automatic hyphens", "abcdefgh", 20, breakAll, "abc-\ndef-\ngh"},
        {"after a hyphen", "ab-cd", 24, {}, "ab-\ncd"},
        {"a soft hyphen shows where it breaks", "abc\u00ADdef", 30, manual, "abc-\ndef"},
        {"a soft hyphen without hyphens is a bare break", "abc\u00ADdef", 30, {}, "abc\ndef"},
        {"a soft hyphen that does not break disappears", "abc\u00ADdef", 100, manual, "abcdef"},
        {"a soft hyphen is plain text when switched off", "ab\u00ADcd", 100, {.softHyphen = false}, "ab\u00ADcd"},
        {"a zero-width space breaks and disappears", "abc\u200Bdef", 30, {}, "abc\ndef"},
        {"a no-break space joins words", "ab cd\u00A0ef", 40, {}, "ab \ncd\u00A0ef"},
        {"a plain space there would break", "ab cd ef", 40, {}, "ab cd \nef"},
        {"a word joiner joins words", "ab cd\u2060ef", 45, {}, "ab \ncd\u2060ef"},
        {"a space that overflows starts the next line", "abcd ef", 24, {}, "abcd\n ef"},
        {"CJK breaks anywhere", "\u65e5\u672c\u8a9e", 40, autoHyphens, "\u65e5\u672c-\n\u8a9e"},
        {"kept CJK breaks as a word", "\u65e5\u672c\u8a9e", 40, keepCjk, "\u65e5\u672c\n\u8a9e"},
        {"bytes that start no sequence are glyphs of their own", "a\xE9\xE2\x82", 100, {}, "a\xE9\xE2\x82"},
        {"a cut sequence breaks as single bytes", "abc\xE2\x82", 20, {}, "abc\n\xE2\x82"},
        {"an empty text", "", 10, {}, ""},
        {"no width leaves the text alone", "abc def", 0, {}, "abc def"},
    };
    const auto font = makeSyntheticFont();
    for (const WrapCase& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(font->wrapText(row.text, row.maxWidth, row.options), row.wrapped);
    }
}

TEST(TextWrapperTest, aGlyphWiderThanTheWidthDoesNotOpenAnEmptyLine)
{
    const auto font = makeSyntheticFont();
    font->setGlyphAdvance('W', 50);
    // A break is placed before an overflowing glyph when the line already holds something. 'W'
    // alone stays put at 50 pixels in a width of 20, while 'a' before it gives the break a line to
    // end.
    EXPECT_EQ(font->wrapText("W", 20, {}), "W");
    EXPECT_EQ(font->wrapText("aW", 20, {}), "a\nW");
}

TEST(TextWrapperTest, coloursMoveWithTheInsertedBreaks)
{
    const auto font = makeSyntheticFont();
    // Each colour starts at a byte index. Green starts at the 'd', index 4, and the line feed
    // inserted before it moves it to 5.
    TextColors colors = {{0, kRed}, {4, kGreen}};
    EXPECT_EQ(font->wrapText("abc def", 41, {}, &colors), "abc \ndef");
    EXPECT_EQ(colors, (TextColors{{0, kRed}, {5, kGreen}}));

    // A soft hyphen's break inserts two characters before the colour.
    colors = {{0, kRed}, {3, kGreen}};
    // Green starts on the soft hyphen itself, which is not copied to the output, so it passes to
    // the 'd', at index 5 of the wrapped text.
    EXPECT_EQ(font->wrapText("abc\u00ADdef", 30, {.hyphens = Hyphens::Manual}, &colors), "abc-\ndef");
    EXPECT_EQ(colors, (TextColors{{0, kRed}, {5, kGreen}}));
}

TEST(TextWrapperTest, aLineIsAsWideAsItsTextsSizeSpacedBetweenGlyphs)
{
    const auto font = makeSyntheticFont({.glyphWidth = 6, .glyphHeight = 10, .spacing = {2, 0}});
    // Seven glyphs of 6 and the six spacings between them: 54, as the text's
    // size says, so a box of its own size holds it on one line.
    ASSERT_EQ(font->getTextSize("abc def").width, 54);
    EXPECT_EQ(font->wrapText("abc def", 54, {}), "abc def");
    EXPECT_EQ(font->wrapText("abc def", 53, {}), "abc \ndef");
    // A sequence of three bytes is three glyphs, spaced from what follows.
    ASSERT_EQ(font->getTextSize("ab\u65e5").width, 38);
    // Five glyphs and four spacings make 5 * 6 + 4 * 2 = 38. One pixel less moves the whole
    // three-byte sequence down, never a part of it.
    EXPECT_EQ(font->wrapText("ab\u65e5", 38, {}), "ab\u65e5");
    EXPECT_EQ(font->wrapText("ab\u65e5", 37, {}), "ab\n\u65e5");
    // Four glyphs and three spacings: 4 * 6 + 3 * 2 = 30.
    EXPECT_EQ(font->wrapText("\u65e5a", 30, {}), "\u65e5a");
    EXPECT_EQ(font->wrapText("\u65e5a", 29, {}), "\u65e5\na");
}

}
