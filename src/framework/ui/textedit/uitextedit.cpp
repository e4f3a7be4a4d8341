// The editor's model: cursor, selection, inserts and removals, and the
// displayed text with its maps to and from the text.

#include "uitextedit.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/text/eventlistenernames.h>
#include <framework/ui/text/textindexmaps.h>
#include <framework/ui/uimanager.h>

#include <framework/core/clock.h>
#include <framework/core/utf8boundaries.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/window/platformwindow.h>

#include <algorithm>

namespace {

// The editing half of the text editor: cursor, selection, inserts and removals work on the
// widget's text by byte position, and updateText() derives the displayed text from it. An edit
// copies the text, changes the copy, places the cursor and hands the copy to setText().
// updateText() then snaps the stored positions, masks or wraps the text, rebuilds the two position
// maps, carries the colour spans over and lays the result out. Moves of the cursor alone skip
// those steps and only run updateTextArea().
constexpr std::string_view kTabAsSpaces = "    ";

// Line breaks become spaces unless multi-line, "\r" goes, a tab becomes
// four spaces.
std::string normalisedInsert(std::string_view text, bool multiline)
{
    std::string insert;
    insert.reserve(text.size());
    for (const char c : text) {
        // Dropping "\r" leaves one break per CRLF: "a\r\nb" becomes "a\nb" in a multi-line box and
        // "a b" in a single-line one.
        if (c == '\r')
            continue;
        if (c == '\t')
            insert += kTabAsSpaces;
        else if (c == '\n' && !multiline)
            insert += ' ';
        else
            insert += c;
    }
    return insert;
}

void repaintInterface()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

}

UITextEdit::UITextEdit()
{
    m_placeholderFont = g_fonts.getDefaultFont();
    setTextAlign(Fw::AlignTopLeft);
    m_cursorTicks = g_clock.millis();
    // An empty text still has one position, 0, so both maps hold one entry and a lookup of
    // position 0 is valid before any text is set.
    m_textToDisplayed.assign(1, 0);
    m_displayedToText.assign(1, 0);
    repaintInterface();
}

UITextEdit::~UITextEdit() = default;

UITextEditPtr UITextEdit::create()
{
    return std::make_shared<UITextEdit>();
}

PlatformWindow& UITextEdit::window() const
{
    return g_ui.getWindow();
}

// In "aéb" the characters start at bytes 0, 1 and 3, so 2 gives 1, while 9 is clamped to the
// length, 4.
int UITextEdit::boundaryAt(int pos) const
{
    const std::string& text = getText();
    pos = std::clamp(pos, 0, textLength());
    return static_cast<int>(stdext::utf8_floor_boundary(text, static_cast<size_t>(pos)));
}

int UITextEdit::nextBoundary(int pos) const
{
    return static_cast<int>(stdext::utf8_next_boundary(getText(), static_cast<size_t>(std::clamp(pos, 0, textLength()))));
}

int UITextEdit::previousBoundary(int pos) const
{
    return static_cast<int>(stdext::utf8_previous_boundary(getText(), static_cast<size_t>(std::clamp(pos, 0, textLength()))));
}

void UITextEdit::setCursorPos(int pos, bool followCursor)
{
    // A negative position means the end of the text.
    if (pos < 0)
        pos = textLength();
    pos = boundaryAt(pos);
    if (pos == m_cursorPos)
        return;
    m_cursorPos = pos;
    // Forgets the column kept for moves between lines, so the next vertical move starts from the
    // new place.
    m_cursorPreferredX = -1;
    updateTextArea(followCursor, false);
}

void UITextEdit::setSelection(int start, int end)
{
    if (start == m_selectionStart && end == m_selectionEnd)
        return;
    // The ends are stored in order because hasSelection() and the erase in deleteSelection() work
    // on end minus start: 5 and 2 are kept as 2 and 5.
    if (start > end)
        std::swap(start, end);
    if (end == -1)
        end = textLength();
    m_selectionStart = boundaryAt(start);
    m_selectionEnd = boundaryAt(end);
    m_selectionDirty = true;
    repaintInterface();
}

void UITextEdit::setTextHidden(bool hidden)
{
    if (hidden == m_textHidden)
        return;
    // The mask changes the displayed text and with it both maps, so a new layout alone would not
    // do.
    m_textHidden = hidden;
    updateText();
}

void UITextEdit::setTextVirtualOffset(const Point& offset)
{
    m_textVirtualOffset = offset;
    // The cursor is not followed here, as that could scroll the given offset away again.
    updateTextArea(false, false);
}

void UITextEdit::cursorMoved()
{
    m_cursorPreferredX = -1;
    blinkCursor();
    updateTextArea(true, false);
}

// Unlike cursorMoved(), returns without a layout when the position stays the same, and does not
// restart the blink.
void UITextEdit::moveCursorTo(int pos)
{
    pos = boundaryAt(pos);
    if (pos == m_cursorPos)
        return;
    m_cursorPos = pos;
    m_cursorPreferredX = -1;
    updateTextArea(true, false);
}

void UITextEdit::moveCursorHorizontally(bool right)
{
    // Stepping right from the end goes to 0 and left from 0 goes to the end; in an empty text both
    // give 0.
    const int length = textLength();
    if (right)
        m_cursorPos = m_cursorPos >= length ? 0 : nextBoundary(m_cursorPos);
    else
        m_cursorPos = m_cursorPos <= 0 ? length : previousBoundary(m_cursorPos);
    cursorMoved();
}

void UITextEdit::blinkCursor()
{
    m_cursorTicks = g_clock.millis();
    repaintInterface();
}

void UITextEdit::appendText(std::string text)
{
    // The selection goes first, so the length check below counts the text without it.
    deleteSelection();
    if (m_cursorPos < 0)
        return;
    text = normalisedInsert(text, m_multiline);
    if (text.empty())
        return;
    const std::string& current = getText();
    // Counted in bytes, with 0 for no limit: at a maximum of 10, a text of 8 takes 2 more bytes
    // and refuses 3.
    if (m_maxLength > 0 && m_maxLength < current.size() + text.size())
        return;
    // Tests the normalised text byte by byte, so a tab passes only if the space is among the valid
    // characters.
    if (!m_validCharacters.empty() && text.find_first_not_of(m_validCharacters) != std::string::npos)
        return;
    const auto at = static_cast<size_t>(boundaryAt(m_cursorPos));
    std::string newText = current;
    newText.insert(at, text);
    // Placed before setText(), so that whatever the new text sets off already finds the cursor
    // behind the insert.
    m_cursorPos = static_cast<int>(at + text.size());
    setText(newText);
}

void UITextEdit::removeCharacter(bool right)
{
    const std::string& current = getText();
    if (current.empty())
        return;
    std::string newText = current;
    const int length = textLength();
    // At the end there is nothing to the right, and the last character runs from its boundary to
    // the end: in "aé", 3 bytes long, the erase starts at 1.
    if (m_cursorPos >= length) {
        if (right)
            return;
        const int start = previousBoundary(length);
        newText.erase(static_cast<size_t>(start));
        m_cursorPos = start;
    } else if (right) {
        // Removing to the right leaves the cursor where it is, as the following text moves up to
        // it.
        const int at = boundaryAt(m_cursorPos);
        newText.erase(static_cast<size_t>(at), static_cast<size_t>(nextBoundary(at) - at));
    } else {
        if (m_cursorPos <= 0)
            return;
        const int start = previousBoundary(m_cursorPos);
        newText.erase(static_cast<size_t>(start), static_cast<size_t>(m_cursorPos - start));
        m_cursorPos = start;
    }
    setText(newText);
}

void UITextEdit::deleteSelection()
{
    if (!hasSelection())
        return;
    const int start = boundaryAt(m_selectionStart);
    const int end = boundaryAt(m_selectionEnd);
    std::string newText = getText();
    newText.erase(static_cast<size_t>(start), static_cast<size_t>(end - start));
    // With the cursor at the far end of the range it has to come back to the start: deleting 2 to
    // 4 from "abcdef" with the cursor at 4 leaves "abef" and the cursor at 2.
    if (m_selectionStart != m_cursorPos) {
        m_cursorPos = std::clamp(m_selectionStart, 0, static_cast<int>(newText.size()));
        m_cursorPreferredX = -1;
        updateTextArea(true, false);
    }
    setSelection(0, 0);
    setText(newText);
}

void UITextEdit::del(bool right)
{
    if (hasSelection())
        deleteSelection();
    else
        removeCharacter(right);
}

void UITextEdit::paste(const std::string& text)
{
    deleteSelection();
    appendText(text);
}

std::string UITextEdit::copy()
{
    // NOTE: a hidden text is a password: it never leaves the field.
    if (!hasSelection() || m_textHidden)
        return {};
    std::string selection = getSelection();
    window().setClipboardText(selection);
    return selection;
}

std::string UITextEdit::cut()
{
    if (m_textHidden)
        return {};
    // Copied before the removal, which resets the range that copy() reads.
    std::string copied = copy();
    if (hasSelection())
        deleteSelection();
    else
        removeCharacter(false);
    return copied;
}

std::string UITextEdit::getSelection() const
{
    if (!hasSelection())
        return {};
    const int start = boundaryAt(m_selectionStart);
    const int end = boundaryAt(m_selectionEnd);
    return getText().substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

const TextWrapOptions& UITextEdit::wrapOptions() const
{
    // A text node wraps as the element that holds it.
    if (m_htmlNode && m_htmlNode->getType() == HtmlNode::kTextNode && m_parent)
        return m_parent->getTextWrapOptions();
    return getTextWrapOptions();
}

int UITextEdit::wrapWidth() const
{
    // The room left for a line: a widget 200 wide with paddings of 5 and 5 and a text offset of 10
    // wraps at 180.
    return getRect().width() - getPaddingLeft() - getPaddingRight() - getTextOffset().x;
}

// Writes the wrapped form back as the widget's text, whereas updateText() wraps the displayed text
// only and leaves the model as it is.
void UITextEdit::wrapText()
{
    if (m_drawnText.font)
        setText(m_drawnText.font->wrapText(getText(), wrapWidth(), wrapOptions()));
}

void UITextEdit::updateText()
{
    // Text events come out of the text before it is shown.
    if (hasEventListener(WidgetEvent::TextClick | WidgetEvent::TextHover) && getTextEvents().empty())
        part(m_textPart).parseEvents();
    // Taken after the events are parsed, since that can change the text.
    const std::string& text = getText();
    // A new text may hold a character where the old one had a boundary.
    m_cursorPos = boundaryAt(m_cursorPos);
    if (m_selectable) {
        m_selectionStart = 0;
        m_selectionEnd = 0;
    } else {
        m_selectionStart = boundaryAt(m_selectionStart);
        m_selectionEnd = boundaryAt(m_selectionEnd);
    }
    m_selectionDirty = true;
    blinkCursor();

    // One mark per byte keeps the mask as long as the text, so positions in either agree; "é"
    // shows two marks. The mask is a local that must outlive the view on it below.
    const std::string mask = m_textHidden ? std::string(text.size(), '*') : std::string();
    const std::string_view source = m_textHidden ? std::string_view(mask) : std::string_view(text);
    // Without a valid rect or a font there is no width to wrap to, and the source is shown
    // unwrapped.
    if (hasFlag(FlagTextWrap) && getRect().isValid() && m_drawnText.font) {
        part(m_textPart).m_wrapWidth = getRect().width();
        m_drawnText.text = m_drawnText.font->wrapText(source, wrapWidth(), wrapOptions());
    } else {
        m_drawnText.text.assign(source);
    }
    // Has to come before the next two steps: the colour spans are moved through the new map, and
    // the layout needs maps that fit the new displayed text.
    buildTextIndexMaps(source, m_drawnText.text, m_textToDisplayed, m_displayedToText);
    mapColoredSpans();
    updateTextArea(true, false);
}

// Moves the start of each colour span from text to displayed positions. If wrapping puts one extra
// byte before text position 5, a span starting there is drawn from 6.
void UITextEdit::mapColoredSpans()
{
    TextColors& drawn = m_drawnText.wrappedColorSpans;
    drawn.clear();
    const int length = textLength();
    const int shownLength = static_cast<int>(m_drawnText.text.size());
    for (const auto& [start, color] : getColorSpans()) {
        // The inner clamp keeps the index inside the map when a span starts past the end of the
        // text; the outer one keeps the result inside the displayed text.
        const int mapped = std::clamp(m_textToDisplayed[static_cast<size_t>(std::clamp(start, 0, length))], 0, shownLength);
        // Spans that fall on the same displayed position become one entry with the later colour,
        // so no two entries share a start.
        if (!drawn.empty() && drawn.back().first == mapped)
            drawn.back().second = color;
        else
            drawn.emplace_back(mapped, color);
    }
}
