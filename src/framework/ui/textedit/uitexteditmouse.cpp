// The editor under the mouse and the focus: clicks place the cursor, drags
// and Shift extend the selection, double clicks take a run of one kind of
// character, and the hovered editor shows the text cursor.

#include "uitextedit.h"

#include <framework/ui/mouse.h>
#include <framework/ui/uimanager.h>

#include <framework/window/platformwindow.h>

namespace {

constexpr std::string_view kTextCursor = "text";

// The kinds a double click tells apart; a selected run ends where the kind changes.
enum class ByteClass : uint8_t {
    Space,
    Word,
    Other,
};

// The byte is compared unsigned, since a signed char would make bytes from 128 up negative and
// fail the last test.
ByteClass classOf(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    if (byte == ' ' || (byte >= '\t' && byte <= '\r'))
        return ByteClass::Space;
    // Bytes from 128 up count as word bytes, so a UTF-8 character of several bytes is not split:
    // both bytes of "é" (0xC3 0xA9) fall in one run.
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' || byte >= 128)
        return ByteClass::Word;
    return ByteClass::Other;
}

}

bool UITextEdit::onMousePress(const Point& mousePos, Fw::MouseButton button)
{
    if (UIWidget::onMousePress(mousePos, button))
        return true;
    if (button != Fw::MouseLeftButton)
        return false;
    const int pos = getTextPos(mousePos);
    // A press that hits no text position is still consumed, with cursor and selection left alone.
    if (pos < 0)
        return true;
    if (!m_selectable) {
        setCursorPos(pos, false);
        return true;
    }
    if ((window().getKeyboardModifiers() & Fw::KeyboardShiftModifier) != 0) {
        // The anchor is taken from the cursor before the cursor moves, and only without a
        // selection. With the cursor at 3, Shift and a click at 8 select from 3 to 8; a further
        // one at 1 selects from 3 to 1.
        if (!hasSelection())
            m_selectionAnchor = m_cursorPos;
        setCursorPos(pos, false);
        setSelection(m_selectionAnchor, pos);
    } else {
        setCursorPos(pos, false);
        // The empty selection and its anchor are where onMouseMove starts when the press turns
        // into a drag.
        m_selectionAnchor = pos;
        setSelection(pos, pos);
    }
    return true;
}

bool UITextEdit::onMouseRelease(const Point& mousePos, Fw::MouseButton button)
{
    return UIWidget::onMouseRelease(mousePos, button);
}

bool UITextEdit::onMouseMove(const Point& mousePos, const Point& mouseMoved)
{
    if (UIWidget::onMouseMove(mousePos, mouseMoved))
        return true;
    if (!m_selectable || !isPressed())
        return false;
    const int pos = getTextPos(mousePos);
    // Off the text the selection stays as it was, but the move still counts as handled.
    if (pos >= 0) {
        setSelection(m_selectionAnchor, pos);
        setCursorPos(pos, false);
    }
    return true;
}

bool UITextEdit::onDoubleClick(const Point& mousePos)
{
    if (askScript("onDoubleClick", mousePos))
        return true;
    const std::string& text = getText();
    if (!m_selectable || text.empty())
        return false;
    const int pos = getTextPos(mousePos);
    if (pos < 0)
        return false;
    const int length = textLength();
    // A click behind the last character takes the run before it: in "ab cd" position 5 becomes
    // byte 4, and the run is 3 to 5, the end being exclusive.
    const int at = pos < length ? pos : length - 1;
    const ByteClass kind = classOf(text[static_cast<size_t>(at)]);
    int start = at;
    while (start > 0 && classOf(text[static_cast<size_t>(start - 1)]) == kind)
        --start;
    int end = at + 1;
    while (end < length && classOf(text[static_cast<size_t>(end)]) == kind)
        ++end;
    // Runs of word bytes hold whole characters; this only guards a text that
    // is not UTF-8.
    start = boundaryAt(start);
    end = end < length ? boundaryAt(end) : length;
    if ((window().getKeyboardModifiers() & Fw::KeyboardShiftModifier) != 0) {
        const int anchor = hasSelection() ? m_selectionAnchor : m_cursorPos;
        // The far side of the run is taken, so it is covered whole: with the anchor at 6, a run
        // from 0 to 3 extends the selection to 0, one from 8 to 11 to 11.
        const int target = at < anchor ? start : end;
        setSelection(anchor, target);
        setCursorPos(target, false);
    } else {
        setSelection(start, end);
        setCursorPos(end, false);
        m_selectionAnchor = start;
    }
    return true;
}

void UITextEdit::onFocusChange(bool focused, Fw::FocusReason reason)
{
    if (focused) {
        // Focus from the keyboard brings no position, so the cursor goes to the end; for other
        // reasons it stays where it is.
        if (reason == Fw::KeyboardFocusReason)
            setCursorPos(textLength(), true);
        else
            blinkCursor();
        updateTextArea(reason == Fw::KeyboardFocusReason, false);
    } else if (m_selectable) {
        clearSelection();
    }
    UIWidget::onFocusChange(focused, reason);
}

void UITextEdit::onGeometryChange(const Rect& oldRect, const Rect& newRect)
{
    updateTextArea(true, false);
    UIWidget::onGeometryChange(oldRect, newRect);
}

void UITextEdit::onHoverChange(bool hovered)
{
    if (!m_changeCursorImage || g_ui.getDraggingWidget() || g_ui.isMouseGrabbed())
        return;
    const std::string cursor(kTextCursor);
    // The native cursor is set and restored through the window and does not touch the cursor stack
    // used below.
    if (g_mouse.isUsingNativeCursor()) {
        if (hovered)
            window().setSystemCursor(cursor);
        else
            window().restoreMouseCursor();
        return;
    }
    if (hovered && !g_mouse.isCursorChanged())
        g_mouse.pushCursor(cursor);
    else
        g_mouse.popCursor(cursor);
}
