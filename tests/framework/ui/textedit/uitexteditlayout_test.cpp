// The editor's geometry: scrolling to the cursor, the text area scripts
// hear of, hit tests and vertical moves.

#include "texteditfixture.h"

#include <gtest/gtest.h>

namespace {

class UITextEditLayoutTest : public TextEditTest
{};

TEST_F(UITextEditLayoutTest, aLineLongerThanTheEditScrollsByExactlyTheExcessAndBackOnceItFits)
{
    // Ten glyphs fit; the cursor after the twelfth stands at x 72.
    const auto edit = makeEdit("abcdefghijkl");
    edit->areaUpdates.clear();
    edit->setCursorPos(12, true);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(13, 0));
    ASSERT_EQ(edit->areaUpdates.size(), 1u);
    EXPECT_EQ(edit->areaUpdates[0].offset, Point(13, 0));
    EXPECT_EQ(edit->areaUpdates[0].visibleSize, Size(60, 12));
    EXPECT_EQ(edit->areaUpdates[0].totalSize, Size(72, 12));

    // Still in view: nothing moves and scripts hear nothing.
    edit->moveCursorHorizontally(false);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(13, 0));
    EXPECT_EQ(edit->areaUpdates.size(), 1u);

    edit->setCursorPos(0, true);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    edit->setCursorPos(12, true);
    edit->setText("abc");
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    EXPECT_EQ(edit->areaUpdates.back().totalSize, Size(60, 12));
}

TEST_F(UITextEditLayoutTest, manyLinesScrollDownToTheCursorLine)
{
    // Lines at y 0, 10, 20 and 30 in an area 22 pixels high.
    const auto edit = makeEdit("a\nb\nc\nd", Rect(10, 20, 60, 22), true);
    edit->setCursorPos(-1, true);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 18));
    EXPECT_EQ(edit->getTextTotalSize(), Size(60, 40));
    edit->setCursorPos(0, true);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));

    // Empty lines stand one below the other from the last line with a
    // glyph: the second empty one spans 19 to 29 in an area 12 high.
    const auto gaps = makeEdit("a\n\n\nb", Rect(10, 20, 60, 12), true);
    gaps->setCursorPos(3, true);
    EXPECT_EQ(gaps->getTextVirtualOffset(), Point(0, 17));
}

TEST_F(UITextEditLayoutTest, withoutAutoScrollTheCursorLeavesTheViewUntilAScriptScrolls)
{
    const auto edit = makeEdit("abcdefghijkl");
    edit->setAutoScroll(false);
    edit->setCursorPos(12, true);
    EXPECT_EQ(edit->getTextVirtualOffset(), Point(0, 0));
    EXPECT_FALSE(edit->isCursorInView());
    edit->setTextVirtualOffset({13, 0});
    EXPECT_TRUE(edit->isCursorInView());
}

TEST_F(UITextEditLayoutTest, silentLayoutsAndUnchangedAreasRaiseNothing)
{
    const auto edit = makeEdit("abc");
    edit->areaUpdates.clear();
    edit->setCursorPos(1, true);
    edit->setSelection(0, 2);
    EXPECT_TRUE(edit->areaUpdates.empty());
    edit->setRect(Rect(10, 20, 80, 12));
    g_dispatcher.poll();
    ASSERT_FALSE(edit->areaUpdates.empty());
    EXPECT_EQ(edit->areaUpdates.back().visibleSize, Size(80, 12));
}

TEST_F(UITextEditLayoutTest, autoResizeTakesTheTextSizeWithThePadding)
{
    const auto edit = makeEdit("abcd", Rect(10, 20, 60, 12));
    edit->setPadding(1, 3, 2, 2);
    edit->setTextHorizontalAutoResize(true);
    EXPECT_EQ(edit->getWidth(), 4 * kGlyphWidth + 5);
    EXPECT_EQ(edit->getHeight(), 12);
    edit->setTextVerticalAutoResize(true);
    EXPECT_EQ(edit->getHeight(), kGlyphHeight + 3);
}

TEST_F(UITextEditLayoutTest, theWidgetsTextSizeIsTheDisplayedTexts)
{
    // "é" is two bytes, masked as two marks.
    const auto edit = makeEdit("a\xC3\xA9", Rect(10, 20, 60, 12));
    edit->setTextHidden(true);
    EXPECT_EQ(edit->getDrawText(), "***");
    EXPECT_EQ(edit->getTextSize(), Size(3 * kGlyphWidth, kGlyphHeight));
    EXPECT_TRUE(edit->resizeToText());
    EXPECT_EQ(edit->getSize(), Size(3 * kGlyphWidth, kGlyphHeight));
}

TEST_F(UITextEditLayoutTest, aPointMapsToTheTextPositionOfItsLine)
{
    // Lines 2 pixels apart: "abc" at y 20-29, an empty line placed below it
    // at 31-41, "de" at 44-53.
    font = makeSyntheticFont({kGlyphWidth, kGlyphHeight, Size(0, 2)});
    const auto edit = makeEdit("abc\n\nde", Rect(10, 20, 60, 40), true);
    struct Row
    {
        const char* name;
        Point point;
        int expected;
    };
    const Row rows[] = {
        {"above every line", {12, 5}, 0},
        {"below every line", {12, 100}, 7},
        {"on the left half of b", {17, 22}, 1},
        {"on the last pixel of b", {21, 22}, 2},
        {"right of a line closed by a break", {50, 22}, 3},
        {"left of the first line", {2, 22}, 0},
        {"on the empty line", {30, 35}, 4},
        {"between lines, nearer the empty one", {30, 42}, 4},
        {"between lines, nearer the last", {11, 43}, 5},
        {"right of the last line", {50, 46}, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(edit->getTextPos(row.point), row.expected);
    }
    EXPECT_EQ(makeEdit("")->getTextPos({12, 22}), 0);
}

TEST_F(UITextEditLayoutTest, hitTestsAndVerticalMovesLandOnCharacterBoundaries)
{
    // Each byte of "é" draws a glyph of its own.
    const auto edit = makeEdit("a\xC3\xA9z\nabcd", Rect(10, 20, 60, 40), true);
    EXPECT_EQ(edit->getTextPos(glyphPoint(2)), 1);
    // Column 2 of the line below lies under the second byte of "é".
    edit->setCursorPos(7);
    edit->moveCursorVertically(true);
    EXPECT_EQ(edit->getCursorPos(), 1);
}

TEST_F(UITextEditLayoutTest, verticalMovesKeepTheColumnAcrossShorterLines)
{
    const auto edit = makeEdit("abcdef\nab\nabcdef", Rect(10, 20, 60, 40), true);
    edit->setCursorPos(5);
    const int expected[] = {8, 15, 8, 5};
    const bool upwards[] = {false, false, true, true};
    for (size_t step = 0; step < std::size(expected); ++step) {
        SCOPED_TRACE(testing::Message() << "step " << step);
        edit->moveCursorVertically(upwards[step]);
        EXPECT_EQ(edit->getCursorPos(), expected[step]);
    }
    edit->moveCursorVertically(true);
    EXPECT_EQ(edit->getCursorPos(), 0);
    edit->setCursorPos(15);
    edit->moveCursorVertically(false);
    EXPECT_EQ(edit->getCursorPos(), 16);
}

TEST_F(UITextEditLayoutTest, wrappedTextMapsTheBreaksTheWrapperPutIn)
{
    // "abc def" wraps after "abc " in a box four glyphs wide.
    const auto edit = makeEdit("", Rect(10, 20, 24, 40), true);
    edit->setTextWrap(true);
    edit->setText("abc def");
    ASSERT_EQ(edit->getDisplayedText(), "abc \ndef");
    EXPECT_EQ(edit->getTextToDisplayed(), (std::vector<int>{0, 1, 2, 3, 5, 6, 7, 8}));
    EXPECT_EQ(edit->getDisplayedToText(), (std::vector<int>{0, 1, 2, 3, 4, 4, 5, 6, 7}));
    EXPECT_EQ(edit->getTextPos({32, 22}), 4);
    edit->setCursorPos(1);
    edit->moveCursorVertically(false);
    EXPECT_EQ(edit->getCursorPos(), 5);

    // A new width wraps the text again: wide enough, one line.
    edit->setRect(Rect(10, 20, 60, 40));
    g_dispatcher.poll();
    EXPECT_EQ(edit->getDisplayedText(), "abc def");
    EXPECT_EQ(edit->getText(), "abc def");
}

}
