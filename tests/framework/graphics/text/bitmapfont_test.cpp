/*
 * Checks how a bitmap font lays out, measures and draws text, using a synthetic font whose metrics
 * are simple enough to work out by hand. Layout turns a text and an alignment into a point per
 * printable byte and a total size. drawText goes straight from the text to textured rects, while
 * fillTextCoords and fillTextColorCoords take positions and size computed beforehand and write
 * triangles into coordinate buffers. The drawing tests share a fixture with the font and a
 * recorder that keeps what was drawn.
 */
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/bitmapfont.h>

#include <support/colors.h>
#include <support/syntheticfont.h>
#include <support/texturedrawrecorder.h>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// Where the synthetic font keeps a glyph of the default metrics.
Rect cellOf(char glyph)
{
    // The cast keeps bytes above 127 from giving a negative cell. Sixteen cells make a row: 'a' is
    // 97, so column 1 of row 6, at x 6 and y 60.
    const int code = static_cast<uint8_t>(glyph);
    return Rect((code % 16) * 6, (code / 16) * 10, 6, 10);
}

// The positions of the printable bytes only.
std::vector<Point> printablePositions(std::string_view text, const std::vector<Point>& positions)
{
    std::vector<Point> printable;
    // Runs over the text and not over the positions, which may be longer; they must hold an entry
    // for each byte of it.
    for (size_t i = 0; i < text.size(); ++i) {
        // Layout does not write the entries of control bytes, so what stands there means nothing.
        if (static_cast<uint8_t>(text[i]) >= 32)
            printable.push_back(positions[i]);
    }
    return printable;
}

struct LayoutCase
{
    const char* name;
    std::string text;
    Fw::AlignmentFlag align;
    SyntheticFontMetrics metrics;
    // Advances that differ from the glyph width.
    std::map<char, int> advances;
    // Holds printable bytes only: the three bytes of "a\nb" have two entries here.
    std::vector<Point> positions;
    Size size;
};

TEST(BitmapFontTest, layoutPlacesEachGlyphAndMeasuresTheText)
{
    // One pixel between glyphs and two between lines: "ab" is 6 + 1 + 6 = 13 wide, and two lines
    // are 10 + 2 + 10 = 22 high.
    const SyntheticFontMetrics spaced{.glyphWidth = 6, .glyphHeight = 10, .spacing = {1, 2}};
    // In the right-aligned row the advances replace the glyph width: "bb" is 5 + 1 + 5 = 11 wide
    // and "a" is 4, so 'a' starts at 7. In the rounding row (6 - 3) / 2 is 1.5, which becomes 1.
    // The y-offset of 3 shows in the height, 10 + 10 + 3, but not in the positions.
    const std::vector<LayoutCase> cases = {
        {"one line", "abc", Fw::AlignTopLeft, {}, {}, {{0, 0}, {6, 0}, {12, 0}}, {18, 10}},
        {"spacing after every glyph but the last of a line", "ab\ncd", Fw::AlignTopLeft, spaced, {}, {{0, 0}, {7, 0}, {0, 12}, {7, 12}},
            {13, 22}},
        {"right aligned lines end together", "a\nbb", Fw::AlignRight, spaced, {{'a', 4}, {'b', 5}}, {{7, 0}, {0, 12}, {6, 12}}, {11, 22}},
        {"centred lines", "a\nbbb", Fw::AlignHorizontalCenter, {}, {}, {{6, 0}, {0, 10}, {6, 10}, {12, 10}}, {18, 20}},
        {"centring rounds towards zero", "a\nbb", Fw::AlignCenter, {.glyphWidth = 3, .glyphHeight = 10}, {}, {{1, 0}, {0, 10}, {3, 10}},
            {6, 20}},
        {"control bytes take no room",
            "a\x01\x1f"
            "b",
            Fw::AlignTopLeft, {}, {}, {{0, 0}, {6, 0}}, {12, 10}},
        {"the y-offset adds to the height", "a\nb", Fw::AlignTopLeft, {.glyphWidth = 6, .glyphHeight = 10, .yOffset = 3}, {},
            {{0, 0}, {0, 10}}, {6, 23}},
        {"an empty last line counts", "a\n", Fw::AlignTopLeft, {}, {}, {{0, 0}}, {6, 20}},
    };
    for (const LayoutCase& row : cases) {
        SCOPED_TRACE(row.name);
        // Made anew for each row, because the advances set below change the font.
        const auto font = makeSyntheticFont(row.metrics);
        for (const auto& [glyph, advance] : row.advances)
            font->setGlyphAdvance(static_cast<uint8_t>(glyph), advance);
        std::vector<Point> positions;
        Size size;
        font->calculateGlyphsPositions(row.text, row.align, positions, &size);
        EXPECT_EQ(printablePositions(row.text, positions), row.positions);
        EXPECT_EQ(size, row.size);
        // getTextSize takes no alignment and must still agree, so the measured size may not depend
        // on the alignment.
        EXPECT_EQ(font->getTextSize(row.text), row.size);
    }
}

TEST(BitmapFontTest, anEmptyTextMeasuresOneLineOfHeight)
{
    const auto font = makeSyntheticFont({.glyphWidth = 6, .glyphHeight = 10, .yOffset = 2});
    // No glyph gives width 0, but the line still counts: 10 for the glyph height plus 2 for the
    // y-offset.
    EXPECT_EQ(font->getTextSize(""), Size(0, 12));
}

TEST(BitmapFontTest, positionsGrowWithTheTextAndLeaveControlBytesAlone)
{
    const auto font = makeSyntheticFont();
    // A point that a top-left layout cannot give, so an entry that still holds it was not written.
    const Point untouched(-7, -7);
    std::vector<Point> positions(4, untouched);
    font->calculateGlyphsPositions("a\x02\nb", Fw::AlignTopLeft, positions);
    EXPECT_EQ(positions[1], untouched);
    EXPECT_EQ(positions[2], untouched);

    // Forty bytes do not fit the four entries, so the vector grows to the text's length, with room
    // reserved for at least 1024 so that longer texts need no new allocation.
    font->calculateGlyphsPositions(std::string(40, 'x'), Fw::AlignTopLeft, positions);
    EXPECT_EQ(positions.size(), 40u);
    EXPECT_GE(positions.capacity(), 1024u);
    // A shorter text does not shrink the vector. Entries from index 2 on are left over from the 40
    // bytes, so users must go by the text's length, not by positions.size().
    font->calculateGlyphsPositions("ab", Fw::AlignTopLeft, positions);
    EXPECT_EQ(positions.size(), 40u);
}

class BitmapFontDrawTest : public testing::Test
{
protected:
    // Keeps just the target and source rects of the draws, so that a whole drawing can be compared
    // at once.
    std::vector<std::pair<Rect, Rect>> drawn() const
    {
        std::vector<std::pair<Rect, Rect>> rects;
        for (const auto& draw : m_recorder.rectDraws())
            rects.emplace_back(draw.dest, draw.src);
        return rects;
    }

    // Declared before the font, so it exists when the font is made and is destroyed after it.
    TextureDrawRecorder m_recorder;
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont();
};

TEST_F(BitmapFontDrawTest, eachVisibleGlyphIsOneTexturedRectOfTheFontTexture)
{
    m_font->drawText("a b", Rect(10, 20, 100, 30), kRed, Fw::AlignTopLeft);
    // Stops the test here on a wrong count, because the lines below index the first two draws.
    ASSERT_EQ(m_recorder.rectDraws().size(), 2u);
    EXPECT_EQ(drawn()[0], std::pair(Rect(10, 20, 6, 10), cellOf('a')));
    // The space is not drawn but moves the pen.
    EXPECT_EQ(drawn()[1], std::pair(Rect(22, 20, 6, 10), cellOf('b')));
    for (const auto& draw : m_recorder.rectDraws()) {
        EXPECT_EQ(draw.texture, m_font->getTexture());
        EXPECT_EQ(draw.color, kRed);
    }
}

TEST_F(BitmapFontDrawTest, alignmentShiftsTheTextInsideTheRect)
{
    struct Case
    {
        Fw::AlignmentFlag align;
        Point topLeft;
    };
    // "ab" measures 12 x 10, which leaves 28 x 20 free in this rect. Right is 10 + 28 = 38, the
    // horizontal centre 10 + 14 = 24, the bottom 20 + 20 = 40 and the vertical centre 20 + 10 =
    // 30.
    const Rect rect(10, 20, 40, 30);
    for (const Case& row : {Case{Fw::AlignTopLeft, {10, 20}}, Case{Fw::AlignBottomRight, {38, 40}}, Case{Fw::AlignCenter, {24, 30}},
             Case{Fw::AlignBottomCenter, {24, 40}}, Case{Fw::AlignRightCenter, {38, 30}}}) {
        SCOPED_TRACE(row.align);
        // Without this the draws of the rows before would add up and break the count.
        m_recorder.clearDraws();
        m_font->drawText("ab", rect, kRed, row.align);
        ASSERT_EQ(m_recorder.rectDraws().size(), 2u);
        EXPECT_EQ(m_recorder.rectDraws()[0].dest.topLeft(), row.topLeft);
    }
}

TEST_F(BitmapFontDrawTest, glyphsAreClippedToTheRectWithTheirSourceCutAlike)
{
    // 18 pixels of text right-aligned in 8: it overflows on the left by 10.
    m_font->drawText("abc", Rect(10, 0, 8, 6), kRed, Fw::AlignRight);
    // The text starts at 10 + 8 - 18 = 0, so 'b' covers x 6 to 11 and loses the 4 columns left of
    // x 10. The rect is 6 high and the glyphs 10, so 4 rows go at the bottom. The source must lose
    // the same pixels, or the glyph would be squeezed.
    Rect bSource = cellOf('b');
    bSource.x1 += 4;
    bSource.y2 -= 4;
    Rect cSource = cellOf('c');
    cSource.y2 -= 4;
    // Both corner points belong to the rect: (10, 0) to (11, 5) is 2 wide and 6 high.
    const std::vector<std::pair<Rect, Rect>> expected = {
        // 'a' lies wholly left of the rect and is not drawn.
        {Rect(Point(10, 0), Point(11, 5)), bSource},
        {Rect(Point(12, 0), Point(17, 5)), cSource},
    };
    EXPECT_EQ(drawn(), expected);
}

TEST_F(BitmapFontDrawTest, glyphsWithoutAreaAreNeverDrawnButAdvance)
{
    // Changes the size only. The advances stay 6, so 'z' comes at 12 although nothing is drawn
    // before it.
    m_font->setGlyphSize('x', Size(0, 10));
    m_font->setGlyphSize('y', Size(6, 0));
    m_font->drawText("xyz", Rect(0, 0, 100, 100), kRed, Fw::AlignTopLeft);
    ASSERT_EQ(m_recorder.rectDraws().size(), 1u);
    EXPECT_EQ(drawn()[0].first, Rect(12, 0, 6, 10));
}

TEST_F(BitmapFontDrawTest, nothingIsDrawnIntoAnInvalidRectOrWithoutTexture)
{
    m_font->drawText("ab", Rect(0, 0, 0, 10), kRed, Fw::AlignTopLeft);
    // The next rect is valid, so the missing texture alone has to stop the drawing.
    m_font->setTexture(nullptr);
    m_font->drawText("ab", Rect(0, 0, 50, 10), kRed, Fw::AlignTopLeft);
    EXPECT_TRUE(m_recorder.rectDraws().empty());
}

TEST_F(BitmapFontDrawTest, filledCoordsAreTwoTrianglesAGlyphInAtlasCoordinates)
{
    AtlasRegion region;
    region.x = 100;
    region.y = 200;
    // From here on the source coordinates are expected shifted by (100, 200), the place of the
    // texture in the atlas.
    m_recorder.placeInAtlas(*m_font->getTexture(), &region);

    std::vector<Point> positions;
    Size size;
    m_font->calculateGlyphsPositions("a b", Fw::AlignTopLeft, positions, &size);
    CoordsBuffer coords;
    // A leftover quad that the fill must remove: two visible glyphs make 2 * 6 = 12 vertices, and
    // with this one there would be 18.
    coords.addRect(Rect(0, 0, 1, 1));
    m_font->fillTextCoords(coords, "a b", size, Fw::AlignTopLeft, Rect(10, 20, 100, 30), positions);

    ASSERT_EQ(coords.getVertexCount(), 12);
    // Pairs of x and y in the order top left, top right, bottom left, then bottom left, top right,
    // bottom right. The right edge is 10 + 6 = 16, one past the last pixel.
    const std::vector<float> firstQuad = {10, 20, 16, 20, 10, 30, 10, 30, 16, 20, 16, 30};
    EXPECT_EQ(std::vector<float>(coords.getVertices().begin(), coords.getVertices().begin() + 12), firstQuad);
    const Rect aSource = cellOf('a').translated(100, 200);
    // x2 and y2 are the last pixels inside, so the outer edges need + 1. The corners must come in
    // the same order as the vertices above.
    const std::vector<float> firstSource = {static_cast<float>(aSource.x1), static_cast<float>(aSource.y1),
        static_cast<float>(aSource.x2 + 1), static_cast<float>(aSource.y1), static_cast<float>(aSource.x1),
        static_cast<float>(aSource.y2 + 1), static_cast<float>(aSource.x1), static_cast<float>(aSource.y2 + 1),
        static_cast<float>(aSource.x2 + 1), static_cast<float>(aSource.y1), static_cast<float>(aSource.x2 + 1),
        static_cast<float>(aSource.y2 + 1)};
    EXPECT_EQ(std::vector<float>(coords.getTextureCoords().begin(), coords.getTextureCoords().begin() + 12), firstSource);
}

TEST_F(BitmapFontDrawTest, aGlyphWhoseClippedSourceVanishesAddsNoQuad)
{
    // A source narrower than the glyph's box: cut by 4 on the left, nothing is left of it.
    m_font->setGlyphTextureCoords('a', Rect(0, 0, 2, 10));
    std::vector<Point> positions;
    Size size;
    // Twelve pixels right-aligned in 8 start at -4, so 'a' loses 4 columns. Two of its box remain
    // in the rect, but its source was only 2 wide.
    m_font->calculateGlyphsPositions("ab", Fw::AlignRight, positions, &size);
    CoordsBuffer coords;
    m_font->fillTextCoords(coords, "ab", size, Fw::AlignRight, Rect(0, 0, 8, 10), positions);
    EXPECT_EQ(coords.getVertexCount(), 6);
    // A skipped glyph must be missing from both arrays; otherwise the quads after it would be
    // paired with the wrong source.
    EXPECT_EQ(coords.getTextureCoords().size(), coords.getVertices().size());
}

TEST_F(BitmapFontDrawTest, colouredCoordsGoToOneBufferPerColour)
{
    struct Case
    {
        const char* name;
        TextColors colors;
        std::map<uint32_t, int> verticesByColor;
    };
    // An entry's colour holds from its byte up to the start of the next entry. With red at 0,
    // green at 1 and red at 2, 'a' and 'c' share the red buffer, which gives it 12 vertices.
    const std::vector<Case> cases = {
        // The first colour starts at byte 0, wherever it says it starts.
        {"three colours", {{5, kRed}, {1, kGreen}, {2, kBlue}}, {{kRed.rgba(), 6}, {kGreen.rgba(), 6}, {kBlue.rgba(), 6}}},
        {"a colour again is the same buffer", {{0, kRed}, {1, kGreen}, {2, kRed}}, {{kRed.rgba(), 12}, {kGreen.rgba(), 6}}},
        {"the last colour runs to the end", {{0, kBlue}}, {{kBlue.rgba(), 18}}},
    };
    std::vector<Point> positions;
    Size size;
    m_font->calculateGlyphsPositions("abc", Fw::AlignTopLeft, positions, &size);
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Starts with a red entry as an earlier fill could have left it. In the row that is only
        // blue it must be gone afterwards.
        ColoredTextCoords buffers = {{kRed, CoordsBuffer::create()}};
        m_font->fillTextColorCoords(buffers, "abc", row.colors, size, Fw::AlignTopLeft, Rect(0, 0, 100, 100), positions);
        std::map<uint32_t, int> verticesByColor;
        for (const auto& [color, buffer] : buffers)
            verticesByColor[color.rgba()] += buffer->getVertexCount();
        EXPECT_EQ(verticesByColor, row.verticesByColor);
        // The sums above would hide a colour split over two buffers; the number of buffers shows
        // it.
        EXPECT_EQ(buffers.size(), row.verticesByColor.size());
    }
}

TEST_F(BitmapFontDrawTest, colouredCoordsOfAnInvalidRectAreEmpty)
{
    std::vector<Point> positions;
    Size size;
    m_font->calculateGlyphsPositions("abc", Fw::AlignTopLeft, positions, &size);
    ColoredTextCoords buffers = {{kRed, CoordsBuffer::create()}};
    // The rect is invalid, and the red entry passed in must be removed, so that a caller does not
    // draw the coordinates of an earlier fill.
    m_font->fillTextColorCoords(buffers, "abc", {{0, kRed}}, size, Fw::AlignTopLeft, Rect(), positions);
    EXPECT_TRUE(buffers.empty());
}

}
