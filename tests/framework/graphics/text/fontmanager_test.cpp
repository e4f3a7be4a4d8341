/*
 * Checks how fonts are imported from descriptors with a glyph image and from TrueType files, and
 * which font becomes the default or the widget default. The fixture writes the image, the tests
 * write descriptors or font files beside it, import them through a fresh manager and look at the
 * font registered under its name. Since the texture cache is global, the fixture clears it before
 * and after each test. importFont reports failure by its result and a log message, so the failing
 * cases check both.
 */
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/ttfloader.h>

#include <support/logcapture.h>
#include <support/pngbuilder.h>
#include <support/truetypefont.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A glyph image of 4 x 5 cells, four to a row, two rows (glyphs 32 to 39):
// the glyph of cell i (from 1) has one opaque pixel in column i % 4 of row
// 1, so it measures i % 4 + 1 wide. Cell 5 also has a pixel in its last
// column at row 4, below the font's height of 3 rows.
std::string glyphImage()
{
    constexpr int kWidth = 16;
    constexpr int kHeight = 10;
    Bytes pixels(kWidth * kHeight * 4, 0);
    // Sets the alpha byte of one pixel, the last of its four. The rest of the image stays
    // transparent.
    const auto setOpaque = [&pixels](int x, int y) { pixels[(static_cast<size_t>(y) * kWidth + x) * 4 + 3] = 255; };
    // Starts at 1 because cell 0 is the space, whose width comes from the descriptor. Cell 6 gets
    // its pixel at x 2 * 4 + 2 = 10 and y 5 + 1 = 6.
    for (int cell = 1; cell < 8; ++cell)
        setOpaque((cell % 4) * 4 + cell % 4, (cell / 4) * 5 + 1);
    // If the whole cell were measured, this pixel at x 7, y 9 would make the glyph 4 wide instead
    // of 2.
    setOpaque(1 * 4 + 3, 5 + 4);
    const Bytes file = PngBuilder::rgbaImage(kWidth, kHeight, pixels);
    return {file.begin(), file.end()};
}

// The texture is named without folder or extension and is found as glyphs.png beside the
// descriptor. Extra keys must be whole lines, indented by two blanks and ended by a newline.
std::string descriptor(std::string_view name, std::string_view extraKeys = {})
{
    return fmt::format("Font\n  name: {}\n  texture: glyphs\n  glyph-size: 4 5\n  height: 3\n  space-width: 2\n{}", name, extraKeys);
}

class FontManagerTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        TTFLoader::init();
        // An entry left in the cache could give a test the texture of an earlier one under the
        // same path.
        g_textures.clearCache();
        writeReal("work/fonts/glyphs.png", glyphImage());
    }

    void TearDown() override { g_textures.clearCache(); }

    void writeDescriptor(std::string_view file, const std::string& text) { writeReal("work/fonts/" + std::string(file), text); }

    BitmapFontPtr importDescriptor(std::string_view name, std::string_view extraKeys = {})
    {
        writeDescriptor(std::string(name) + ".zbfont", descriptor(name, extraKeys));
        EXPECT_TRUE(m_fonts.importFont("/fonts/" + std::string(name)));
        // Asks for existence first, because getFont answers an unknown name with the default font,
        // which would hide a failed import.
        return m_fonts.fontExists(name) ? m_fonts.getFont(name) : nullptr;
    }

    FontManager m_fonts;
};

}

TEST_F(FontManagerTest, descriptorGlyphsAreMeasuredInTheirCellsOverTheFontHeight)
{
    const BitmapFontPtr font = importDescriptor("measured");
    ASSERT_TRUE(font);
    ASSERT_TRUE(font->getTexture());
    // The height key, not the cell height of 5.
    EXPECT_EQ(font->getGlyphHeight(), 3);
    EXPECT_EQ(font->getFirstGlyph(), 32);
    EXPECT_EQ(font->getYOffset(), 0);
    EXPECT_EQ(font->getGlyphSpacing(), Size(0, 0));

    struct Case
    {
        uint8_t glyph;
        int width;
        Point cell;
    };
    // The cell is the glyph's code minus 32. '!' is cell 1, with width 1 % 4 + 1 = 2; '$' is cell
    // 4, the first of the second row. 'z' is cell 90, column 2 of row 22, so its y of 110 is far
    // below the 10 rows of the image.
    const Case cases[] = {
        {'!', 2, {4, 0}},
        {'"', 3, {8, 0}},
        {'#', 4, {12, 0}},
        {'$', 1, {0, 5}},
        // Its pixel in column 3 lies below the font's height.
        {'%', 2, {4, 5}},
        {'\'', 4, {12, 5}},
        // Beyond the image: no pixel, so the whole cell width.
        {'z', 4, {(('z' - 32) % 4) * 4, (('z' - 32) / 4) * 5}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.glyph);
        EXPECT_EQ(font->getGlyphSize(row.glyph), Size(row.width, 3));
        EXPECT_EQ(font->getGlyphAdvance(row.glyph), row.width);
        EXPECT_EQ(font->getGlyphOffset(row.glyph), Point(0, 0));
        EXPECT_EQ(font->getGlyphTextureCoords(row.glyph), Rect(row.cell, Size(row.width, 3)));
    }
    // The image has no pixel for the space; its width is the space-width key.
    EXPECT_EQ(font->getGlyphSize(' '), Size(2, 3));
    EXPECT_EQ(font->getGlyphAdvance(' '), 2);
    EXPECT_EQ(font->getGlyphSize(127), Size(1, 3));
    EXPECT_EQ(font->getGlyphAdvance(127), 1);
    // A newline has a size, but its advance is 0, so it takes no room in a line.
    EXPECT_EQ(font->getGlyphSize('\n'), Size(1, 3));
    EXPECT_EQ(font->getGlyphAdvance('\n'), 0);
    EXPECT_EQ(font->getGlyphAdvance(31), 0);
}

TEST_F(FontManagerTest, aFixedGlyphWidthIsEveryGlyphsButTheSpaceAnd127)
{
    const BitmapFontPtr font = importDescriptor("fixed", "  fixed-glyph-width: 3\n  first-glyph: 33\n  y-offset: -1\n  spacing: 1 2\n");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getFirstGlyph(), 33);
    EXPECT_EQ(font->getYOffset(), -1);
    EXPECT_EQ(font->getGlyphSpacing(), Size(1, 2));
    // Glyph 200 would be in row (200 - 33) / 4 = 41 of an image with two rows. The fixed width
    // holds for it all the same.
    for (const int glyph : {int{'!'}, int{'$'}, int{'z'}, 200})
        EXPECT_EQ(font->getGlyphSize(static_cast<uint8_t>(glyph)), Size(3, 3)) << glyph;
    // The first cell holds glyph 33 now.
    EXPECT_EQ(font->getGlyphTextureCoords('!'), Rect(0, 0, 3, 3));
    EXPECT_EQ(font->getGlyphSize(' '), Size(2, 3));
    // The size still follows space-width, but the advance is 0 in this font, which starts at 33;
    // in the measured font, which starts at 32, it was 2.
    EXPECT_EQ(font->getGlyphAdvance(' '), 0);
    EXPECT_EQ(font->getGlyphSize(127), Size(1, 3));
}

TEST_F(FontManagerTest, aDescriptorIsReadWithOrWithoutItsExtension)
{
    writeDescriptor("named.zbfont", descriptor("named"));
    EXPECT_TRUE(m_fonts.importFont("/fonts/named"));
    // Keeps the replaced font alive, so that the new one cannot get the same address and the
    // comparison below means something.
    const BitmapFontPtr first = m_fonts.getFont("named");
    EXPECT_TRUE(m_fonts.importFont("/fonts/named.zbfont"));
    // The second import has the same name and replaces the first instead of adding to it.
    ASSERT_EQ(m_fonts.getFonts().size(), 1u);
    EXPECT_NE(m_fonts.getFont("named"), first);
    // The default font keeps pointing at the one it was.
    EXPECT_EQ(m_fonts.getDefaultFont(), first);
}

TEST_F(FontManagerTest, theFirstFontIsTheDefaultAndTheSecondTheWidgetDefault)
{
    const BitmapFontPtr first = importDescriptor("first", "  widget-default: true\n");
    EXPECT_EQ(m_fonts.getDefaultFont(), first);
    // The font that becomes the default is not made the widget default as well, even if its
    // descriptor asks for it. The font "chosen" below shows the same.
    EXPECT_FALSE(m_fonts.getDefaultWidgetFont());

    // Takes the vacant widget place without asking for it. "plain" then finds it taken, and only
    // the key of "widget" moves it on.
    const BitmapFontPtr second = importDescriptor("second");
    EXPECT_EQ(m_fonts.getDefaultWidgetFont(), second);
    importDescriptor("plain");
    EXPECT_EQ(m_fonts.getDefaultWidgetFont(), second);
    const BitmapFontPtr widget = importDescriptor("widget", "  widget-default: true\n");
    EXPECT_EQ(m_fonts.getDefaultWidgetFont(), widget);
    const BitmapFontPtr chosen = importDescriptor("chosen", "  default: true\n  widget-default: true\n");
    EXPECT_EQ(m_fonts.getDefaultFont(), chosen);
    EXPECT_EQ(m_fonts.getDefaultWidgetFont(), widget);

    m_fonts.clearFonts();
    EXPECT_TRUE(m_fonts.getFonts().empty());
    EXPECT_FALSE(m_fonts.getDefaultFont());
    EXPECT_FALSE(m_fonts.getDefaultWidgetFont());
}

TEST_F(FontManagerTest, aDescriptorThatCannotBeReadRegistersNothing)
{
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The rows for a missing key leave out just that key, so the import has nothing else to fail
    // on. The row with the wrong height overwrites the 9 characters of "height: 3" in a descriptor
    // that is otherwise whole.
    const std::vector<Case> cases = {
        {"no name", "Font\n  texture: glyphs\n  glyph-size: 4 5\n  height: 3\n"},
        {"no texture", "Font\n  name: bad\n  glyph-size: 4 5\n  height: 3\n"},
        {"no glyph size", "Font\n  name: bad\n  texture: glyphs\n  height: 3\n"},
        {"no height", "Font\n  name: bad\n  texture: glyphs\n  glyph-size: 4 5\n"},
        {"no Font node", "Typeface\n  name: bad\n"},
        {"a height that is no number", descriptor("bad").replace(descriptor("bad").find("height: 3"), 9, "height: x")},
        // Cells without area cannot be cut from the image.
        {"glyph cells without width", "Font\n  name: bad\n  texture: glyphs\n  glyph-size: 0 5\n  height: 3\n"},
        {"glyph cells larger than any texture", "Font\n  name: bad\n  texture: glyphs\n  glyph-size: 20000 5\n  height: 3\n"},
        {"a first glyph beyond the bytes", descriptor("bad", "  first-glyph: 300\n")},
        {"a first glyph below them", descriptor("bad", "  first-glyph: -1\n")},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        writeDescriptor("bad.zbfont", row.text);
        // A new capture for each row, so a message from an earlier row cannot satisfy the check.
        const LogCapture log;
        EXPECT_FALSE(m_fonts.importFont("/fonts/bad"));
        EXPECT_TRUE(log.saw("Unable to load font from file '/fonts/bad.zbfont': ")) << log.text();
        EXPECT_FALSE(m_fonts.fontExists("bad"));
    }
    const LogCapture log;
    EXPECT_FALSE(m_fonts.importFont("/fonts/absent"));
    EXPECT_TRUE(log.saw("Unable to load font from file '/fonts/absent.zbfont': ")) << log.text();
    // Checked over all the failed imports together: none may leave a font behind, under whatever
    // name.
    EXPECT_TRUE(m_fonts.getFonts().empty());
}

TEST_F(FontManagerTest, aDescriptorWithoutItsImageMakesAFontThatDrawsNothing)
{
    // The path starts at the root and no such image is written. The descriptor itself is complete,
    // so the import succeeds.
    writeDescriptor("blind.zbfont", "Font\n  name: blind\n  texture: /images/none\n  glyph-size: 4 5\n  height: 3\n");
    EXPECT_TRUE(m_fonts.importFont("/fonts/blind"));
    const BitmapFontPtr font = m_fonts.getFont("blind");
    ASSERT_TRUE(font);
    EXPECT_FALSE(font->getTexture());
    EXPECT_EQ(font->getGlyphHeight(), 3);
    // Without an image the glyphs get no advance, so text in this font takes no width.
    EXPECT_EQ(font->getGlyphAdvance('a'), 0);
}

TEST_F(FontManagerTest, anUnknownNameGivesTheDefaultFont)
{
    const BitmapFontPtr first = importDescriptor("first");
    const LogCapture log;
    EXPECT_EQ(m_fonts.getFont("nope"), first);
    EXPECT_TRUE(log.saw("font 'nope' not found"));
    EXPECT_FALSE(m_fonts.fontExists("nope"));
    // The beginning of a registered name is not a match; names are compared whole.
    EXPECT_FALSE(m_fonts.fontExists("firs"));
}

TEST_F(FontManagerTest, trueTypeFilesAreImportedAtTheirSize)
{
    // The folder where a TrueType file given by its bare name is looked for.
    writeReal("work/data/fonts/ttf/DejaVuSans.ttf", readDejaVuSans());
    // Without a size 12 is taken, and the size becomes part of the registered name, so both
    // imports stay side by side.
    EXPECT_TRUE(m_fonts.importFont("DejaVuSans.ttf"));
    EXPECT_TRUE(m_fonts.importFont("DejaVuSans.ttf", 16));
    ASSERT_TRUE(m_fonts.fontExists("DejaVuSans_12"));
    ASSERT_TRUE(m_fonts.fontExists("DejaVuSans_16"));
    EXPECT_EQ(m_fonts.getDefaultFont(), m_fonts.getFont("DejaVuSans_12"));
    EXPECT_EQ(m_fonts.getFont("DejaVuSans_16")->getGlyphAdvance('A'), 11);

    // A third argument other than 0 goes into the name together with the colour, written in hex
    // with alpha last. With 0, as below, the colour leaves no trace in the name.
    EXPECT_EQ(m_fonts.loadTTFFont("DejaVuSans", 12, 1, Color::black), "DejaVuSans_12_s1_000000ff");
    const BitmapFontPtr again = m_fonts.getFont("DejaVuSans_12");
    EXPECT_EQ(m_fonts.loadTTFFont("DejaVuSans", 12, 0, Color::black), "DejaVuSans_12");
    // The three are sizes 12 and 16 and the variant of 12. Loading the plain 12 again replaced its
    // font under the same name.
    EXPECT_EQ(m_fonts.getFonts().size(), 3u);
    EXPECT_NE(m_fonts.getFont("DejaVuSans_12"), again);

    const LogCapture log;
    // An empty name is the sign of failure here, where importFont answers false.
    EXPECT_EQ(m_fonts.loadTTFFont("missing.ttf", 12, 0, Color::black), "");
    EXPECT_TRUE(log.saw("Failed to load TTF font: missing.ttf"));
    EXPECT_FALSE(m_fonts.importFont("missing.otf"));
}
