// The editor's geometry: the glyphs of the displayed text placed in the
// padding rect and scrolled so that the cursor stays in view, the lines
// they make, points mapped back to text positions and vertical moves.

#include "uitextedit.h"

#include <framework/ui/text/eventlistenernames.h>

#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/text/bitmapfont.h>

#include <algorithm>
#include <limits>

namespace {

// Places the displayed text and maps between screen points and text positions. updateTextArea has
// the font compute glyph positions, settles the scroll offset, derives m_drawArea and lets
// layoutGlyphs write clipped rectangles to m_glyphsCoords. screenLines, getTextPos and
// moveCursorVertically read those rectangles, so they need a layout that matches the current text.
// Two coordinate spaces meet here: text-box positions from the font, and screen positions after
// padding, alignment and scrolling. Offsets also come in two kinds, displayed and stored, joined
// by m_textToDisplayed and m_displayedToText.
constexpr int kUnset = std::numeric_limits<int>::min();
// The left edge starts at the largest int so that the first std::min takes the glyph's value;
// right and bottom start at the smallest for std::max.
constexpr int kUnsetLeft = std::numeric_limits<int>::max();
constexpr uint8_t kFirstDrawnByte = 32;

bool isDrawnByte(char c)
{
    // Where char is signed, bytes from 128 up are negative and would fail the comparison without
    // this cast.
    return static_cast<unsigned char>(c) >= kFirstDrawnByte;
}

uint8_t glyphOf(char c)
{
    return static_cast<uint8_t>(c);
}

}

// Cuts the displayed text at its breaks, leaving the break out of both lines: "ab\ncd" gives 0 to
// 2 and 3 to 5. An empty text still gives one line, and a trailing break adds an empty last one,
// so callers may index the result without testing for emptiness.
std::vector<UITextEdit::LineMetrics> UITextEdit::splitLines() const
{
    std::vector<LineMetrics> lines;
    const std::string_view shown = m_drawnText.text;
    int start = 0;
    for (size_t at = shown.find('\n'); at != std::string_view::npos; at = shown.find('\n', at + 1)) {
        lines.push_back({start, static_cast<int>(at), kUnset, kUnset, kUnsetLeft, kUnset, false});
        start = static_cast<int>(at) + 1;
    }
    lines.push_back({start, static_cast<int>(shown.size()), kUnset, kUnset, kUnsetLeft, kUnset, false});
    return lines;
}

size_t UITextEdit::lineOf(const std::vector<LineMetrics>& lines, int displayedPos)
{
    for (size_t index = 0; index < lines.size(); ++index) {
        if (lines[index].start <= displayedPos && displayedPos <= lines[index].end)
            return index;
    }
    return lines.size() - 1;
}

// The result can equal the glyph count, which is a caret behind the last glyph, so it must be
// tested before it is used as an index.
int UITextEdit::displayedCursor(size_t glyphCount) const
{
    const int c = m_textToDisplayed[static_cast<size_t>(std::clamp(m_cursorPos, 0, textLength()))];
    return std::clamp(c, 0, static_cast<int>(std::min(m_drawnText.text.size(), glyphCount)));
}

// The map needs an entry for the displayed length itself, as a caret may stand behind the last
// byte. boundaryAt adjusts the mapped offset before it is used as a cursor position.
int UITextEdit::toText(int displayedPos) const
{
    const int shownLength = static_cast<int>(m_drawnText.text.size());
    const int pos = m_displayedToText[static_cast<size_t>(std::clamp(displayedPos, 0, shownLength))];
    return boundaryAt(pos);
}

// Measures a line in text-box coordinates, before padding and scrolling. Unlike screenLines it
// also counts glyphs scrolled out of view, which updateTextArea needs to scroll towards a hidden
// cursor.
UITextEdit::LineMetrics UITextEdit::textBoxLineAt(int start, int end) const
{
    LineMetrics line{start, end, kUnset, kUnset, kUnsetLeft, kUnset, false};
    const BitmapFont& font = *getFontPtr();
    const std::vector<Point>& positions = view(m_textPart).m_glyphsPositions;
    const int last = std::min(end, static_cast<int>(positions.size()));
    for (int i = start; i < last; ++i) {
        const char byte = m_drawnText.text[static_cast<size_t>(i)];
        if (!isDrawnByte(byte))
            continue;
        const Point& position = positions[static_cast<size_t>(i)];
        const Size& size = font.getGlyphSize(glyphOf(byte));
        // The top begins at the smallest int, which std::min would keep, so the first glyph has to
        // assign it outright.
        line.top = line.hasGlyph ? std::min(line.top, position.y) : position.y;
        // Edges are inclusive: y 0 with a height of 14 gives a bottom of 13.
        line.bottom = std::max(line.bottom, position.y + size.height - 1);
        line.left = std::min(line.left, position.x);
        line.right = std::max(line.right, position.x + size.width - 1);
        line.hasGlyph = true;
    }
    return line;
}

UITextEdit::LineMetrics UITextEdit::textBoxLineOf(int displayedPos) const
{
    // The line holding the position, and the run of lines without a glyph
    // above it, which are placed one below the other from the last line
    // with one (or from the top).
    const std::string_view shown = m_drawnText.text;
    const auto startOf = [&shown](int pos) {
        // At position 0, pos - 1 would turn into the largest size_t and rfind would search the
        // whole text, so that case is answered first.
        const size_t breakAt = pos == 0 ? std::string_view::npos : shown.rfind('\n', static_cast<size_t>(pos - 1));
        return breakAt == std::string_view::npos ? 0 : static_cast<int>(breakAt) + 1;
    };
    const auto endOf = [&shown](int start) {
        const size_t breakAt = shown.find('\n', static_cast<size_t>(start));
        return breakAt == std::string_view::npos ? static_cast<int>(shown.size()) : static_cast<int>(breakAt);
    };
    std::vector<LineMetrics> emptyRun;
    int start = startOf(displayedPos);
    LineMetrics line = textBoxLineAt(start, endOf(start));
    while (!line.hasGlyph && start > 0) {
        emptyRun.push_back(line);
        // start - 1 is the break that ends the line above, so startOf finds the beginning of that
        // line.
        start = startOf(start - 1);
        line = textBoxLineAt(start, endOf(start));
    }
    const BitmapFont& font = *getFontPtr();
    const int glyphHeight = font.getGlyphHeight();
    const int spacing = font.getGlyphSpacing().height;
    // The walk reached the start of the text without meeting a glyph, so the first line is placed
    // at the top of the text box.
    if (!line.hasGlyph) {
        line.top = 0;
        line.bottom = glyphHeight;
        line.left = 0;
        line.right = 0;
    }
    // The run was collected upwards, so taking it from the back goes down again. For "a\n\n" with
    // the cursor at 3, a bottom of 13, no spacing and a glyph height of 14, the second line gets
    // top 13 and bottom 27, and the cursor's line gets top 27.
    while (!emptyRun.empty()) {
        const int top = line.bottom + spacing;
        line = emptyRun.back();
        emptyRun.pop_back();
        line.top = top;
        line.bottom = top + glyphHeight;
        line.left = 0;
        line.right = 0;
    }
    return line;
}

// Takes line edges from the visible glyph rectangles, so a line scrolled out of view is treated
// like an empty one and gets an estimated place.
std::vector<UITextEdit::LineMetrics> UITextEdit::screenLines() const
{
    std::vector<LineMetrics> lines = splitLines();
    const BitmapFont& font = *getFontPtr();
    const int glyphHeight = font.getGlyphHeight();
    const int spacing = font.getGlyphSpacing().height;
    for (LineMetrics& line : lines) {
        for (int i = line.start; i < line.end && static_cast<size_t>(i) < m_glyphsCoords.size(); ++i) {
            const Rect& screen = m_glyphsCoords[static_cast<size_t>(i)].screen;
            if (!screen.isValid())
                continue;
            line.top = line.hasGlyph ? std::min(line.top, screen.y1) : screen.y1;
            line.bottom = std::max(line.bottom, screen.y2);
            line.left = std::min(line.left, screen.x1);
            line.right = std::max(line.right, screen.x2);
            line.hasGlyph = true;
        }
    }
    // Lines without a visible glyph take their place from their neighbours.
    const int innerLeft = getRect().x1 + getPaddingLeft();
    const auto firstWithGlyph = std::find_if(lines.begin(), lines.end(), [](const LineMetrics& line) { return line.hasGlyph; });
    // Going downwards matters: a line without a glyph reads the bottom of the line above, which
    // must be settled by then.
    for (size_t index = 0; index < lines.size(); ++index) {
        LineMetrics& line = lines[index];
        if (line.hasGlyph)
            continue;
        // An empty first line is put right above the first line with a glyph. If that one has top
        // 40, with spacing 2 and glyph height 14, the empty line gets top 24 and bottom 38.
        if (index == 0)
            line.top = firstWithGlyph != lines.end() ? firstWithGlyph->top - spacing - glyphHeight : m_drawArea.y1;
        else
            line.top = lines[index - 1].bottom + spacing;
        line.bottom = line.top + glyphHeight;
        line.left = innerLeft;
        line.right = innerLeft;
    }
    return lines;
}

// Lays out the text in a fixed order: glyph positions, automatic size, scroll offset, draw area,
// glyph rectangles, then the notification. followCursor lets the offset move until the cursor
// shows, provided m_autoScroll is on; otherwise m_cursorInView records whether it is visible.
// silent holds back onTextAreaUpdate. Without a valid rect or a font, nothing is touched.
void UITextEdit::updateTextArea(bool followCursor, bool silent)
{
    const Rect& rect = getRect();
    const BitmapFontPtr& fontPtr = getFontPtr();
    if (!rect.isValid() || !fontPtr)
        return;
    // The cached selection rectangles are in screen coordinates, which this layout may move.
    m_selectionDirty = true;
    const BitmapFont& font = *fontPtr;
    const EdgeValues<int32_t>& padding = getPadding();
    const Point& textOffset = getTextOffset();

    font.calculateGlyphsPositions(m_drawnText.text, getTextAlign(), part(m_textPart).m_glyphsPositions, &part(m_textPart).m_size);
    const Size textBoxSize = getTextSize();
    Size contentSize = textBoxSize;

    const bool horizontalAutoResize = hasFlag(FlagTextHorizontalAutoResize);
    const bool verticalAutoResize = hasFlag(FlagTextVerticalAutoResize);
    if (horizontalAutoResize || verticalAutoResize) {
        contentSize = Size(textBoxSize.width + textOffset.x + padding.left + padding.right,
            textBoxSize.height + textOffset.y + padding.top + padding.bottom);
        // Wrapped text keeps its width, because the width decides where lines break, and can grow
        // in height alone. A side smaller than one pixel takes the content's size whichever flag
        // is set.
        const int width = rect.width() < 1 || (horizontalAutoResize && !hasFlag(FlagTextWrap)) ? contentSize.width : rect.width();
        const int height = rect.height() < 1 || verticalAutoResize ? contentSize.height : rect.height();
        resize(width, height);
    }

    const size_t shownLength = m_drawnText.text.size();
    // The buffer grows but does not shrink, so entries behind the displayed text are leftovers and
    // loops must also stop at the text's length.
    if (m_glyphsCoords.size() < shownLength)
        m_glyphsCoords.resize(shownLength);

    const Point oldOffset = m_textVirtualOffset;
    const int innerWidth = rect.width() - padding.left - padding.right;
    const int innerHeight = rect.height() - padding.top - padding.bottom;
    // Content that fits needs no scrolling; without this reset, a text that became shorter could
    // stay shifted out of view.
    if (contentSize.width <= innerWidth)
        m_textVirtualOffset.x = 0;
    if (contentSize.height <= innerHeight)
        m_textVirtualOffset.y = 0;

    // Where the cursor stands, in text-box coordinates.
    const std::vector<Point>& positions = view(m_textPart).m_glyphsPositions;
    const int c = displayedCursor(positions.size());
    const LineMetrics line = textBoxLineOf(c);
    int cursorX = line.left;
    if (line.hasGlyph) {
        const size_t positioned = std::min(shownLength, positions.size());
        // The caret takes the left edge of the drawn glyph that follows it. At a line's end or
        // before a break there is none, so the nearest drawn glyph before it counts instead: x 20
        // and width 7 give 27. The search stops at line.start so that it cannot pick a glyph from
        // the line above.
        if (static_cast<size_t>(c) < positioned && isDrawnByte(m_drawnText.text[static_cast<size_t>(c)])) {
            cursorX = positions[static_cast<size_t>(c)].x;
        } else {
            for (int i = c - 1; i >= line.start; --i) {
                const char byte = m_drawnText.text[static_cast<size_t>(i)];
                if (isDrawnByte(byte) && static_cast<size_t>(i) < positions.size()) {
                    cursorX = positions[static_cast<size_t>(i)].x + font.getGlyphSize(glyphOf(byte)).width;
                    break;
                }
            }
        }
    }
    const int cursorTop = line.top;
    const int glyphHeight = font.getGlyphHeight();
    const int visibleBottom = rect.y2 - rect.y1;

    if (followCursor && m_autoScroll) {
        // The offset moves by no more than is needed. With visibleBottom 49, offset 0, cursorTop
        // 45 and glyph height 14, the caret ends at 58 and the offset grows by 9.
        if (cursorTop - m_textVirtualOffset.y < 0)
            m_textVirtualOffset.y = std::max(cursorTop, 0);
        else if (cursorTop + glyphHeight - 1 > visibleBottom + m_textVirtualOffset.y)
            m_textVirtualOffset.y += cursorTop + glyphHeight - 1 - (visibleBottom + m_textVirtualOffset.y);
        // Sideways it works alike: with innerWidth 100, offset 0 and cursorX 120, the offset
        // becomes 21, which puts the caret on the last inner column, 99.
        if (cursorX - m_textVirtualOffset.x < 0)
            m_textVirtualOffset.x = std::max(cursorX, 0);
        else if (cursorX > m_textVirtualOffset.x + innerWidth - 1)
            m_textVirtualOffset.x += cursorX - (m_textVirtualOffset.x + innerWidth - 1);
        m_cursorInView = true;
    } else {
        // Vertically a partly visible caret is enough, whereas its x must lie within the inner
        // width.
        m_cursorInView = m_textVirtualOffset.x <= cursorX && cursorX <= m_textVirtualOffset.x + innerWidth - 1 &&
            cursorTop + glyphHeight - 1 >= m_textVirtualOffset.y && cursorTop <= visibleBottom + m_textVirtualOffset.y;
    }

    const Rect inner(Point(rect.x1 + padding.left, rect.y1 + padding.top), Point(rect.x2 - padding.right, rect.y2 - padding.bottom));
    const Size visibleSize = inner.size();
    // The total is never smaller than the inner area, even for a short text.
    const Size totalSize(std::max(innerWidth, contentSize.width), std::max(innerHeight, contentSize.height));
    // Compared before the members are overwritten; afterwards the sizes would look unchanged and
    // the script would miss the update.
    const bool changed = m_textVirtualOffset != oldOffset || visibleSize != m_textVirtualSize || totalSize != m_textTotalSize;
    m_textVirtualSize = visibleSize;
    m_textTotalSize = totalSize;

    const Fw::AlignmentFlag align = getTextAlign();
    // Free space is shared out by alignment: an inner width of 100 and content of 60 leave 40, so
    // right alignment shifts by 40, centring by 20 and left alignment by nothing.
    const int slackX = innerWidth - contentSize.width;
    const int slackY = innerHeight - contentSize.height;
    Point slack;
    if ((align & Fw::AlignBottom) != 0)
        slack.y = slackY;
    else if ((align & Fw::AlignVerticalCenter) != 0)
        slack.y = slackY / 2;
    if ((align & Fw::AlignRight) != 0)
        slack.x = slackX;
    else if ((align & Fw::AlignHorizontalCenter) != 0)
        slack.x = slackX / 2;
    // The area is moved by the alignment shift but keeps its size. drawSelection uses its corner
    // as the origin of the text box.
    m_drawArea = inner.translated(slack);

    layoutGlyphs(slack, inner);
    // The rectangles are copied just for widgets that listen to text clicks or hovering, and after
    // layoutGlyphs has written them.
    if (hasEventListener(WidgetEvent::TextClick | WidgetEvent::TextHover))
        handGlyphRectsToTextEvents();

    // The script is told last, when offset, sizes and glyph rectangles already agree with each
    // other.
    if (!silent && changed)
        onTextAreaUpdate(m_textVirtualOffset, m_textVirtualSize, m_textTotalSize);
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

// Computes for each displayed byte its screen rectangle and the matching piece of the font
// texture. Both are cut by the same number of pixels, so a glyph at the border is cropped and not
// squeezed.
void UITextEdit::layoutGlyphs(const Point& slack, const Rect& inner)
{
    const BitmapFont& font = *getFontPtr();
    const std::vector<Point>& positions = view(m_textPart).m_glyphsPositions;
    const Point& offset = m_textVirtualOffset;
    for (size_t i = 0; i < m_drawnText.text.size(); ++i) {
        GlyphCoords& coords = m_glyphsCoords[i];
        // Cleared first, so that each early continue leaves an invalid rectangle, which drawing
        // and hit tests read as not visible.
        coords.screen = Rect();
        const char byte = m_drawnText.text[i];
        if (!isDrawnByte(byte) || i >= positions.size())
            continue;
        const uint8_t glyph = glyphOf(byte);
        Rect box(positions[i] + font.getGlyphOffset(glyph) + slack, font.getGlyphSize(glyph));
        if (box.y2 < offset.y || box.x2 < offset.x)
            continue;
        Rect texture = font.getGlyphTextureCoords(glyph);
        // With a glyph top of 10 and an offset of 14, the upper 4 rows are scrolled away: the
        // texture piece starts 4 rows lower and the box starts at 14.
        if (box.y1 < offset.y) {
            texture.y1 += offset.y - box.y1;
            box.y1 = offset.y;
        }
        if (box.x1 < offset.x) {
            texture.x1 += offset.x - box.x1;
            box.x1 = offset.x;
        }
        // This shift puts the text-box point equal to the scroll offset on the inner area's top
        // left corner.
        Rect screen = box.translated(inner.topLeft() - offset);
        // Glyphs wholly outside are dropped before the cuts below, which expect at least a partial
        // overlap.
        if (screen.x1 > inner.x2 || screen.y1 > inner.y2 || screen.x2 < inner.x1 || screen.y2 < inner.y1)
            continue;
        if (screen.y2 > inner.y2) {
            texture.y2 -= screen.y2 - inner.y2;
            screen.y2 = inner.y2;
        }
        if (screen.x2 > inner.x2) {
            texture.x2 -= screen.x2 - inner.x2;
            screen.x2 = inner.x2;
        }
        coords = {screen, texture};
    }
}

void UITextEdit::handGlyphRectsToTextEvents()
{
    const size_t shownLength = m_drawnText.text.size();
    part(m_textPart).m_glyphRects.resize(shownLength);
    // Invalid rectangles are handed over as well, so that index i keeps meaning displayed byte i.
    for (size_t i = 0; i < shownLength; ++i)
        part(m_textPart).m_glyphRects[i] = m_glyphsCoords[i].screen;
    part(m_textPart).updateEventRects();
}

void UITextEdit::onTextAreaUpdate(const Point& offset, const Size& visibleSize, const Size& totalSize)
{
    callLuaField("onTextAreaUpdate", offset, visibleSize, totalSize);
}

// Finds the line by y and then the place in it by x, and returns an offset into the stored text.
// Points above all lines give the start, points below them the end.
int UITextEdit::getTextPos(const Point& pos)
{
    if (m_drawnText.text.empty() || !getFontPtr())
        return 0;
    const std::vector<LineMetrics> lines = screenLines();
    if (pos.y < lines.front().top)
        return 0;
    if (pos.y > lines.back().bottom)
        return textLength();

    size_t index = lines.size() - 1;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].top <= pos.y && pos.y <= lines[k].bottom) {
            index = k;
            break;
        }
        // A point in the gap between two lines goes to the nearer one, and to the upper one on a
        // tie. With a bottom of 20 and the next top at 26, y 23 picks the upper line and y 24 the
        // lower.
        if (k + 1 < lines.size() && pos.y > lines[k].bottom && pos.y < lines[k + 1].top) {
            index = lines[k + 1].top - pos.y < pos.y - lines[k].bottom ? k + 1 : k;
            break;
        }
    }
    const LineMetrics& line = lines[index];
    const int shownLength = static_cast<int>(m_drawnText.text.size());
    if (!line.hasGlyph || pos.x <= line.left)
        return toText(line.start);
    if (pos.x >= line.right) {
        if (index + 1 == lines.size() && line.end == shownLength)
            return textLength();
        // The caret at the line's end: before its break, whether the text
        // holds it or the wrapper put it in for a dropped space.
        return toText(line.end);
    }
    // The cursor goes before the first visible glyph whose right edge lies beyond the point. For a
    // glyph from 10 to 16, x 13 lands before it, while x 16 passes on to the next.
    for (int i = line.start; i < line.end && static_cast<size_t>(i) < m_glyphsCoords.size(); ++i) {
        const Rect& screen = m_glyphsCoords[static_cast<size_t>(i)].screen;
        if (screen.isValid() && screen.x2 > pos.x)
            return toText(i);
    }
    return toText(line.end);
}

// Moves the cursor one displayed line while aiming at a remembered screen column, so passing
// through a short line does not lose the column.
void UITextEdit::moveCursorVertically(bool up)
{
    if (!getFontPtr())
        return;
    const int c = displayedCursor(m_glyphsCoords.size());
    const auto visibleGlyph = [this](int i) -> const Rect* {
        if (i < 0 || static_cast<size_t>(i) >= m_glyphsCoords.size() || static_cast<size_t>(i) >= m_drawnText.text.size())
            return nullptr;
        const Rect& screen = m_glyphsCoords[static_cast<size_t>(i)].screen;
        return screen.isValid() ? &screen : nullptr;
    };
    // -1 means that no column is remembered. It is then taken from the cursor's place: the left
    // edge of its glyph, the right edge of the one before, or the inner left edge on an empty
    // line.
    if (m_cursorPreferredX == -1) {
        if (const Rect* glyph = visibleGlyph(c))
            m_cursorPreferredX = glyph->x1;
        else if (const Rect* before = visibleGlyph(c - 1))
            m_cursorPreferredX = before->x2;
        else
            m_cursorPreferredX = getRect().x1 + getPaddingLeft();
    }
    const std::vector<LineMetrics> lines = screenLines();
    size_t current = 0;
    for (size_t k = 0; k < lines.size(); ++k) {
        if (lines[k].start <= c && c <= lines[k].end) {
            current = k;
            break;
        }
    }
    // With no line above, the cursor goes to the start of the text; below the last line it goes to
    // the end in the same way.
    if (up && current == 0) {
        if (m_cursorPos != 0)
            moveCursorTo(0);
        return;
    }
    if (!up && current + 1 >= lines.size()) {
        if (m_cursorPos != textLength())
            moveCursorTo(textLength());
        return;
    }
    const LineMetrics& target = lines[up ? current - 1 : current + 1];
    // Entry 0 is the line's left edge and each further entry the right edge of a visible glyph, so
    // a chosen index counts glyphs from target.start.
    std::vector<int> carets{target.left};
    const int last = std::min(target.end, static_cast<int>(m_glyphsCoords.size()));
    for (int i = target.start; i < last; ++i) {
        if (const Rect* glyph = visibleGlyph(i))
            carets.push_back(glyph->x2);
    }
    size_t chosen = 0;
    if (m_cursorPreferredX < carets.back()) {
        int bestDistance = std::numeric_limits<int>::max();
        // Takes the caret nearest to the column, the left one on a tie. With carets 0, 8, 16 and
        // 24 and column 10, the distances are 10, 2 and 6, so index 1 wins; the search ends at 16
        // because later carets lie further right.
        for (size_t k = 0; k < carets.size(); ++k) {
            const int distance = std::abs(carets[k] - m_cursorPreferredX);
            if (distance < bestDistance) {
                bestDistance = distance;
                chosen = k;
            }
            if (carets[k] > m_cursorPreferredX)
                break;
        }
    }
    if (chosen + 1 == carets.size() || m_cursorPreferredX >= carets.back())
        chosen = carets.size() >= 2 ? carets.size() - 2 : 0;
    const int shownLength = static_cast<int>(m_drawnText.text.size());
    const int displayed = std::clamp(target.start + static_cast<int>(chosen), 0, shownLength);
    int pos = m_displayedToText[static_cast<size_t>(displayed)];
    // A negative map entry is taken as the end of the text; other offsets pass through boundaryAt
    // before they become the cursor.
    pos = pos < 0 ? textLength() : boundaryAt(pos);
    if (pos != m_cursorPos) {
        // The column is kept for the next vertical move.
        const int preferredX = m_cursorPreferredX;
        moveCursorTo(pos);
        m_cursorPreferredX = preferredX;
    }
}
