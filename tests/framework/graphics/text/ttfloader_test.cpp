#include <framework/core/color.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/graphics.h>
#include <framework/graphics/gl/painter.h>
#include <framework/graphics/gl/texture.h>
#include <framework/graphics/text/ttfloader.h>

#include <support/glcontextfixture.h>
#include <support/logcapture.h>
#include <support/truetypefont.h>
#include <support/vfsfixture.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace {

constexpr const char* kFontFolder = "work/data/fonts/ttf/";

// A file in the font folder, built with fmt: GCC 12's -O1 under
// ThreadSanitizer warns (falsely) of a bounds overrun on "string + literal".
std::string inFontFolder(std::string_view name)
{
    return fmt::format("{}{}", kFontFolder, name);
}

// DejaVu Sans in the work directory's TrueType folder, FreeType ready.
class TTFLoaderTest : public testing::Test, public VfsFixture
{
protected:
    void SetUp() override
    {
        TTFLoader::init();
        writeReal(inFontFolder("DejaVuSans.ttf"), readDejaVuSans());
    }

    static BitmapFontPtr loadSans(int size, int strokeWidth = 0, const Color& strokeColor = Color::black)
    {
        return TTFLoader::load("DejaVuSans", size, strokeWidth, strokeColor);
    }
};

// The bottom of a glyph below the font's top line.
int bottomOf(const BitmapFont& font, uint8_t glyph)
{
    return font.getGlyphOffset(glyph).y + font.getGlyphSize(glyph).height;
}

}

TEST_F(TTFLoaderTest, dejaVuSansAt14PixelsHasItsNameAndMetrics)
{
    const BitmapFontPtr font = loadSans(14);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->getName(), "DejaVuSans_14");
    EXPECT_EQ(font->getFirstGlyph(), 32);
    EXPECT_EQ(font->getGlyphSpacing(), Size(0, 0));
    // The accents of some capitals rise a pixel above the ascender: every
    // glyph moves down by one, and the font is one taller than the face's
    // line height of 16 pixels.
    EXPECT_EQ(font->getYOffset(), 1);
    EXPECT_EQ(font->getGlyphHeight(), 17);

    // The advance of 'A' (1401 of 2048 units) and of the space (651) at 14 pixels, rounded.
    EXPECT_EQ(font->getGlyphAdvance('A'), 10);
    EXPECT_EQ(font->getGlyphAdvance(' '), 4);
    EXPECT_EQ(font->getGlyphSize(' '), Size(0, 0));
    EXPECT_EQ(font->getGlyphSize(127).width, 1);
    EXPECT_EQ(font->getGlyphAdvance(127), 1);
    EXPECT_EQ(font->getGlyphSize('\n'), Size(1, 17));

    // Capitals and lower case letters rest on one baseline; 'g' hangs below
    // it, and 'x' starts lower than 'A'.
    EXPECT_EQ(bottomOf(*font, 'x'), bottomOf(*font, 'A'));
    EXPECT_GT(bottomOf(*font, 'g'), bottomOf(*font, 'A'));
    EXPECT_GT(font->getGlyphOffset('x').y, font->getGlyphOffset('A').y);
    EXPECT_GT(font->getGlyphSize(0xC9).height, font->getGlyphSize('E').height);
}

TEST_F(TTFLoaderTest, glyphsLieInAGridOfSixteenBySixteenCellsTwoPixelsLargerThanTheLargestGlyph)
{
    const BitmapFontPtr font = loadSans(14);
    ASSERT_TRUE(font);
    const TexturePtr& texture = font->getTexture();
    ASSERT_TRUE(texture);
    EXPECT_TRUE(texture->isSmooth());
    EXPECT_FALSE(texture->hasMipmapChain());

    Size largest(0, 0);
    for (int code = 33; code < 256; ++code) {
        const Size size = font->getGlyphSize(static_cast<uint8_t>(code));
        largest = Size(std::max(largest.width, size.width), std::max(largest.height, size.height));
    }
    const Size cell(largest.width + 2, largest.height + 2);
    EXPECT_EQ(texture->getSize(), Size(16 * cell.width, 16 * cell.height));

    for (int code = 33; code < 256; ++code) {
        SCOPED_TRACE(code);
        const auto glyph = static_cast<uint8_t>(code);
        const Size size = font->getGlyphSize(glyph);
        // 127 is made one pixel wide after its cell was placed.
        if (size.width <= 0 || size.height <= 0 || code == 127)
            continue;
        EXPECT_EQ(font->getGlyphTextureCoords(glyph), Rect((code % 16) * cell.width, (code / 16) * cell.height, size.width, size.height));
    }
}

TEST_F(TTFLoaderTest, aStrokeWidensEveryGlyphAndNamesTheFont)
{
    const BitmapFontPtr plain = loadSans(14);
    const BitmapFontPtr stroked = loadSans(14, 1, Color(255, 0, 0));
    ASSERT_TRUE(plain && stroked);
    EXPECT_EQ(stroked->getName(), "DejaVuSans_14_s1_ff0000ff");
    EXPECT_EQ(stroked->getGlyphAdvance('A'), plain->getGlyphAdvance('A') + 1);
    // The border lies one pixel outside the glyph all around.
    EXPECT_EQ(stroked->getGlyphSize('A'), Size(plain->getGlyphSize('A').width + 2, plain->getGlyphSize('A').height + 2));
    EXPECT_EQ(stroked->getGlyphOffset('A').x, plain->getGlyphOffset('A').x - 1);
}

TEST_F(TTFLoaderTest, aFontIsFoundWhereItsNameLeads)
{
    writeReal("work/Upper.OTF", readDejaVuSans());
    struct Case
    {
        const char* file;
        const char* name;
    };
    const Case cases[] = {
        {"DejaVuSans.ttf", "DejaVuSans_12"},
        {"/data/fonts/ttf/DejaVuSans.ttf", "DejaVuSans_12"},
        {"/Upper.OTF", "Upper_12"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const BitmapFontPtr font = TTFLoader::load(row.file, 12, 0, Color::black);
        ASSERT_TRUE(font);
        EXPECT_EQ(font->getName(), row.name);
    }
}

TEST_F(TTFLoaderTest, aFontThatCannotBeLoadedIsALoggedErrorAndNoFont)
{
    writeReal(inFontFolder("broken.ttf"), "this is no font at all");
    writeReal(inFontFolder("empty.ttf"), "");
    writeReal(inFontFolder("truncated.ttf"), readDejaVuSans().substr(0, 4096));
    struct Case
    {
        const char* file;
        int size;
        const char* error;
    };
    const Case cases[] = {
        {"missing", 12, "TTF font file not found: missing (searched in /data/fonts/ and other locations)"},
        // A name from the root is not looked for in the font folders.
        {"/DejaVuSans.ttf", 12, "TTF font file not found: /DejaVuSans.ttf"},
        {"empty.ttf", 12, "Failed to read TTF file: empty.ttf"},
        {"broken.ttf", 12, "Failed to load TTF font: broken.ttf"},
        {"truncated.ttf", 12, "Failed to load TTF font: truncated.ttf"},
        {"DejaVuSans.ttf", 0, "Failed to set font size: DejaVuSans.ttf"},
        // Cells this large would make an atlas beyond any texture: refused
        // before FreeType renders such a glyph.
        {"DejaVuSans.ttf", 700, "Failed to set font size: DejaVuSans.ttf: glyph "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.file);
        const LogCapture log;
        EXPECT_FALSE(TTFLoader::load(row.file, row.size, 0, Color::black));
        EXPECT_TRUE(log.saw(row.error)) << log.text();
    }
}

// A font at 512 pixels once built an atlas of 5504 x 6704 pixels, and the
// cell limit let atlases pass the 8192 a side that many devices take: the
// atlas now fits the context's largest texture, and a font that cannot is
// refused at its first glyph too large, before the rest are rendered.
TEST_F(TTFLoaderTest, theGlyphAtlasStaysWithinTheLargestTextureOfTheContext)
{
    const int contextLimit = g_graphics.getMaxTextureSize();
    g_graphics.setMaxTextureSize(1024);
    struct Case
    {
        int size;
        int strokeWidth;
        const char* error;
    };
    const Case cases[] = {
        {40, 0, nullptr},
        // The '!' is the first glyph with an outline: 73 pixels high.
        {100, 0, "ERROR: Failed to set font size: DejaVuSans: glyph 33 needs a cell of "},
        {40, 20, "ERROR: Failed to set font size: DejaVuSans: glyph 33 needs a cell of "},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.size);
        const LogCapture log;
        const BitmapFontPtr font = loadSans(row.size, row.strokeWidth);
        EXPECT_EQ(!font, row.error != nullptr);
        if (font) {
            const Size atlas = font->getTexture()->getSize();
            EXPECT_LE(std::max(atlas.width, atlas.height), 1024);
            EXPECT_GT(std::max(atlas.width, atlas.height), 512) << "not refused below the limit";
        } else {
            ASSERT_EQ(log.lines().size(), 1u) << log.text();
            EXPECT_TRUE(log.lines()[0].starts_with(row.error)) << log.text();
            EXPECT_TRUE(log.lines()[0].ends_with("more than the 64 a side that fit the glyph atlas")) << log.text();
        }
    }
    g_graphics.setMaxTextureSize(contextLimit);
}

TEST_F(TTFLoaderTest, loadsFailUntilFreeTypeIsInitialisedAgain)
{
    TTFLoader::terminate();
    EXPECT_FALSE(TTFLoader::isInitialized());
    {
        const LogCapture log;
        EXPECT_FALSE(loadSans(12));
        EXPECT_TRUE(log.saw("FreeType library not initialized. Call TTFLoader::init() first"));
    }
    TTFLoader::init();
    EXPECT_TRUE(loadSans(12));
}

namespace {

// DejaVu Sans drawn from its texture onto the GL fixture's surface.
class TTFGlyphRenderTest : public GlContextFixture, public VfsFixture
{
protected:
    void SetUp() override
    {
        GlContextFixture::SetUp();
        writeReal(inFontFolder("DejaVuSans.ttf"), readDejaVuSans());
    }

    // The glyph's cell, texel for texel, with its top left at (8, 8).
    Rect drawGlyph(const BitmapFont& font, uint8_t glyph)
    {
        const Rect source = font.getGlyphTextureCoords(glyph);
        const Rect destination(8, 8, source.width(), source.height());
        CoordsBuffer coords;
        coords.addRect(destination, source);
        g_painter->setColor(Color::white);
        g_painter->setTexture(font.getTexture());
        g_painter->drawCoords(coords);
        return destination;
    }

    struct Census
    {
        int lit = 0;
        int white = 0;
        int reddish = 0;
        int outside = 0;
        int leftHalf = 0;
        int rightHalf = 0;
    };

    Census census(const Rect& area) const
    {
        Census counts;
        for (int y = 0; y < kSurfaceSize.height; ++y) {
            for (int x = 0; x < kSurfaceSize.width; ++x) {
                const Color pixel = pixelAt(x, y);
                if (pixel == Color::black)
                    continue;
                ++counts.lit;
                if (!area.contains(Point(x, y)))
                    ++counts.outside;
                if (pixel.r() > 200 && pixel.g() > 200 && pixel.b() > 200)
                    ++counts.white;
                if (pixel.r() > pixel.g() + 60)
                    ++counts.reddish;
                if (x < area.center().x)
                    ++counts.leftHalf;
                else if (x > area.center().x)
                    ++counts.rightHalf;
            }
        }
        return counts;
    }
};

}

TEST_F(TTFGlyphRenderTest, aRenderedGlyphShowsItsShapeInWhite)
{
    const BitmapFontPtr font = TTFLoader::load("DejaVuSans", 14, 0, Color::black);
    ASSERT_TRUE(font);
    clearSurface(Color::black);
    const Rect area = drawGlyph(*font, 'A');

    const Census counts = census(area);
    EXPECT_GT(counts.lit, 25);
    EXPECT_GT(counts.white, 10);
    EXPECT_EQ(counts.reddish, 0);
    EXPECT_EQ(counts.outside, 0);
    // 'A' is symmetric.
    EXPECT_NEAR(counts.leftHalf, counts.rightHalf, counts.lit / 5);
}

TEST_F(TTFGlyphRenderTest, aStrokedGlyphIsWhiteInsideItsBorderOfTheStrokeColour)
{
    const BitmapFontPtr plain = TTFLoader::load("DejaVuSans", 14, 0, Color::black);
    const BitmapFontPtr stroked = TTFLoader::load("DejaVuSans", 14, 1, Color(255, 0, 0));
    ASSERT_TRUE(plain && stroked);
    clearSurface(Color::black);
    const Census plainCounts = census(drawGlyph(*plain, 'A'));
    clearSurface(Color::black);
    const Census strokedCounts = census(drawGlyph(*stroked, 'A'));

    EXPECT_GT(strokedCounts.reddish, 20);
    EXPECT_GT(strokedCounts.white, 5);
    EXPECT_GT(strokedCounts.lit, plainCounts.lit);
}
