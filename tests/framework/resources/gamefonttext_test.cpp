/*
 * Runs parseTrueTypeFontText over a table of texts of the form file|size|stroke width|stroke
 * colour and compares the resulting request part by part.
 */
#include <framework/resources/gamefonttext.h>

#include <gtest/gtest.h>

#include <optional>

TEST(GameFontText, trueTypeDescriptionsAndFontNames)
{
    struct Case
    {
        const char* text;
        // Empty when the text is no TrueType description, so that a caller can treat it as a font
        // name.
        std::optional<TrueTypeFontRequest> expected;
    };
    const Color red(255, 0, 0);
    // Only the size decides whether there is a request: it must begin with an integer above 0 that
    // fits an int, so "Sans|0|1" and "Sans|99999999999" give none. The later parts are forgiving:
    // a bad or negative stroke width becomes 0 and an unknown colour black.
    const Case cases[] = {
        {"verdana-11px-rounded", std::nullopt},
        {"", std::nullopt},
        {"Sans|14", TrueTypeFontRequest{"Sans", 14, 0, Color::black}},
        {"Sans.ttf|14|1|#ff0000", TrueTypeFontRequest{"Sans.ttf", 14, 1, red}},
        {"Sans|14|2|red|ignored", TrueTypeFontRequest{"Sans", 14, 2, red}},
        // Integers read as std::stoi reads them: blanks and a sign before,
        // anything after.
        {"Sans| +14px| 3x", TrueTypeFontRequest{"Sans", 14, 3, Color::black}},
        {"Sans|14|", TrueTypeFontRequest{"Sans", 14, 0, Color::black}},
        {"|14", TrueTypeFontRequest{"", 14, 0, Color::black}},
        {"Sans|14|-3", TrueTypeFontRequest{"Sans", 14, 0, Color::black}},
        {"Sans|14|thin|nocolour", TrueTypeFontRequest{"Sans", 14, 0, Color::black}},
        {"Sans|14||red", TrueTypeFontRequest{"Sans", 14, 0, red}},
        {"Sans|", std::nullopt},
        {"Sans|large", std::nullopt},
        {"Sans||14", std::nullopt},
        {"Sans|0|1", std::nullopt},
        {"Sans|-12", std::nullopt},
        {"Sans|99999999999", std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.text);
        const std::optional<TrueTypeFontRequest> request = parseTrueTypeFontText(row.text);
        // An ASSERT, since the lines below dereference both optionals; a mismatch ends the test.
        ASSERT_EQ(request.has_value(), row.expected.has_value());
        if (!request)
            continue;
        EXPECT_EQ(request->file, row.expected->file);
        EXPECT_EQ(request->size, row.expected->size);
        EXPECT_EQ(request->strokeWidth, row.expected->strokeWidth);
        EXPECT_EQ(request->strokeColor, row.expected->strokeColor);
    }
}
