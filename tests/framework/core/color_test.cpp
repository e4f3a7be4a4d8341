/*
 * Checks Color as parsed text, as a packed 32-bit word, as floats and as written hex. The parsing
 * cases are parameterised suites: castsFully streams a text into a colour and demands the whole of
 * it, and bytes turns the result into comparable channels. Failure has three faces, tested
 * together: the stream operator sets the fail bit, the text constructor falls back to white, and
 * fromText throws.
 */
#include <framework/core/color.h>
#include <framework/core/csscolors.h>
#include <framework/core/exception.h>

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

namespace {

struct Rgba
{
    int r, g, b, a;
    bool operator==(const Rgba&) const = default;
};

Rgba bytes(const Color& color)
{
    return {color.r(), color.g(), color.b(), color.a()};
}

// A cast succeeds when the read neither failed nor stopped short of the end.
bool castsFully(const std::string& text, Color& color)
{
    std::istringstream in(text);
    in >> color;
    return !in.fail() && in.peek() == std::char_traits<char>::eof();
}

struct ParseCase
{
    const char* text;
    Rgba expected;
};

class ColorTextTest : public testing::TestWithParam<ParseCase>
{};

TEST_P(ColorTextTest, readsTheWholeText)
{
    Color color;
    ASSERT_TRUE(castsFully(GetParam().text, color));
    EXPECT_EQ(bytes(color), GetParam().expected);
    EXPECT_EQ(bytes(Color(GetParam().text)), GetParam().expected);
}

// Short forms double their digits: the c in #f00c becomes cc, which is 204.
INSTANTIATE_TEST_SUITE_P(Hex, ColorTextTest,
    testing::Values(ParseCase{"#f00", {255, 0, 0, 255}}, ParseCase{"#ff0000", {255, 0, 0, 255}}, ParseCase{"#f00c", {255, 0, 0, 204}},
        ParseCase{"#11223344", {17, 34, 51, 68}}, ParseCase{"#AbCdEf", {171, 205, 239, 255}}));

// The fixed names match by exact case and come first; other spellings fall through to the CSS
// table, which ignores case. So green gives 0,255,0 but Green gives the CSS value 0,128,0.
INSTANTIATE_TEST_SUITE_P(FixedNamesWinOverCss, ColorTextTest,
    testing::Values(ParseCase{"green", {0, 255, 0, 255}}, ParseCase{"Green", {0, 128, 0, 255}}, ParseCase{"gray", {160, 160, 160, 255}},
        ParseCase{"grey", {128, 128, 128, 255}}, ParseCase{"pink", {255, 0, 255, 255}}, ParseCase{"PINK", {255, 192, 203, 255}},
        ParseCase{"teal", {0, 255, 255, 255}}, ParseCase{"orange", {255, 140, 0, 255}}, ParseCase{"darkRed", {128, 0, 0, 255}},
        ParseCase{"darkred", {139, 0, 0, 255}}, ParseCase{"lightGray", {192, 192, 192, 255}}, ParseCase{"alpha", {0, 0, 0, 0}},
        ParseCase{"transparent", {0, 0, 0, 0}}, ParseCase{"TransParent", {0, 0, 0, 0}}));

INSTANTIATE_TEST_SUITE_P(CssNames, ColorTextTest,
    testing::Values(ParseCase{"rebeccapurple", {102, 51, 153, 255}}, ParseCase{"aliceblue", {240, 248, 255, 255}},
        ParseCase{"YellowGreen", {154, 205, 50, 255}}, ParseCase{"lightgoldenrodyellow", {250, 250, 210, 255}},
        ParseCase{"darkslategrey", {47, 79, 79, 255}}, ParseCase{"  navy", {0, 0, 128, 255}}));

INSTANTIATE_TEST_SUITE_P(Rgb, ColorTextTest,
    testing::Values(ParseCase{"rgb(255,0,0)", {255, 0, 0, 255}}, ParseCase{"rgb(1, 2, 3)", {1, 2, 3, 255}},
        ParseCase{"rgb( 1 , 2 , 3 )  ", {1, 2, 3, 255}}, ParseCase{"rgb(300,-5,50%)", {255, 0, 128, 255}},
        ParseCase{"rgb(+7,8px,9)", {7, 8, 9, 255}}, ParseCase{"rgb(99999999999999999999,0,0)", {255, 0, 0, 255}},
        ParseCase{"rgb(1e999%,-1e999%,1e-999%)", {255, 0, 0, 255}}, ParseCase{"rgba(1,2,3,0.5)", {1, 2, 3, 128}},
        ParseCase{"rgba(1,2,3,50%)", {1, 2, 3, 128}}, ParseCase{"rgba(1,2,3,1)", {1, 2, 3, 1}},
        ParseCase{"rgba(1,2,3,1.0)", {1, 2, 3, 255}}, ParseCase{"rgba(1,2,3,2e0)", {1, 2, 3, 255}}));

// Hue wraps around the circle, so -240 equals 120. Saturation and lightness may be percentages or
// fractions: 1 and 0.5 mean 100% and 50%.
INSTANTIATE_TEST_SUITE_P(Hsl, ColorTextTest,
    testing::Values(ParseCase{"hsl(0,100%,50%)", {255, 0, 0, 255}}, ParseCase{"hsl(120,100%,50%)", {0, 255, 0, 255}},
        ParseCase{"hsl(-240,100%,50%)", {0, 255, 0, 255}}, ParseCase{"hsl(240, 100%, 50%)", {0, 0, 255, 255}},
        ParseCase{"hsl(0,0%,50%)", {128, 128, 128, 255}}, ParseCase{"hsl(120deg,100%,25%)", {0, 128, 0, 255}},
        ParseCase{"hsl(0,1,0.5)", {255, 0, 0, 255}}, ParseCase{"hsla(240,100%,50%,0.5)", {0, 0, 255, 128}}));

// Texts that are not colours: the read fails, no exception escapes, and the
// colour keeps its value.
class ColorTextFailureTest : public testing::TestWithParam<const char*>
{};

TEST_P(ColorTextFailureTest, failsWithoutThrowingAndKeepsTheColour)
{
    // Differs from the default white, so a failed read that resets the colour would be noticed.
    const Color before(10, 20, 30, 40);
    Color color = before;
    bool cast = true;
    EXPECT_NO_THROW(cast = castsFully(GetParam(), color));
    EXPECT_FALSE(cast);
    EXPECT_EQ(color, before);
    EXPECT_EQ(Color(GetParam()), Color::white);
    EXPECT_THROW(Color::fromText(GetParam()), stdext::cast_exception);
}

INSTANTIATE_TEST_SUITE_P(All, ColorTextFailureTest,
    testing::Values("", "   ", "#", "#f0000", "#f000000", "#f00000000", " #f00", "#1z2z3z", "#ggg", "#12345z", "#-12", "nonsense", "Alpha",
        "Gray1", "rgba(1,2,3)", "rgb(1,2,3,4)", "rgb(1,,3)", "rgb(,2,3)", "rgb()", "rgb(a,b,c)", "rgb(1,2,%)", "rgba(1,2,3,.)",
        "rgba(1,2,3,x.5)", "hsl(abc,50%,50%)", "hsl(0,x%,50%)", "hsla(0,100%,50%)", "rgb"));

TEST(Color, failedReadLeavesTheStreamWhereTheTextBegan)
{
    struct Case
    {
        const char* text;
        // Skipped blanks stay consumed after a failure; the stream goes back to the first
        // character of the text itself.
        std::streampos start;
    };
    for (const Case& row : {Case{"#f0000", 0}, Case{"#1z2z3z", 0}, Case{"  nonsense", 2}, Case{"rgba(1, 2, 3)", 0}}) {
        SCOPED_TRACE(row.text);
        std::istringstream in(row.text);
        Color color;
        in >> color;
        ASSERT_TRUE(in.fail());
        // tellg reports -1 while the fail bit is set, so it is cleared first.
        in.clear();
        EXPECT_EQ(in.tellg(), row.start);
    }
}

// rgb(0, 0, 255) holds blanks yet is one colour: the reader has to stop at its closing bracket and
// leave navy for the next read.
TEST(Color, readsOneColourOfSeveral)
{
    // A "#" must come first: a blank before it is not skipped.
    std::istringstream in("#00ff00 red rgb(0, 0, 255) navy");
    Color first, second, third, fourth;
    in >> first >> second >> third >> fourth;
    ASSERT_FALSE(in.fail());
    EXPECT_EQ(bytes(first), (Rgba{0, 255, 0, 255}));
    EXPECT_EQ(bytes(second), (Rgba{255, 0, 0, 255}));
    EXPECT_EQ(bytes(third), (Rgba{0, 0, 255, 255}));
    EXPECT_EQ(bytes(fourth), (Rgba{0, 0, 128, 255}));
}

TEST(Color, everyCssNameIsFoundInAnyLetterCase)
{
    EXPECT_EQ(kCssNamedColors.size(), 148u);
    for (const CssNamedColor& entry : kCssNamedColors) {
        std::string upper(entry.name);
        for (char& c : upper)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        SCOPED_TRACE(upper);
        Color color;
        ASSERT_TRUE(castsFully(upper, color));
        // The table holds 0xRRGGBB while the packed word keeps red lowest, so red and blue swap
        // ends and full alpha is added: 0x663399 becomes 0xff993366.
        EXPECT_EQ(color.rgba(), (entry.rgb >> 16) | (entry.rgb & 0xff00) | (entry.rgb & 0xff) << 16 | 0xff000000u);
    }
}

TEST(Color, from8bit)
{
    struct Case
    {
        int index;
        float brightness;
        Rgba expected;
    };
    const Case cases[] = {
        {215, 1.0f, {255, 255, 255, 255}},
        {180, 1.0f, {255, 0, 0, 255}},
        {43, 1.0f, {51, 51, 51, 255}},
        {1, 1.0f, {0, 0, 51, 255}},
        {215, 0.5f, {127, 127, 127, 255}},
        {0, 1.0f, {0, 0, 0, 0}},
        {216, 1.0f, {0, 0, 0, 0}},
        {-1, 1.0f, {0, 0, 0, 0}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.index);
        EXPECT_EQ(bytes(Color::from8bit(row.index, row.brightness)), row.expected);
    }
}

TEST(Color, channelsScaleByTheFloatNearestToOneOver255)
{
    // 300 is 0x12c: aF still sees 300, but the packed word has room for 0x2c alone.
    const Color color(255, 128, 0, 300);
    EXPECT_EQ(color.rF(), 1.0f);
    EXPECT_EQ(color.gF(), 128 * (1.0f / 255.0f));
    EXPECT_EQ(color.aF(), 300 * (1.0f / 255.0f)); // not clamped
    EXPECT_EQ(color.rgba(), 0x2c0080ffu); // 300 keeps its low 8 bits
}

TEST(Color, packedWordRoundTrips)
{
    const Color color(0x80402010u);
    EXPECT_EQ(bytes(color), (Rgba{0x10, 0x20, 0x40, 0x80}));
    EXPECT_EQ(color.rgba(), 0x80402010u);
}

TEST(Color, settersRebuildThePackedWord)
{
    Color color(10, 20, 30, 40);
    // 300 is cut to its low byte 0x2c, so the channel reads back as 44.
    color.setRed(300);
    EXPECT_EQ(color.rgba(), 0x281e142cu);
    // 0.5 * 255 is truncated to 127, whereas an alpha of 0.5 in a text rounds to 128.
    color.setAlphaF(0.5f);
    EXPECT_EQ(bytes(color), (Rgba{44, 20, 30, 127}));
}

// The text runs red, green, blue, alpha, the reverse of the byte order in the packed word's hex
// form.
TEST(Color, writesEightLowerCaseHexDigits)
{
    std::ostringstream out;
    out << Color::white << ' ' << Color(1, 2, 171, 4) << ' ' << Color::transparent;
    EXPECT_EQ(out.str(), "#ffffffff #0102ab04 #00000000");
}

TEST(Color, constants)
{
    EXPECT_EQ(Color().rgba(), 0xffffffffu);
    EXPECT_EQ(Color::white, Color());
    EXPECT_EQ(Color::black.rgba(), 0xff000000u);
    EXPECT_EQ(Color::transparent.rgba(), 0u);
}

}
