// The editor's model: inserts, selections, keys, the mouse, the clipboard
// and the focus, over ASCII and UTF-8 texts.

#include "texteditfixture.h"

#include <framework/core/unicode.h>
#include <framework/resources/zbmldocument.h>
#include <framework/resources/zbmlnode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives the tests in this suite a name of their own; the window, the font and the helpers come
// from TextEditTest. Cursor and selection positions throughout are byte offsets into the UTF-8
// text, not character counts, so a two-byte letter moves the cursor by 2.
class UITextEditTest : public TextEditTest
{};

// The insert is first rewritten, then checked, then taken whole or not at all. On one line "\n"
// becomes one space, "\t" four and "\r" nothing, so "\n\t\r" gives 1 + 4 = 5 spaces. A refused
// insert leaves both the text and the cursor as they were, with no part of it kept.
TEST_F(UITextEditTest, appendTextNormalisesTheInsertAndRefusesItWhole)
{
    struct Row
    {
        const char* name;
        bool multiline;
        // In bytes, with 0 for no maximum. Eight bytes plus "abc" would make 11, over 10, so
        // nothing goes in; eight plus "ab" makes exactly 10 and fits.
        uint32_t maxLength;
        // An empty string accepts every character. The check runs on the rewritten insert, which
        // is why a tab fails among digits: it is already four spaces by then.
        const char* validCharacters;
        const char* text;
        int cursor;
        const char* insert;
        const char* expected;
        int expectedCursor;
    };
    const Row rows[] = {
        {"single line: break, tab, carriage return", false, 0, "", "", 0, "\n\t\r", "     ", 5},
        {"multi-line keeps the break", true, 0, "", "ab", 1, "\n\r", "a\nb", 2},
        {"inserted at the cursor", false, 0, "", "ad", 1, "bc", "abcd", 3},
        {"three bytes over a maximum of ten", false, 10, "", "12345678", 8, "abc", "12345678", 8},
        {"two bytes reach the maximum", false, 10, "", "12345678", 8, "ab", "12345678ab", 10},
        {"a letter among digits", false, 0, "0123456789", "1", 1, "2a3", "1", 1},
        {"digits only", false, 0, "0123456789", "1", 1, "23", "123", 3},
        {"a tab checked as its spaces", false, 0, "0123456789", "", 0, "\t", "", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto edit = makeEdit(row.text, Rect(10, 20, 60, 12), row.multiline);
        edit->setMaxLength(row.maxLength);
        edit->setValidCharacters(row.validCharacters);
        // The cursor must be placed before the insert, which goes in there and pushes it on: "bc"
        // into "ad" at 1 gives "abcd" and a cursor at 1 + 2 = 3.
        edit->setCursorPos(row.cursor);
        edit->appendText(row.insert);
        EXPECT_EQ(edit->getText(), row.expected);
        EXPECT_EQ(edit->getCursorPos(), row.expectedCursor);
    }
}

TEST_F(UITextEditTest, pasteReplacesTheSelection)
{
    const auto edit = makeEdit("hello world");
    edit->setSelection(0, 5);
    // Moving the cursor does not drop the selection, so paste still removes bytes 0 to 5. The
    // insert then starts at 0, not at 5, and the cursor ends at 0 + 3.
    edit->setCursorPos(5);
    edit->paste("bye");
    EXPECT_EQ(edit->getText(), "bye world");
    EXPECT_EQ(edit->getCursorPos(), 3);
    EXPECT_FALSE(edit->hasSelection());
}

// Only a start of -1 stands for the end of the text; an end of -1 is clamped to 0 like other
// negative values. So (-1, -1) becomes 10 and 0, ordered to 0 and 10, while (5, -1) becomes 5 and
// 0, ordered to 0 and 5. Past the end, 40 is clamped to 10.
TEST_F(UITextEditTest, setSelectionOrdersClampsAndReadsMinusOneAsTheEnd)
{
    struct Row
    {
        int start;
        int end;
        int expectedStart;
        int expectedEnd;
    };
    const Row rows[] = {{7, 2, 2, 7}, {-1, -1, 0, 10}, {5, -1, 0, 5}, {3, 40, 3, 10}, {-5, 4, 0, 4}};
    // One editor serves all the rows, because each call replaces the selection the previous row
    // left.
    const auto edit = makeEdit("0123456789");
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.start << ", " << row.end);
        edit->setSelection(row.start, row.end);
        EXPECT_EQ(edit->getSelectionStart(), row.expectedStart);
        EXPECT_EQ(edit->getSelectionEnd(), row.expectedEnd);
    }
}

// One key on an editor: the text, cursor and selection before, and what
// the key leaves.
struct KeyRow
{
    const char* name;
    Fw::Key key;
    int modifiers;
    const char* text;
    int cursor;
    // An equal start and end mean no selection. A selection that a key clears reads back as 0 and
    // 0, wherever the cursor stands.
    int selectionStart;
    int selectionEnd;
    // What onKeyPress returns. It is checked apart from the text, since a key can be handled
    // without changing anything, or change the text and still return false.
    bool handled;
    const char* expectedText;
    int expectedCursor;
    int expectedSelectionStart;
    int expectedSelectionEnd;
    // These last three have defaults so that most rows can leave them out. They are filled by
    // position, so a row that turns editable off has to spell out the two before it.
    bool multiline = false;
    bool shiftNavigation = false;
    bool editable = true;
};

// Builds a fresh editor for each row, puts it in the row's state, sends the key and compares
// everything the key may touch. The editor and the key press come in as callbacks because makeEdit
// and press are protected in the fixture: a lambda written in a test body can call them, this free
// function cannot.
void runKeyRows(UITextEditTest& test, const std::vector<KeyRow>& rows, const std::function<ReachableTextEditPtr(const KeyRow&)>& make,
    const std::function<bool(const ReachableTextEditPtr&, const KeyRow&)>& press)
{
    (void)test;
    for (const KeyRow& row : rows) {
        SCOPED_TRACE(row.name);
        const auto edit = make(row);
        edit->setShiftNavigation(row.shiftNavigation);
        edit->setEditable(row.editable);
        edit->setCursorPos(row.cursor);
        // Set after the text and the cursor, so that the key meets exactly the selection the row
        // names.
        edit->setSelection(row.selectionStart, row.selectionEnd);
        EXPECT_EQ(press(edit, row), row.handled);
        EXPECT_EQ(edit->getText(), row.expectedText);
        EXPECT_EQ(edit->getCursorPos(), row.expectedCursor);
        EXPECT_EQ(edit->getSelectionStart(), row.expectedSelectionStart);
        EXPECT_EQ(edit->getSelectionEnd(), row.expectedSelectionEnd);
    }
}

// A key acts only for the exact set of modifiers, so Ctrl+Shift+A does nothing although Ctrl+A
// selects all. A false result leaves the key unhandled by the editor, as for Up on one line or
// Enter without multi-line.
TEST_F(UITextEditTest, everyKeyRowActsByItsExactModifierSet)
{
    constexpr int none = Fw::KeyboardNoModifier;
    constexpr int ctrl = Fw::KeyboardCtrlModifier;
    constexpr int shift = Fw::KeyboardShiftModifier;
    // Some rows are easy to misread. Ctrl+Backspace at 7 in "abcde  fgh" removes the spaces at 5
    // and 6 and then the word before them, leaving "fgh", while at 10 it stops at the spaces. With
    // a selection it deletes that but returns false. Enter at 0 is handled yet inserts nothing.
    // With shift navigation a plain Left is left unhandled, and Shift+Right moves the cursor
    // without selecting.
    const std::vector<KeyRow> rows = {
        {"Right at the end wraps to 0", Fw::KeyRight, none, "abc", 3, 0, 0, true, "abc", 0, 0, 0},
        {"Left at 0 wraps to the end", Fw::KeyLeft, none, "abc", 0, 0, 0, true, "abc", 3, 0, 0},
        {"Left clears the selection", Fw::KeyLeft, none, "abc", 2, 0, 3, true, "abc", 1, 0, 0},
        {"Left with shift navigation", Fw::KeyLeft, none, "abc", 2, 0, 0, false, "abc", 2, 0, 0, false, true},
        {"Delete at the end", Fw::KeyDelete, none, "abc", 3, 0, 0, true, "abc", 3, 0, 0},
        {"Delete at the cursor", Fw::KeyDelete, none, "abc", 1, 0, 0, true, "ac", 1, 0, 0},
        {"Backspace at the end", Fw::KeyBackspace, none, "abc", 3, 0, 0, true, "ab", 2, 0, 0},
        {"Backspace at 0", Fw::KeyBackspace, none, "abc", 0, 0, 0, true, "abc", 0, 0, 0},
        {"Backspace of a selection", Fw::KeyBackspace, none, "abcd", 3, 1, 3, true, "ad", 1, 0, 0},
        {"Backspace on an empty text", Fw::KeyBackspace, none, "", 0, 0, 0, false, "", 0, 0, 0},
        {"Backspace not editable", Fw::KeyBackspace, none, "abc", 3, 0, 0, false, "abc", 3, 0, 0, false, false, false},
        {"Enter on one line", Fw::KeyEnter, none, "abc", 1, 0, 0, false, "abc", 1, 0, 0},
        {"Enter at 0", Fw::KeyEnter, none, "abc", 0, 0, 0, true, "abc", 0, 0, 0, true},
        {"Enter inside", Fw::KeyEnter, none, "abc", 1, 0, 0, true, "a\nbc", 2, 0, 0, true},
        {"Home goes to the line start", Fw::KeyHome, none, "ab\ncd", 4, 0, 0, true, "ab\ncd", 3, 0, 0, true},
        {"End goes to the line end", Fw::KeyEnd, none, "ab\ncd", 0, 0, 0, true, "ab\ncd", 2, 0, 0, true},
        {"Up on one line", Fw::KeyUp, none, "abc", 1, 0, 0, false, "abc", 1, 0, 0},
        {"Down on the last line", Fw::KeyDown, none, "ab\ncd", 3, 0, 0, true, "ab\ncd", 5, 0, 0, true},
        {"Up on the first line", Fw::KeyUp, none, "ab\ncd", 1, 0, 0, true, "ab\ncd", 0, 0, 0, true},
        {"an unlisted key", Fw::KeyF1, none, "abc", 1, 0, 0, false, "abc", 1, 0, 0},
        {"two modifiers", Fw::KeyA, ctrl | shift, "abc", 1, 0, 0, false, "abc", 1, 0, 0},
        {"Ctrl+Backspace: the word before", Fw::KeyBackspace, ctrl, "abcde  fgh", 10, 0, 0, true, "abcde  ", 7, 0, 0},
        {"Ctrl+Backspace: spaces, then a word", Fw::KeyBackspace, ctrl, "abcde  fgh", 7, 0, 0, true, "fgh", 0, 0, 0},
        {"Ctrl+Backspace at 0", Fw::KeyBackspace, ctrl, "abc", 0, 0, 0, true, "abc", 0, 0, 0},
        {"Ctrl+Backspace of a selection", Fw::KeyBackspace, ctrl, "abcd", 3, 1, 3, false, "ad", 1, 0, 0},
        {"Ctrl+A", Fw::KeyA, ctrl, "abc", 1, 0, 0, true, "abc", 1, 0, 3},
        {"Ctrl+A on an empty text", Fw::KeyA, ctrl, "", 0, 0, 0, false, "", 0, 0, 0},
        {"Ctrl+C without a selection", Fw::KeyC, ctrl, "abc", 1, 0, 0, false, "abc", 1, 0, 0},
        {"Ctrl+X", Fw::KeyX, ctrl, "abcd", 3, 1, 3, true, "ad", 1, 0, 0},
        {"Ctrl+X not editable", Fw::KeyX, ctrl, "abcd", 3, 1, 3, false, "abcd", 3, 1, 3, false, false, false},
        {"Shift+Right extends", Fw::KeyRight, shift, "abcd", 1, 0, 0, true, "abcd", 2, 1, 2},
        {"Shift+Left extends the other way", Fw::KeyLeft, shift, "abcd", 2, 0, 0, true, "abcd", 1, 1, 2},
        {"Shift+Right with shift navigation", Fw::KeyRight, shift, "abcd", 1, 0, 0, true, "abcd", 2, 0, 0, false, true},
        {"Shift+End extends to the line end", Fw::KeyEnd, shift, "ab\ncd", 3, 0, 0, true, "ab\ncd", 5, 3, 5, true},
        {"Shift+Home extends to the line start", Fw::KeyHome, shift, "abcd", 3, 0, 0, true, "abcd", 0, 0, 3},
        {"Shift+Down extends to the end", Fw::KeyDown, shift, "ab\ncd", 4, 0, 0, true, "ab\ncd", 5, 4, 5, true},
        {"Shift+Up on one line", Fw::KeyUp, shift, "abcd", 2, 0, 0, false, "abcd", 2, 0, 0},
    };
    // The rect is 40 high, room for four lines of 10, so the two-line texts fit without scrolling.
    runKeyRows(
        *this, rows, [this](const KeyRow& row) { return makeEdit(row.text, Rect(10, 20, 60, 40), row.multiline); },
        [this](const ReachableTextEditPtr& edit, const KeyRow& row) { return press(edit, row.key, row.modifiers); });
}

// The keys reach the clipboard through the UI manager's window, which the fixture has set to the
// fake one, so the test can read and fill it directly.
TEST_F(UITextEditTest, theClipboardKeysCopyAndPasteThroughTheWindow)
{
    const auto edit = makeEdit("hello world");
    edit->setSelection(6, 11);
    EXPECT_TRUE(press(edit, Fw::KeyC, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(window.clipboard, "world");

    edit->setSelection(0, 5);
    // Pasted text goes through the same rewriting as other inserts: the tab arrives as four
    // spaces, in place of the selected "hello".
    window.clipboard = "bye\tnow";
    EXPECT_TRUE(press(edit, Fw::KeyV, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(edit->getText(), "bye    now world");

    // A read-only editor leaves Ctrl+V unhandled, while copying in the lines above needed only a
    // selection.
    edit->setEditable(false);
    EXPECT_FALSE(press(edit, Fw::KeyV, Fw::KeyboardCtrlModifier));
}

// The accented letter takes two bytes, so the three characters show as four marks. Copy and cut
// return nothing for a hidden text even with all of it selected, and cut does not delete what it
// could not hand out.
TEST_F(UITextEditTest, aHiddenTextShowsOneMarkPerByteAndNeverLeavesTheField)
{
    const auto edit = makeEdit("p\xC3\xA9w");
    edit->setTextHidden(true);
    EXPECT_EQ(edit->getDisplayedText(), "****");

    // A known value in the clipboard, to tell "left alone" from "overwritten with an empty
    // string".
    window.clipboard = "before";
    edit->selectAll();
    EXPECT_EQ(edit->copy(), "");
    EXPECT_EQ(edit->cut(), "");
    // The key counts as handled although nothing is cut.
    EXPECT_TRUE(press(edit, Fw::KeyX, Fw::KeyboardCtrlModifier));
    EXPECT_EQ(window.clipboard, "before");
    EXPECT_EQ(edit->getText(), "p\xC3\xA9w");

    edit->setTextHidden(false);
    EXPECT_EQ(edit->getDisplayedText(), "p\xC3\xA9w");
}

// With a selection, cut returns it, puts it in the clipboard and removes it. Without one it works
// like Backspace: "ad" with the cursor at 2 loses the "d", the result is empty and the clipboard
// keeps its content.
TEST_F(UITextEditTest, cutTakesTheSelectionOrElseRemovesTheCharacterBeforeTheCursor)
{
    const auto edit = makeEdit("abcd");
    edit->setSelection(1, 3);
    EXPECT_EQ(edit->cut(), "bc");
    EXPECT_EQ(window.clipboard, "bc");
    EXPECT_EQ(edit->getText(), "ad");

    window.clipboard = "kept";
    edit->setCursorPos(2);
    EXPECT_EQ(edit->cut(), "");
    EXPECT_EQ(edit->getText(), "a");
    EXPECT_EQ(window.clipboard, "kept");
}

// Each typed byte is read as Latin-1 and stored as UTF-8: 0xE9 becomes the two bytes C3 A9, so
// after "a" the cursor stands at 1 + 2 = 3. The control code 0x7F is refused, and so is any typing
// while the editor is not editable.
TEST_F(UITextEditTest, typedTextIsLatin1TurnedIntoUtf8)
{
    const auto edit = makeEdit();
    EXPECT_TRUE(edit->onKeyText("a"));
    EXPECT_TRUE(edit->onKeyText("\xE9"));
    EXPECT_EQ(edit->getText(), "a\xC3\xA9");
    EXPECT_EQ(edit->getCursorPos(), 3);

    EXPECT_FALSE(edit->onKeyText("\x7F"));
    edit->setEditable(false);
    EXPECT_FALSE(edit->onKeyText("b"));
    EXPECT_EQ(edit->getText(), "a\xC3\xA9");
}

// Switching the mode on also converts the text already there. A typed "c" is stored as "C", not
// just drawn so: getText and getDisplayedText agree.
TEST_F(UITextEditTest, anUpperCaseWidgetTypesUpperCase)
{
    const auto edit = makeEdit("ab");
    edit->setTextOnlyUpperCase(true);
    EXPECT_EQ(edit->getText(), "AB");
    edit->setCursorPos(1);
    EXPECT_TRUE(edit->onKeyText("c"));
    EXPECT_EQ(edit->getText(), "ACB");
    EXPECT_EQ(edit->getDisplayedText(), "ACB");
    EXPECT_EQ(edit->getCursorPos(), 2);
}

// "a é € b": positions 2-3 hold "é", 5-7 "€".
constexpr const char* kMixedText = "a \xC3\xA9 \xE2\x82\xAC b";

// A position inside a character falls back to that character's first byte, and moves and deletions
// take the whole character. The text is 10 bytes long, so Right from 2 lands on 4 and Left from 8
// lands on 5.
TEST_F(UITextEditTest, editsStepByWholeCharacters)
{
    struct Row
    {
        const char* name;
        int cursor;
        // The step under test, run once the cursor is set. It may replace the text first, to see
        // what becomes of a cursor that was valid in the old one.
        std::function<void(UITextEdit&)> edit;
        const char* expected;
        int expectedCursor;
    };
    // A cursor of 6 lies inside the euro sign at 5 to 7, so deleting removes all three bytes and
    // leaves it at 5. In the new text "ab", euro, "c", the old cursor 4 falls inside the euro at 2
    // to 4 and goes back to 2. The selection 3 to 6 acts as 2 to 5, taking the accented letter and
    // the space after it. A cursor of -1 means the end.
    const Row rows[] = {
        {"Right over two bytes", 2, [](UITextEdit& e) { e.moveCursorHorizontally(true); }, kMixedText, 4},
        {"Left over three bytes", 8, [](UITextEdit& e) { e.moveCursorHorizontally(false); }, kMixedText, 5},
        {"Backspace after the euro", 8, [](UITextEdit& e) { e.removeCharacter(false); }, "a \xC3\xA9  b", 5},
        {"Delete before the e acute", 2, [](UITextEdit& e) { e.del(true); }, "a  \xE2\x82\xAC b", 2},
        {"a script's cursor inside the euro", 6, [](UITextEdit& e) { e.removeCharacter(true); }, "a \xC3\xA9  b", 5},
        {"Backspace of the last character at the end", 10, [](UITextEdit& e) { e.setText("ab\xE2\x82\xAC"); e.setCursorPos(-1); e.removeCharacter(false); }, "ab", 2},
        // Found by fuzzing: the cursor kept its place inside the new text's euro sign.
        {"a new text with a character over the cursor", 4, [](UITextEdit& e) { e.setText("ab\xE2\x82\xAC" "c"); }, "ab\xE2\x82\xAC" "c", 2},
        {"a selection set inside characters", 0, [](UITextEdit& e) { e.setSelection(3, 6); e.del(false); }, "a \xE2\x82\xAC b", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto edit = makeEdit(kMixedText);
        edit->setCursorPos(row.cursor);
        row.edit(*edit);
        EXPECT_EQ(edit->getText(), row.expected);
        EXPECT_EQ(edit->getCursorPos(), row.expectedCursor);
    }
}

// Tries every byte offset, including those inside a character, against each editing key. The rule
// kept is that the text stays valid UTF-8 and the cursor rests on the start of a character or the
// end of the text.
TEST_F(UITextEditTest, noEditAtAnyPositionLeavesInvalidUtf8)
{
    // The added emoji takes four bytes, so that every UTF-8 length from one to four occurs. The
    // text is 10 + 4 + 1 = 15 bytes, which gives 16 cursor positions.
    const std::string text = std::string(kMixedText) + "\xF0\x9F\x98\x80z";
    const std::vector<std::pair<Fw::Key, int>> keys = {
        {Fw::KeyBackspace, Fw::KeyboardNoModifier}, {Fw::KeyDelete, Fw::KeyboardNoModifier}, {Fw::KeyLeft, Fw::KeyboardShiftModifier},
        {Fw::KeyRight, Fw::KeyboardShiftModifier}, {Fw::KeyBackspace, Fw::KeyboardCtrlModifier}};
    for (int pos = 0; pos <= static_cast<int>(text.size()); ++pos) {
        for (const auto& [key, modifiers] : keys) {
            SCOPED_TRACE(testing::Message() << "position " << pos << ", key " << int(key) << ", modifiers " << modifiers);
            const auto edit = makeEdit(text, Rect(10, 20, 200, 12));
            edit->setCursorPos(pos);
            press(edit, key, modifiers);
            // The second press starts from wherever the first left the cursor and selection, and
            // so tests that state as well.
            press(edit, key, modifiers);
            // Deletes what the Shift presses selected; a selection ending inside a character would
            // show up here as broken text.
            edit->del(false);
            EXPECT_TRUE(stdext::utf8_is_valid(edit->getText())) << edit->getText();
            // utf8_floor_boundary moves a position back to the start of its character, so it
            // returns the cursor unchanged only when the cursor is already on a boundary.
            EXPECT_EQ(stdext::utf8_floor_boundary(edit->getText(), edit->getCursorPos()), static_cast<size_t>(edit->getCursorPos()));
        }
        const auto edit = makeEdit(text, Rect(10, 20, 200, 12));
        // Here the number is a column, not a byte offset. The text has fewer characters than
        // bytes, so the higher values point past its end, where a double click is still handled.
        EXPECT_TRUE(edit->onDoubleClick(glyphPoint(pos)));
        edit->del(false);
        EXPECT_TRUE(stdext::utf8_is_valid(edit->getText())) << "double click at " << pos;
    }
}

// The run around the clicked character extends both ways while the kind stays the same: word,
// space or punctuation. In "ab  cd,;ef" column 3 is the second space, so 2 to 4 is selected, and
// column 6 takes both marks, 6 to 8. The cursor goes to the end of the run.
TEST_F(UITextEditTest, aDoubleClickSelectsTheRunOfOneKindAroundThePoint)
{
    struct Row
    {
        const char* name;
        int column;
        int start;
        int end;
    };
    // "ab  cd,;ef": a word, two spaces, a word, punctuation, a word.
    const Row rows[] = {
        {"two spaces between words", 3, 2, 4},
        {"a word", 5, 4, 6},
        {"punctuation between letters", 6, 6, 8},
        {"past the end takes the last run", 12, 8, 10},
    };
    // Spaces drawn, so that a point can fall on them.
    font->setGlyphSize(' ', Size(kGlyphWidth, kGlyphHeight));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto edit = makeEdit("ab  cd,;ef", Rect(10, 20, 100, 12));
        EXPECT_TRUE(edit->onDoubleClick(glyphPoint(row.column)));
        EXPECT_EQ(edit->getSelectionStart(), row.start);
        EXPECT_EQ(edit->getSelectionEnd(), row.end);
        EXPECT_EQ(edit->getCursorPos(), row.end);
    }

    const auto edit = makeEdit("ab cd ef", Rect(10, 20, 100, 12));
    edit->setCursorPos(0);
    // The handler gets no modifiers as an argument, so Shift has to be held in the window's input
    // state. The click on "d" finds the run 3 to 5, and Shift stretches the selection from the
    // cursor at 0 to the end of that run.
    window.input().setKeyboardModifiers(Fw::KeyboardShiftModifier);
    EXPECT_TRUE(edit->onDoubleClick(glyphPoint(4)));
    EXPECT_EQ(edit->getSelectionStart(), 0);
    EXPECT_EQ(edit->getSelectionEnd(), 5);
    window.input().setKeyboardModifiers(Fw::KeyboardNoModifier);

    edit->setSelectable(false);
    EXPECT_FALSE(edit->onDoubleClick(glyphPoint(4)));
}

// A plain press sets the cursor and leaves no selection; that position then serves as the fixed
// end for Shift and for dragging. The other button is not handled.
TEST_F(UITextEditTest, pressesPlaceTheCursorAndShiftOrADragExtendTheSelection)
{
    const auto edit = makeEdit("abcdef", Rect(10, 20, 100, 12));
    EXPECT_TRUE(edit->onMousePress(glyphPoint(2), Fw::MouseLeftButton));
    EXPECT_EQ(edit->getCursorPos(), 2);
    EXPECT_FALSE(edit->hasSelection());
    EXPECT_FALSE(edit->onMousePress(glyphPoint(3), Fw::MouseRightButton));

    // Late enough not to be a double click.
    setNow(1'000);
    window.input().setKeyboardModifiers(Fw::KeyboardShiftModifier);
    EXPECT_TRUE(edit->onMousePress(glyphPoint(5), Fw::MouseLeftButton));
    window.input().setKeyboardModifiers(Fw::KeyboardNoModifier);
    EXPECT_EQ(edit->getSelectionStart(), 2);
    EXPECT_EQ(edit->getSelectionEnd(), 5);

    // A move extends the selection only while the editor is the UI manager's pressed widget.
    // Calling onMousePress directly does not make it so, hence the explicit updatePressedWidget
    // below.
    EXPECT_FALSE(edit->onMouseMove(glyphPoint(1), {}));
    g_ui.updatePressedWidget(edit, {}, false);
    EXPECT_TRUE(edit->onMouseMove(glyphPoint(1), {}));
    g_ui.updatePressedWidget(nullptr, {}, false);
    // The drag still counts from the first press at 2, not from the end of the Shift selection:
    // moving to column 1 turns 2 to 5 into 1 to 2, with the cursor on the moving end.
    EXPECT_EQ(edit->getSelectionStart(), 1);
    EXPECT_EQ(edit->getSelectionEnd(), 2);
    EXPECT_EQ(edit->getCursorPos(), 1);
}

// The editor passes Tab on to its parent as a change of focused child. With only two children,
// next and previous are the same widget, so the Shift+Tab step shows that the focus moves, not in
// which direction. Shift navigation leaves Tab unhandled and the focus in place.
TEST_F(UITextEditTest, tabMovesTheFocusToTheNextChildUnlessShiftNavigates)
{
    const UIWidgetPtr parent = make("form");
    const auto first = make<ReachableTextEdit>("first", parent);
    const auto second = make<ReachableTextEdit>("second", parent);
    parent->focusChild(first, Fw::MouseFocusReason);
    EXPECT_TRUE(press(first, Fw::KeyTab));
    EXPECT_EQ(parent->getFocusedChild(), second);
    EXPECT_TRUE(press(second, Fw::KeyTab, Fw::KeyboardShiftModifier));
    EXPECT_EQ(parent->getFocusedChild(), first);
    first->setShiftNavigation(true);
    EXPECT_FALSE(press(first, Fw::KeyTab));
    EXPECT_EQ(parent->getFocusedChild(), first);
}

// The handler is called directly to choose the reason. Focus by mouse keeps the cursor at 1, where
// a click may just have put it; focus by keyboard moves it to the end, 4. Losing the focus clears
// the selection.
TEST_F(UITextEditTest, keyboardFocusPutsTheCursorAtTheEndAndLosingItClearsTheSelection)
{
    const auto edit = makeEdit("abcd");
    edit->setCursorPos(1);
    edit->onFocusChange(true, Fw::MouseFocusReason);
    EXPECT_EQ(edit->getCursorPos(), 1);
    edit->onFocusChange(true, Fw::KeyboardFocusReason);
    EXPECT_EQ(edit->getCursorPos(), 4);
    edit->setSelection(0, 2);
    edit->onFocusChange(false, Fw::MouseFocusReason);
    EXPECT_FALSE(edit->hasSelection());
}

TEST_F(UITextEditTest, hoverShowsTheTextCursorOnlyWithoutADragOrAGrab)
{
    const auto edit = makeEdit("abc");
    // With native cursors on, the choice of cursor shows up in the fake window's systemCursor,
    // where the test can read it.
    g_mouse.setUseNativeCursor(true);
    edit->onHoverChange(true);
    EXPECT_EQ(window.systemCursor, "text");
    edit->onHoverChange(false);
    EXPECT_EQ(window.systemCursor, "");

    const UIWidgetPtr grabber = make("grabber");
    g_ui.setMouseReceiver(grabber);
    edit->onHoverChange(true);
    EXPECT_EQ(window.systemCursor, "");
    // The grab must end before the next case, so that only setChangeCursorImage can account for
    // the missing cursor there.
    g_ui.setMouseReceiver(nullptr);

    edit->setChangeCursorImage(false);
    edit->onHoverChange(true);
    EXPECT_EQ(window.systemCursor, "");
    // g_mouse is shared by the whole test program, so the setting is put back for the tests that
    // follow.
    g_mouse.setUseNativeCursor(false);
}

// Parses a style and returns its first top-level node, the form applyStyle takes. The text must
// hold at least one node, because front() on an empty list is undefined.
ZBMLNodePtr textEditStyle(std::string_view text)
{
    return ZBMLDocument::parseString(text, "textedit.zbui", {})->children().front();
}

TEST_F(UITextEditTest, styleKeysSetTheEditorAndAMultilineTextGrowsFromTheTop)
{
    const auto edit = makeEdit("", Rect(10, 20, 60, 40));
    // Set before the style, so that multiline has an alignment to change: it keeps the horizontal
    // centring and turns the vertical one into top, giving AlignTopCenter.
    edit->setTextAlign(Fw::AlignCenter);
    edit->applyStyle(textEditStyle("TextEdit\n"
                             "  multiline: true\n"
                             "  max-length: 12\n"
                             "  text: hello\n"
                             "  text-hidden: true\n"
                             "  placeholder: name\n"
                             "  placeholder-align: topRight\n"
                             "  selection-color: #ff0000\n"));
    EXPECT_TRUE(edit->isMultiline());
    EXPECT_EQ(edit->getMaxLength(), 12u);
    EXPECT_EQ(edit->getText(), "hello");
    // Text from a style leaves the cursor after its last byte.
    EXPECT_EQ(edit->getCursorPos(), 5);
    EXPECT_EQ(edit->getDisplayedText(), "*****");
    EXPECT_EQ(edit->getPlaceholder(), "name");
    EXPECT_EQ(edit->getPlaceholderAlign(), Fw::AlignTopRight);
    EXPECT_EQ(edit->getSelectionColor(), Color(255, 0, 0));
    EXPECT_EQ(edit->getTextAlign(), Fw::AlignTopCenter);
}

}
