/*
 * Checks the string rules that lead from a requested font file to the paths tried for it and to
 * the name of the loaded font. None of them needs a font file to exist.
 */
#include <framework/core/color.h>
#include <framework/graphics/text/ttffontname.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(TTFNames, theExtensionIsAddedUnlessTheNameEndsInOneOfAnyCase)
{
    struct Case
    {
        const char* file;
        const char* expected;
    };
    // Just the end of the whole string counts: ".ttf" inside a folder name does not, and an
    // unknown extension is kept with ".ttf" added after it.
    const Case cases[] = {
        {"Sans", "Sans.ttf"},
        {"Sans.ttf", "Sans.ttf"},
        {"Sans.TTF", "Sans.TTF"},
        {"Sans.OTF", "Sans.OTF"},
        {"Sans.woff", "Sans.woff.ttf"},
        {"my.ttf/Sans", "my.ttf/Sans.ttf"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(ttfnames::withFontExtension(row.file), row.expected);
    }
}

TEST(TTFNames, aNameIsSearchedInTheFontFoldersUnlessItStartsAtTheRoot)
{
    // The order matters to a caller that takes the first match: the name as given comes before the
    // font folders.
    EXPECT_EQ(ttfnames::candidatePaths("Sans.ttf"),
        (std::vector<std::string>{"Sans.ttf", "/data/fonts/ttf/Sans.ttf", "data/fonts/ttf/Sans.ttf"}));
    EXPECT_EQ(ttfnames::candidatePaths("/fonts/Sans.ttf"), (std::vector<std::string>{"/fonts/Sans.ttf"}));
}

TEST(TTFNames, theFontNameHoldsTheStemTheSizeAndTheStroke)
{
    struct Case
    {
        const char* file;
        int size;
        int strokeWidth;
        Color strokeColor;
        const char* expected;
    };
    // The stroke part appears for widths above zero; zero and -2 both leave it out. The colour is
    // written as red, green, blue and alpha in hex, so (255, 16, 1, 128) gives ff100180.
    const Case cases[] = {
        {"fonts/Sans.ttf", 14, 1, Color(0, 0, 0, 255), "Sans_14_s1_000000ff"},
        {"Sans.ttf", 12, 0, Color(0, 0, 0, 255), "Sans_12"},
        {"Sans", 12, -2, Color(255, 0, 0, 255), "Sans_12"},
        {"/data/fonts/ttf/Sans.ttf", 16, 2, Color(255, 16, 1, 128), "Sans_16_s2_ff100180"},
        {"C:\\fonts\\Serif.otf", 9, 0, Color::black, "Serif_9"},
        // The stem ends at the first dot, even one in a folder's name.
        {"my.fonts/Sans.ttf", 14, 0, Color::black, "my_14"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        EXPECT_EQ(ttfnames::fontName(row.file, row.size, row.strokeWidth, row.strokeColor), row.expected);
    }
}
