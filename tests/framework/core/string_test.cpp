/*
 * Runs the trimming, whitespace-erasing, lower-casing and splitting helpers over tables of texts
 * and expected results. The first three kinds change their argument in place, so the tests hand
 * them copies or a local string. Bytes above 0x7F must come through unchanged, which keeps UTF-8
 * text whole.
 */
#include <framework/core/string.h>

#include <gtest/gtest.h>

namespace {

// Joined to both ends of a text, this shows that a mixed run of whitespace goes as a whole, not
// just its outermost character.
const std::string kAllWhitespace = " \t\n\v\f\r";

TEST(Trim, removesTheSixAsciiWhitespaceCharactersOnly)
{
    const struct
    {
        const char* name;
        std::string text, left, right, both, erased;
    } rows[] = {
        {"plain", "a b", "a b", "a b", "a b", "ab"},
        {"every whitespace kind", kAllWhitespace + "x y" + kAllWhitespace, "x y" + kAllWhitespace, kAllWhitespace + "x y", "x y", "xy"},
        {"only whitespace", kAllWhitespace, "", "", "", ""},
        {"empty", "", "", "", "", ""},
        // A no-break space (U+00A0) in UTF-8 and a lone byte 0xA0 are not whitespace.
        {"bytes above 0x7f stay", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0", "\xC2\xA0x\xA0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string left = row.text, right = row.text, both = row.text, erased = row.text;
        stdext::ltrim(left);
        stdext::rtrim(right);
        stdext::trim(both);
        stdext::eraseWhiteSpace(erased);
        EXPECT_EQ(left, row.left);
        EXPECT_EQ(right, row.right);
        EXPECT_EQ(both, row.both);
        EXPECT_EQ(erased, row.erased);
    }
}

TEST(Tolower, foldsAsciiCapitalsOnly)
{
    // '@' and '[' are the ASCII neighbours of 'A' and 'Z', so they catch a range that is one too
    // wide. The last two bytes are a capital E with acute in UTF-8, which must not be folded.
    std::string text = "AbZ-09[@]\xC3\x89";
    stdext::tolower(text);
    EXPECT_EQ(text, "abz-09[@]\xC3\x89");
}

TEST(Split, yieldsTheNonEmptyRunsBetweenSeparators)
{
    using Pieces = std::vector<std::string>;
    // The separators are a set of characters, not one string: " ;" cuts "a b;c" at the space and
    // at the semicolon. With an empty set the text comes back as a single piece.
    const struct
    {
        const char* text;
        const char* separators;
        Pieces pieces;
    } rows[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {",,a,,b,", ",", {"a", "b"}},
        {"a b;c", " ;", {"a", "b", "c"}},
        {"abc", "", {"abc"}},
        {"", ",", {}},
        {",,,", ",", {}},
        {"base64:data:more", ":", {"base64", "data", "more"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(stdext::split(row.text, row.separators), row.pieces);
    }
    EXPECT_EQ(stdext::split<std::string_view>("x:y", ":"), (std::vector<std::string_view>{"x", "y"}));
}

}
