/*
 * Checks the conversions between UTF-8, UTF-16 and Latin-1 on valid and broken text. UTF-8 and
 * UTF-16 convert to each other without loss, while the way to Latin-1 drops characters it cannot
 * hold and most control characters. Invalid input gives an empty string rather than a partial or
 * repaired one.
 */
#include <framework/core/unicode.h>

#include <gtest/gtest.h>

namespace {

struct ValidCase
{
    const char* name;
    std::string utf8;
    std::u16string utf16;
    std::string latin1;
};

// Some literals are split in two because a hex escape takes in every hex digit that follows:
// "\x9Fb" would be read as one escape, not as a byte and the letter b.
const ValidCase kValidCases[] = {
    {"empty", "", u"", ""},
    {"ascii", "Hello, world", u"Hello, world", "Hello, world"},
    {"accented latin letter", "caf\xC3\xA9", u"caf\u00E9", "caf\xE9"},
    {"top of latin-1", "\xC3\xBF", u"\u00FF", "\xFF"},
    {"tab, line feed and carriage return stay", "a\tb\nc\r", u"a\tb\nc\r", "a\tb\nc\r"},
    {"other controls are dropped",
        std::string("a\x01\x1F\x7F", 4) +
            "\xC2\x80\xC2\x9F"
            "b",
        u"a\u0001\u001F\u007F\u0080\u009Fb",
        "a\x7F"
        "b"},
    {"no-break space is the first kept above the controls", "\xC2\xA0", u"\u00A0", "\xA0"},
    {"beyond latin-1 is dropped", "z\xC5\xBE\xE2\x82\xAC", u"z\u017E\u20AC", "z"},
    {"top of the basic plane", "\xEF\xBF\xBF", u"\uFFFF", ""},
    {"astral code point takes a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600", ""},
    {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF", ""},
};

TEST(Unicode, convertsValidTextBothWays)
{
    for (const ValidCase& row : kValidCases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stdext::utf8_to_utf16(row.utf8), row.utf16);
        EXPECT_EQ(stdext::utf16_to_utf8(row.utf16), row.utf8);
        // Latin-1 is compared in this direction alone, since dropped characters cannot be brought
        // back.
        EXPECT_EQ(stdext::utf8_to_latin1(row.utf8), row.latin1);
    }
}

TEST(Unicode, latin1RoundTripsEveryKeptByte)
{
    std::string all;
    for (int byte = 0; byte < 256; ++byte)
        all.push_back(static_cast<char>(byte));
    const std::string utf8 = stdext::latin1_to_utf8(all);
    // The 128 bytes below 0x80 stay single and the 128 above become two bytes each, 384 in total.
    EXPECT_EQ(utf8.size(), 128u + 2 * 128u);

    std::string kept;
    for (const char c : all) {
        const auto byte = static_cast<unsigned char>(c);
        // This mirrors the filter of utf8_to_latin1. It drops 29 controls below 0x20 and the 32
        // from 0x80 to 0x9F, so 195 of the 256 bytes are left; 0x7F stays although it is a
        // control.
        if (byte == '\t' || byte == '\n' || byte == '\r' || (byte >= 0x20 && byte < 0x80) || byte >= 0xA0)
            kept.push_back(c);
    }
    EXPECT_EQ(stdext::utf8_to_latin1(utf8), kept);
}

TEST(Unicode, invalidUtf8GivesEmptyResults)
{
    // One bad sequence empties the whole result, even after good text as in "ab\x80". An overlong
    // form is refused although its bits decode: 0xC0 0xAF would give 0x2F, which fits in one byte.
    const struct
    {
        const char* name;
        std::string utf8;
    } rows[] = {
        {"lone continuation byte", "ab\x80"},
        {"truncated two-byte sequence", "ab\xC3"},
        {"truncated four-byte sequence", "\xF0\x9F\x98"},
        {"overlong slash", "\xC0\xAF"},
        {"overlong three-byte zero", "\xE0\x80\x80"},
        {"encoded high surrogate", "\xED\xA0\x80"},
        {"encoded low surrogate", "\xED\xBF\xBF"},
        {"above U+10FFFF", "\xF4\x90\x80\x80"},
        {"invalid lead byte", "\xFF"},
        {"start byte where a continuation belongs", "\xC3\xC3\xA9"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stdext::utf8_to_utf16(row.utf8), u"");
        EXPECT_EQ(stdext::utf8_to_latin1(row.utf8), "");
    }
}

TEST(Unicode, unpairedSurrogatesGiveEmptyResults)
{
    // A high surrogate counts only when a low one follows directly, so the same two units that
    // make a valid pair fail in reverse order.
    const struct
    {
        const char* name;
        std::u16string utf16;
    } rows[] = {
        {"high surrogate at the end", u"ab\xD83D"},
        {"high surrogate before a plain unit",
            u"\xD83D"
            "a"},
        {"two high surrogates", u"\xD83D\xD83D"},
        {"lone low surrogate", u"a\xDE00"},
        {"reversed pair", u"\xDE00\xD83D"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(stdext::utf16_to_utf8(row.utf16), "");
    }
}

}
