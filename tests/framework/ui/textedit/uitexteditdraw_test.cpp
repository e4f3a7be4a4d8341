// The editor on screen, read back from the recorded interface pool with a
// hand-set clock: the placeholder, glyphs, selection and the blinking
// cursor.

#include "texteditfixture.h"

#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/atlasregion.h>
#include <framework/graphics/gl/texture.h>
#include <framework/ui/text/eventlistenernames.h>

#include <support/poolframe.h>
#include <support/texturedrawrecorder.h>

#include <gtest/gtest.h>

namespace {

constexpr Color kEditTextColor(0, 200, 0);
constexpr Color kEditSelectionColor(255, 0, 0);
constexpr Color kEditSelectionBackground(0, 0, 255);

class UITextEditDrawTest : public TextEditTest
{
protected:
    void SetUp() override
    {
        TextEditTest::SetUp();
        g_drawPool.init();
    }
    void TearDown() override
    {
        TextEditTest::TearDown();
        g_drawPool.terminate();
    }

    ReachableTextEditPtr makeColoredEdit(const std::string& text)
    {
        auto edit = makeEdit(text);
        edit->setColor(kEditTextColor);
        edit->setSelectionColor(kEditSelectionColor);
        edit->setSelectionBackgroundColor(kEditSelectionBackground);
        return edit;
    }

    static std::vector<PoolFrameRect> drawOf(const UITextEditPtr& edit)
    {
        return recordPoolFrame([&] { edit->drawSelf(DrawPoolType::ForegroundUI); });
    }

    // The untextured rectangles of the colour: the cursor and selection
    // fills, not glyphs.
    static std::vector<Rect> fillsOf(const std::vector<PoolFrameRect>& frame, const Color& color)
    {
        std::vector<Rect> fills;
        for (const PoolFrameRect& entry : frame) {
            if (!entry.texture && entry.color == color)
                fills.push_back(entry.rect);
        }
        return fills;
    }
};

TEST_F(UITextEditDrawTest, anEmptyEditShowsItsPlaceholderUntilItsColourIsAlpha)
{
    const Color grey(160, 160, 160);
    const auto edit = makeColoredEdit("");
    edit->setPlaceholder("ab");
    edit->setPlaceholderFont(font);
    // Left and vertically centred: 10 pixels in an area 12 high.
    EXPECT_EQ(rectsOfColor(drawOf(edit), grey), (std::vector<Rect>{Rect(10, 21, 6, 10), Rect(16, 21, 6, 10)}));

    edit->setPlaceholderColor(Color(0, 0, 0, 0));
    EXPECT_TRUE(rectsOfColor(drawOf(edit), Color(0, 0, 0, 0)).empty());
    edit->setPlaceholderColor(grey);
    edit->setText("x");
    EXPECT_TRUE(rectsOfColor(drawOf(edit), grey).empty());
}

TEST_F(UITextEditDrawTest, glyphsAreDrawnWhereTheLayoutPutThemCutAtTheScrolledEdge)
{
    const auto edit = makeColoredEdit("abcdefghijkl");
    EXPECT_EQ(rectsOfColor(drawOf(edit), kEditTextColor).front(), Rect(10, 20, 6, 10));
    // Scrolled by 13: "c" (12..17) shows its last five columns at the left edge.
    edit->setCursorPos(12, true);
    const std::vector<Rect> glyphs = rectsOfColor(drawOf(edit), kEditTextColor);
    ASSERT_EQ(glyphs.size(), 10u);
    EXPECT_EQ(glyphs.front(), Rect(10, 20, 5, 10));
    EXPECT_EQ(glyphs.back(), Rect(63, 20, 6, 10));
}

TEST_F(UITextEditDrawTest, aColouredTextDrawsEachGlyphInItsSpansColourUntilItIsEdited)
{
    const Color red(255, 0, 0);
    const auto edit = makeColoredEdit("");
    edit->setColoredText("{ab, #ff0000}cd");
    EXPECT_EQ(edit->getText(), "abcd");
    EXPECT_EQ(rectsOfColor(drawOf(edit), red), (std::vector<Rect>{Rect(10, 20, 6, 10), Rect(16, 20, 6, 10)}));
    EXPECT_EQ(rectsOfColor(drawOf(edit), kEditTextColor), (std::vector<Rect>{Rect(22, 20, 6, 10), Rect(28, 20, 6, 10)}));

    // A hidden text keeps the spans on its marks.
    edit->setTextHidden(true);
    EXPECT_EQ(rectsOfColor(drawOf(edit), red).size(), 2u);
    edit->setTextHidden(false);

    // An edit sets a plain text, as for any widget.
    edit->setCursorPos(-1);
    edit->appendText("e");
    EXPECT_TRUE(rectsOfColor(drawOf(edit), red).empty());
    EXPECT_EQ(rectsOfColor(drawOf(edit), kEditTextColor).size(), 5u);
}

TEST_F(UITextEditDrawTest, textEventsAreMeasuredOnTheScrolledGlyphsAndUnderlined)
{
    const auto edit = makeColoredEdit("");
    edit->setEventListener(WidgetEvent::TextClick);
    edit->setText("ab [text-event]cd[/text-event] efghijklmn");
    EXPECT_EQ(edit->getText(), "ab cd efghijklmn");
    EXPECT_EQ(edit->getTextByPos(glyphPoint(3)), "cd");
    EXPECT_EQ(edit->getTextByPos(glyphPoint(5)), "");
    ASSERT_EQ(edit->getTextEventAreas().size(), 1u);
    EXPECT_EQ(edit->getTextEventAreas().front().rect, Rect(28, 20, 12, 10));
    // The dashes of the underline, drawn untextured in the text colour
    // along the area's last two rows.
    EXPECT_FALSE(fillsOf(drawOf(edit), kEditTextColor).empty());

    // Scrolled so that the caret before "m" (x 72) is the last of the 60
    // columns, the area follows its glyphs 13 pixels to the left.
    edit->setCursorPos(12, true);
    ASSERT_EQ(edit->getTextVirtualOffset(), Point(13, 0));
    ASSERT_EQ(edit->getTextEventAreas().size(), 1u);
    EXPECT_EQ(edit->getTextEventAreas().front().rect, Rect(15, 20, 12, 10));
}

TEST_F(UITextEditDrawTest, aSelectionFillsItsGlyphsAndAtLeastAQuarterOfTheHeightForASpace)
{
    const auto edit = makeColoredEdit("ab ");
    edit->setSelection(1, 3);
    const std::vector<PoolFrameRect> frame = drawOf(edit);
    EXPECT_EQ(fillsOf(frame, kEditSelectionBackground), (std::vector<Rect>{Rect(16, 20, 6, 10), Rect(22, 20, 2, 10)}));
    // The selected glyph again, in the selection colour.
    EXPECT_EQ(rectsOfColor(frame, kEditSelectionColor), (std::vector<Rect>{Rect(16, 20, 6, 10)}));
}

TEST_F(UITextEditDrawTest, theCursorShowsFor333MillisecondsInEach666)
{
    const auto edit = makeColoredEdit("ab");
    edit->updateStates();
    edit->setCursorPos(1);
    setNow(1'000);
    edit->blinkCursor();
    struct Row
    {
        int64_t now;
        bool shown;
    };
    const Row rows[] = {{1'000, true}, {1'333, true}, {1'334, false}, {1'665, false}, {1'666, false}, {1'667, true}, {1'999, true}, {2'000, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        setNow(row.now);
        const std::vector<Rect> cursor = fillsOf(drawOf(edit), kEditTextColor);
        EXPECT_EQ(cursor, row.shown ? std::vector<Rect>{Rect(16, 20, 1, 10)} : std::vector<Rect>{});
    }

    // Inside the selection it takes the selection colour; a disabled or
    // read-only editor shows none.
    setNow(3'000);
    edit->blinkCursor();
    edit->setSelection(0, 2);
    EXPECT_EQ(fillsOf(drawOf(edit), kEditSelectionColor), std::vector<Rect>{Rect(16, 20, 1, 10)});
    edit->setEditable(false);
    EXPECT_TRUE(fillsOf(drawOf(edit), kEditSelectionColor).empty());
}

TEST_F(UITextEditDrawTest, aNewAtlasRegionLaysTheTextOutAgainWithoutTellingScripts)
{
    const auto edit = makeColoredEdit("ab");
    TextureDrawRecorder recorder;
    edit->setRect(Rect(30, 40, 60, 12));
    edit->areaUpdates.clear();
    AtlasRegion region;
    recorder.placeInAtlas(*font->getTexture(), &region);
    drawOf(edit);
    ASSERT_FALSE(recorder.rectDraws().empty());
    EXPECT_EQ(recorder.rectDraws().front().dest, Rect(30, 40, 6, 10));
    EXPECT_TRUE(edit->areaUpdates.empty());
}

}
