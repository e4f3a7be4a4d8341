/*
 * Checks when a cached text lays itself out again, when it only rebuilds its quads and when it
 * reuses both. The layout hangs on text, font and alignment; the quads also hang on the target
 * rect, the colours and the place of the font texture in the atlas. Many tests empty the buffer
 * that a draw handed to the recorder and draw again: 0 vertices mean the kept quads were used, any
 * other count that they were rebuilt.
 */
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/cachedtext.h>

#include <support/colors.h>
#include <support/syntheticfont.h>
#include <support/texturedrawrecorder.h>

#include <gtest/gtest.h>

#include <set>

namespace {

// Roomier than the longest text here, 18 x 10, so no glyph is clipped and each visible one keeps
// its 6 vertices.
const Rect kRect(10, 20, 100, 30);

class CachedTextTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_text.setFont(m_font);
        // Replaces the centred default, so that the first vertex lies on the rect's corner.
        m_text.setAlign(Fw::AlignTopLeft);
        m_text.setText("ab");
    }

    // Draws and answers the buffer the draw handed over, emptied, so that
    // the next draw shows whether it was filled again.
    CoordsBufferPtr drawAndEmpty(const Rect& rect)
    {
        m_recorder.clearDraws();
        m_text.draw(rect, kRed);
        EXPECT_EQ(m_recorder.coordsDraws().size(), 1u);
        // The pointer leads to the very buffer the text keeps, which is why clearing it shows in
        // the next draw.
        const CoordsBufferPtr coords = m_recorder.coordsDraws().front().coords;
        // Makes sure there was something to empty; otherwise a later 0 would prove nothing.
        EXPECT_GT(coords->getVertexCount(), 0);
        coords->clear();
        return coords;
    }

    // Answers -1 if nothing was drawn, which keeps that apart from 0 for a reused, emptied buffer.
    // It looks at the first draw only, so it suits texts of one colour.
    int verticesOfNextDraw(const Rect& rect)
    {
        m_recorder.clearDraws();
        m_text.draw(rect, kRed);
        return m_recorder.coordsDraws().empty() ? -1 : m_recorder.coordsDraws().front().coords->getVertexCount();
    }

    TextureDrawRecorder m_recorder;
    std::shared_ptr<BitmapFont> m_font = makeSyntheticFont();
    CachedText m_text;
};

TEST_F(CachedTextTest, theQuadsAreBuiltOnceForOneRect)
{
    drawAndEmpty(kRect);
    EXPECT_EQ(verticesOfNextDraw(kRect), 0);
    const auto& draw = m_recorder.coordsDraws().front();
    EXPECT_EQ(draw.texture, m_font->getTexture());
    EXPECT_EQ(draw.color, kRed);
}

TEST_F(CachedTextTest, anotherRectRebuildsFromTheKeptLayout)
{
    m_text.draw(kRect, kRed);
    // A quad takes 6 vertices of two floats, so index 12 is the x of the first corner of 'b'.
    const float firstB = m_recorder.coordsDraws().front().coords->getVertices()[12];
    // Not laid out again: 'b' keeps its place, one pixel on with the rect.
    m_font->setGlyphAdvance('a', 20);
    // A new layout would put 'b' at 20 instead of 6, and its x would grow by 15 instead of 1.
    EXPECT_EQ(verticesOfNextDraw(kRect.translated(1, 0)), 12);
    EXPECT_EQ(m_recorder.coordsDraws().front().coords->getVertices()[12], firstB + 1);
}

TEST_F(CachedTextTest, onlyAChangedTextIsLaidOutAgain)
{
    drawAndEmpty(kRect);
    // Setting an equal text does not count as a change, so the emptied buffer is drawn as it is.
    m_text.setText("ab");
    EXPECT_EQ(verticesOfNextDraw(kRect), 0);
    m_text.setText("abc");
    EXPECT_EQ(verticesOfNextDraw(kRect), 18);
    EXPECT_EQ(m_text.getTextSize(), Size(18, 10));
}

TEST_F(CachedTextTest, fontAndAlignmentChangesLayOutAgain)
{
    drawAndEmpty(kRect);
    m_text.setAlign(Fw::AlignRight);
    EXPECT_EQ(verticesOfNextDraw(kRect), 12);
    // The right edge is 109 + 1 = 110 and the text is 12 wide, so it starts at 98.
    EXPECT_EQ(m_recorder.coordsDraws().front().coords->getVertices()[0], kRect.x2 + 1 - 12);

    // The draw after the realignment filled the buffer again; it is emptied so that the font
    // change is tested by itself.
    drawAndEmpty(kRect);
    m_text.setFont(makeSyntheticFont({.glyphWidth = 4, .glyphHeight = 10}));
    EXPECT_EQ(verticesOfNextDraw(kRect), 12);
    EXPECT_EQ(m_text.getTextSize(), Size(8, 10));
}

TEST_F(CachedTextTest, aMoveOfTheFontTextureInTheAtlasRebuilds)
{
    drawAndEmpty(kRect);
    AtlasRegion region;
    region.x = 100;
    region.y = 200;
    m_recorder.placeInAtlas(*m_font->getTexture(), &region);
    // Text and rect are the same, but the kept source coordinates would now point at the wrong
    // part of the atlas.
    EXPECT_EQ(verticesOfNextDraw(kRect), 12);
    const Rect aSource = m_font->getGlyphTextureCoords('a');
    EXPECT_EQ(m_recorder.coordsDraws().front().coords->getTextureCoords()[0], static_cast<float>(aSource.x1 + 100));

    drawAndEmpty(kRect);
    // Without a region the coordinates must go back to those within the font's own texture.
    m_recorder.placeInAtlas(*m_font->getTexture(), nullptr);
    EXPECT_EQ(verticesOfNextDraw(kRect), 12);
    EXPECT_EQ(m_recorder.coordsDraws().front().coords->getTextureCoords()[0], static_cast<float>(aSource.x1));
}

TEST_F(CachedTextTest, colouredTextsDrawEachColourInItsOwnColour)
{
    m_text.setText("abc");
    m_text.setColors({{0, kRed}, {1, kGreen}, {2, kBlue}});
    // White is none of the text's colours, so it would show up in the set if the colour passed
    // here were used.
    m_text.draw(kRect, Color::white);
    std::set<uint32_t> colors;
    for (const auto& draw : m_recorder.coordsDraws()) {
        colors.insert(draw.color.rgba());
        EXPECT_EQ(draw.coords->getVertexCount(), 6);
    }
    EXPECT_EQ(colors, (std::set<uint32_t>{kRed.rgba(), kGreen.rgba(), kBlue.rgba()}));
    // The set drops repeats, so the draws are counted too.
    EXPECT_EQ(m_recorder.coordsDraws().size(), 3u);
}

TEST_F(CachedTextTest, newColoursRebuildAtTheSameRect)
{
    m_text.setColors({{0, kRed}});
    m_text.draw(kRect, Color::white);
    m_text.setColors({{0, kRed}, {1, kGreen}});
    m_recorder.clearDraws();
    m_text.draw(kRect, Color::white);
    EXPECT_EQ(m_recorder.coordsDraws().size(), 2u);
}

TEST_F(CachedTextTest, theDefaultAlignmentCentresTheText)
{
    // A new text, because the fixture has already set an alignment on its own.
    CachedText text;
    text.setFont(m_font);
    text.setText("ab");
    text.draw(Rect(0, 0, 32, 30), kRed);
    ASSERT_EQ(m_recorder.coordsDraws().size(), 1u);
    const auto& vertices = m_recorder.coordsDraws().front().coords->getVertices();
    // The text is 12 x 10, so both starts are 10: (32 - 12) / 2 and (30 - 10) / 2.
    EXPECT_EQ(vertices[0], 10.0f);
    EXPECT_EQ(vertices[1], 10.0f);
}

TEST_F(CachedTextTest, withoutFontNothingIsLaidOutOrDrawn)
{
    CachedText text;
    text.setText("ab");
    text.draw(kRect, kRed);
    EXPECT_TRUE(m_recorder.coordsDraws().empty());
    // The size stays at its invalid start value, as no layout was made.
    EXPECT_EQ(text.getTextSize(), Size(-1, -1));
}

TEST_F(CachedTextTest, anInvalidRectDrawsNothing)
{
    m_text.draw(kRect, kRed);
    // Makes the quads of the first draw outdated, so the invalid rect meets a text that is due for
    // a rebuild.
    m_text.setText("abc");
    m_recorder.clearDraws();
    m_text.draw(Rect(), kRed);
    EXPECT_TRUE(m_recorder.coordsDraws().empty());
}

TEST_F(CachedTextTest, aCopyBuildsQuadsOfItsOwn)
{
    m_text.draw(kRect, kRed);
    // Copied after a draw, when the original already has filled quads. If the two shared a buffer,
    // the copy's draw would move the first draw's x from 10 to 15.
    CachedText copy = m_text;
    copy.draw(kRect.translated(5, 0), kRed);
    ASSERT_EQ(m_recorder.coordsDraws().size(), 2u);
    EXPECT_NE(m_recorder.coordsDraws()[0].coords, m_recorder.coordsDraws()[1].coords);
    EXPECT_EQ(m_recorder.coordsDraws()[0].coords->getVertices()[0], static_cast<float>(kRect.x1));
}

}
