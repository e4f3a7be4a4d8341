// The editor's keys: typed text, and the key table by exact modifier set
// (none, Ctrl, Shift).

#include "uitextedit.h"

#include <framework/core/unicode.h>
#include <framework/window/platformwindow.h>

#include <algorithm>

namespace {

// Turns key events into edits, cursor moves and selection changes. onKeyPress offers a key to the
// script first and then picks a handler by modifier; typed characters arrive separately through
// onKeyText. Each handler reports with its return value whether the key counts as handled. Cursor
// and selection are byte offsets into the stored text, whereas lines are found in the displayed
// text and mapped back through toText. Line breaks and word removal build a new string, store the
// cursor that fits it, and then call setText.
constexpr char kDeleteByte = 127;

bool isSpace(char c)
{
    // Only the blank separates words. A line break counts as part of a word, so
    // removeWordBeforeCursor takes "b\ncd" in one stroke.
    return c == ' ';
}

}

bool UITextEdit::onKeyText(const std::string& keyText)
{
    // The delete byte can arrive as text as well; refusing it here keeps it out of the content,
    // and removal is left to handleKey.
    if ((keyText.size() == 1 && keyText[0] == kDeleteByte) || !m_editable)
        return false;
    // A typed key is one Latin-1 character; the text is UTF-8.
    if (keyText.size() == 1 && static_cast<unsigned char>(keyText[0]) >= 0x80)
        appendText(stdext::latin1_to_utf8(keyText));
    else
        appendText(keyText);
    return true;
}

bool UITextEdit::onKeyPress(uint8_t keyCode, int keyboardModifiers, int autoRepeatTicks)
{
    if (askScript("onKeyPress", keyCode, keyboardModifiers, autoRepeatTicks))
        return true;
    switch (keyboardModifiers) {
    case Fw::KeyboardNoModifier:
        return handleKey(keyCode);
    case Fw::KeyboardCtrlModifier:
        return handleCtrlKey(keyCode);
    case Fw::KeyboardShiftModifier:
        return handleShiftKey(keyCode);
    default:
        return false;
    }
}

// Lines are those of the displayed text, so a break put in by wrapping also starts a line here.
int UITextEdit::lineStartOfCursor()
{
    const std::vector<LineMetrics> lines = splitLines();
    const LineMetrics& line = lines[lineOf(lines, displayedCursor(m_drawnText.text.size()))];
    return toText(line.start);
}

// line.end is the offset of the break itself, so the cursor lands before the break and stays on
// its line.
int UITextEdit::lineEndOfCursor()
{
    const std::vector<LineMetrics> lines = splitLines();
    const LineMetrics& line = lines[lineOf(lines, displayedCursor(m_drawnText.text.size()))];
    return toText(line.end);
}

// With m_shiftNavigation on, plain Tab and the arrow keys are declined here, and Shift with Left,
// Right, Home or End moves the cursor without selecting.
bool UITextEdit::handleKey(uint8_t keyCode)
{
    switch (keyCode) {
    case Fw::KeyTab:
        if (m_shiftNavigation)
            return false;
        clearSelection();
        if (const UIWidgetPtr& parent = getParent())
            parent->focusNextChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyBackspace:
    case Fw::KeyDelete:
        if (!m_editable)
            return false;
        // A selection is all that the key removes; no neighbouring character goes with it.
        if (hasSelection()) {
            deleteSelection();
            return true;
        }
        if (getText().empty())
            return false;
        removeCharacter(keyCode == Fw::KeyDelete);
        return true;
    case Fw::KeyEnter:
        if (!m_multiline || !m_editable)
            return false;
        // Removing the selection first makes the break replace it, and the length limit is then
        // tested against the shortened text.
        deleteSelection();
        insertLineBreak();
        return true;
    case Fw::KeyHome:
        clearSelection();
        if (!m_drawnText.text.empty())
            setCursorPos(lineStartOfCursor(), true);
        return true;
    case Fw::KeyEnd:
        clearSelection();
        if (!m_drawnText.text.empty()) {
            const int end = lineEndOfCursor();
            if (end != m_cursorPos)
                moveCursorTo(end);
        }
        return true;
    case Fw::KeyUp:
    case Fw::KeyDown:
        if (m_shiftNavigation || !m_multiline)
            return false;
        clearSelection();
        moveCursorVertically(keyCode == Fw::KeyUp);
        return true;
    case Fw::KeyLeft:
    case Fw::KeyRight:
        if (m_shiftNavigation)
            return false;
        clearSelection();
        moveCursorHorizontally(keyCode == Fw::KeyRight);
        return true;
    default:
        return false;
    }
}

void UITextEdit::insertLineBreak()
{
    if (m_cursorPos == 0)
        return;
    const std::string& current = getText();
    // A limit of 0 means none. The count is in bytes: with a limit of 10, a text of 9 bytes still
    // takes the break and one of 10 does not.
    if (m_maxLength > 0 && current.size() + 1 > m_maxLength)
        return;
    if (!m_validCharacters.empty() && m_validCharacters.find('\n') == std::string::npos)
        return;
    std::string newText = current;
    const auto at = static_cast<size_t>(boundaryAt(m_cursorPos));
    newText.insert(at, 1, '\n');
    // Stored directly because the offset belongs to the new text: with "ab" and the cursor at 2 it
    // becomes 3, past the end of the old text.
    m_cursorPos = static_cast<int>(at + 1);
    setText(newText);
}

// Blanks before the cursor go first, then the word before them. In "foo bar  " with the cursor at
// 9, start moves to 7, then to 4, and "foo " remains.
bool UITextEdit::removeWordBeforeCursor()
{
    const std::string& current = getText();
    int start = boundaryAt(m_cursorPos);
    const int end = start;
    while (start > 0 && isSpace(current[static_cast<size_t>(start - 1)]))
        --start;
    while (start > 0 && !isSpace(current[static_cast<size_t>(start - 1)]))
        --start;
    // Non-space bytes take whole characters; this only guards a text that
    // is not UTF-8.
    start = boundaryAt(start);
    // Nothing stands before the cursor, yet the key still counts as handled.
    if (start == end)
        return true;
    std::string newText = current;
    newText.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    m_cursorPos = start;
    setText(newText);
    return true;
}

bool UITextEdit::handleCtrlKey(uint8_t keyCode)
{
    switch (keyCode) {
    case Fw::KeyBackspace:
        if (hasSelection()) {
            deleteSelection();
            return false;
        }
        if (getText().empty())
            return false;
        return removeWordBeforeCursor();
    case Fw::KeyA:
        if (!m_selectable || getText().empty())
            return false;
        setSelection(0, textLength());
        return true;
    case Fw::KeyC:
        if (!m_selectable || !hasSelection())
            return false;
        copy();
        return true;
    case Fw::KeyV:
        if (!m_editable)
            return false;
        paste(window().getClipboardText());
        return true;
    case Fw::KeyX:
        if (!m_editable || !m_selectable || !hasSelection())
            return false;
        // A hidden text stays where it is (see copy).
        if (!m_textHidden) {
            // Copying has to come before the deletion, which takes away the selection that copy
            // reads.
            copy();
            deleteSelection();
        }
        return true;
    default:
        return false;
    }
}

// The anchor is the end that stays put. It is taken when a selection begins and reused afterwards:
// from 3, two steps right select 3 to 4 and then 3 to 5, and one step left returns to 3 to 4.
void UITextEdit::extendSelection(int anchorBefore)
{
    if (!hasSelection())
        m_selectionAnchor = anchorBefore;
    setSelection(m_selectionAnchor, m_cursorPos);
}

bool UITextEdit::handleShiftKey(uint8_t keyCode)
{
    // Saved before any move, since extendSelection needs the old position as the anchor of a new
    // selection.
    const int before = m_cursorPos;
    switch (keyCode) {
    case Fw::KeyTab:
        if (m_shiftNavigation)
            return false;
        if (const UIWidgetPtr& parent = getParent())
            parent->focusPreviousChild(Fw::KeyboardFocusReason, true);
        return true;
    case Fw::KeyHome:
    case Fw::KeyEnd: {
        if (m_drawnText.text.empty())
            return true;
        const int target = keyCode == Fw::KeyHome ? lineStartOfCursor() : lineEndOfCursor();
        if (m_shiftNavigation) {
            clearSelection();
        } else {
            if (!hasSelection())
                m_selectionAnchor = before;
            // The target is known before the cursor moves, so it is passed directly;
            // extendSelection would read the old m_cursorPos here.
            setSelection(m_selectionAnchor, target);
        }
        setCursorPos(target, true);
        return true;
    }
    case Fw::KeyUp:
    case Fw::KeyDown:
        if (!m_multiline)
            return false;
        moveCursorVertically(keyCode == Fw::KeyUp);
        extendSelection(before);
        return true;
    case Fw::KeyLeft:
    case Fw::KeyRight:
        moveCursorHorizontally(keyCode == Fw::KeyRight);
        if (m_shiftNavigation)
            clearSelection();
        else
            extendSelection(before);
        return true;
    default:
        return false;
    }
}
