// The editor on screen: its base parts, the placeholder or the glyphs laid
// out before, the selection behind glyphs drawn again in its colour, and
// the blinking cursor.

#include "uitextedit.h"

#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/text/bitmapfont.h>

#include <algorithm>

namespace {

// Paints the editor in the foreground UI pool from glyph rectangles computed earlier by
// updateTextArea. drawSelf draws the widget's base parts, then the placeholder or the glyphs, then
// calls drawSelection and drawCursor with the number of displayed bytes that have coordinates.
// Selection rectangles are cached in m_selectedGlyphs and m_selectionRects and rebuilt when
// m_selectionDirty was raised. The blink timer m_cursorTicks is advanced from the drawing itself,
// so the caret's rhythm depends on drawSelf being called repeatedly.
constexpr float kEditMinDrawnAlpha = 0.003f;
// The caret shows while 0 to 333 ms have passed, stays hidden from 334 to 665, and from 666 on
// drawCursor starts a new period.
constexpr ticks_t kCursorShownMillis = 333;
constexpr ticks_t kCursorPeriodMillis = 665;
constexpr Color kAlpha(0, 0, 0, 0);

void drawGlyph(const Rect& screen, const TexturePtr& texture, const Rect& src, const Color& color)
{
    if (g_textureDrawTarget)
        g_textureDrawTarget->addTexturedRect(screen, texture, src, color);
}

}

void UITextEdit::drawSelf(DrawPoolType pool)
{
    // Leaving early for other pools also keeps m_selectionDirty raised until the foreground pass
    // can use it.
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    const Rect& rect = getRect();
    if (getBackgroundColor().aF() > kEditMinDrawnAlpha)
        drawBackground(rect);
    drawBorder(rect);
    drawImage(rect);
    drawIcon(rect);

    const BitmapFontPtr& font = getFontPtr();
    const TexturePtr texture = font ? font->getTexture() : nullptr;
    // drawSelection and drawCursor dereference the font without testing it again, so they depend
    // on this exit.
    if (!texture)
        return;
    const AtlasRegion* region = g_textureDrawTarget ? g_textureDrawTarget->getAtlasRegion(*texture) : nullptr;
    // A changed region forces a new layout before any rectangle is used. The call neither follows
    // the cursor nor notifies the script, since a repaint is no reason to scroll to the caret.
    if (region != m_drawnText.atlasRegion) {
        m_drawnText.atlasRegion = region;
        updateTextArea(false, true);
    }
    // Read after the possible layout above, because updateTextArea raises the flag; reading it
    // sooner would draw this frame with outdated selection rectangles.
    const bool selectionDirty = std::exchange(m_selectionDirty, false);

    // m_glyphsCoords is not shrunk with the text, so the smaller of both sizes bounds the glyph
    // indexes used from here on.
    const size_t glyphCount = std::min(m_drawnText.text.size(), m_glyphsCoords.size());
    if (glyphCount == 0 && !m_placeholder.empty() && m_placeholderColor != kAlpha && m_placeholderFont)
        m_placeholderFont->drawText(m_placeholder, m_drawArea, m_placeholderColor, m_placeholderAlign);

    const Color& color = getColor();
    // A widget colour equal to kAlpha hides all glyphs, even those that a span would colour.
    if (color != kAlpha) {
        const TextColors& spans = m_drawnText.wrappedColorSpans;
        auto span = spans.begin();
        const Color* glyphColor = &color;
        // Spans and glyphs advance together, which needs spans sorted by position. With spans at 0
        // and 5, glyphs 0 to 4 take the first colour and later ones the second; glyphs before the
        // first span keep the widget's colour.
        for (size_t i = 0; i < glyphCount; ++i) {
            while (span != spans.end() && static_cast<size_t>(span->first) <= i)
                glyphColor = &(span++)->second;
            const GlyphCoords& coords = m_glyphsCoords[i];
            if (coords.screen.isValid() && coords.texture.isValid())
                drawGlyph(coords.screen, texture, coords.texture, *glyphColor);
        }
    }

    // The dashed underlines of the text events.
    if (m_drawnText.underlineCoords && m_drawnText.underlineCoords->getVertexCount() > 0 && g_textureDrawTarget)
        g_textureDrawTarget->addTexturedCoordsBuffer(nullptr, m_drawnText.underlineCoords, color);

    if (hasSelection())
        drawSelection(glyphCount, selectionDirty);
    drawCursor(glyphCount);
}

void UITextEdit::drawSelection(size_t glyphCount, bool selectionDirty)
{
    const int count = static_cast<int>(glyphCount);
    // The inner clamp keeps the index inside the map, which needs an entry for textLength()
    // itself; the outer one keeps the loop below within the glyphs that have coordinates.
    int a = std::clamp(m_textToDisplayed[static_cast<size_t>(std::clamp(m_selectionStart, 0, textLength()))], 0, count);
    int b = std::clamp(m_textToDisplayed[static_cast<size_t>(std::clamp(m_selectionEnd, 0, textLength()))], 0, count);
    if (a > b)
        std::swap(a, b);
    if (selectionDirty) {
        m_selectedGlyphs.clear();
        m_selectionRects.clear();
        const BitmapFont& font = *getFontPtr();
        const std::vector<Point>& positions = view(m_textPart).m_glyphsPositions;
        const int glyphHeight = font.getGlyphHeight();
        for (int i = a; i < b; ++i) {
            const auto index = static_cast<size_t>(i);
            const GlyphCoords& coords = m_glyphsCoords[index];
            if (coords.screen.isValid())
                m_selectedGlyphs.push_back(coords);
            const char byte = m_drawnText.text[index];
            if (index >= positions.size() || static_cast<unsigned char>(byte) < 32)
                continue;
            const auto glyph = static_cast<uint8_t>(byte);
            const Point& position = positions[index];
            // m_drawArea already carries the alignment shift, so just the scroll offset is taken
            // off.
            const int x = m_drawArea.x1 + position.x + font.getGlyphOffset(glyph).x - m_textVirtualOffset.x;
            const int y = position.y + m_drawArea.y1 - m_textVirtualOffset.y;
            int width = 0;
            if (index + 1 < positions.size() && index + 1 < m_drawnText.text.size() && positions[index + 1].y == position.y &&
                positions[index + 1].x != position.x) {
                // The distance to the next glyph on the same line covers the spacing too:
                // positions 10 and 18 give a width of 8.
                width = positions[index + 1].x - position.x;
            } else {
                // The last glyph of a line has no successor to measure against, so its own size
                // counts, widened to its drawn right edge.
                width = font.getGlyphOffset(glyph).x + font.getGlyphSize(glyph).width;
                if (coords.screen.isValid())
                    width = std::max(width, coords.screen.x2 - x);
                // A space here may have hardly any width of its own; a glyph height of 14 gives it
                // at least 3 pixels.
                if (byte == ' ')
                    width = std::max(width, glyphHeight / 4);
            }
            if (width <= 0)
                continue;
            const Rect background = Rect(Point(x, y), Point(x + width - 1, y + glyphHeight - 1)).intersection(m_drawArea);
            if (background.isValid())
                m_selectionRects.push_back(background);
        }
    }
    // The backgrounds cover glyphs that drawSelf has already painted, so the selected ones are
    // drawn again afterwards.
    for (const Rect& background : m_selectionRects)
        g_drawPool.addFilledRect(background, m_selectionBackgroundColor);
    const TexturePtr& texture = getFontPtr()->getTexture();
    for (const GlyphCoords& coords : m_selectedGlyphs)
        drawGlyph(coords.screen, texture, coords.texture, m_selectionColor);
}

// The caret stands at the left edge of the glyph it precedes. Without a visible glyph there, as at
// a line's end, it takes the right edge of the one before: in "ab", position 2 gives the right
// edge of b.
int UITextEdit::cursorScreenX(const LineMetrics& line, int displayedPos) const
{
    if (!line.hasGlyph)
        return line.left;
    const auto visible = [this](int i) {
        return i >= 0 && static_cast<size_t>(i) < m_glyphsCoords.size() && static_cast<size_t>(i) < m_drawnText.text.size() &&
            m_glyphsCoords[static_cast<size_t>(i)].screen.isValid();
    };
    if (visible(displayedPos))
        return m_glyphsCoords[static_cast<size_t>(displayedPos)].screen.x1;
    if (visible(displayedPos - 1))
        return m_glyphsCoords[static_cast<size_t>(displayedPos - 1)].screen.x2;
    return line.left;
}

void UITextEdit::drawCursor(size_t glyphCount)
{
    if (!isExplicitlyEnabled() || !m_cursorVisible || !m_editable || !m_cursorInView || !isActive() || m_cursorPos < 0)
        return;
    const ticks_t now = g_clock.millis();
    const ticks_t elapsed = now - m_cursorTicks;
    // The frame that restarts the period draws no caret; it reappears with the next draw.
    if (elapsed > kCursorPeriodMillis) {
        m_cursorTicks = now;
        return;
    }
    if (elapsed > kCursorShownMillis)
        return;
    const int c = displayedCursor(glyphCount);
    const std::vector<LineMetrics> lines = screenLines();
    const LineMetrics& line = lines[lineOf(lines, c)];
    const int x = cursorScreenX(line, c);
    const int glyphHeight = getFontPtr()->getGlyphHeight();
    // Both ends count as inside, so a caret at the edge of the selection takes the selection
    // colour as well.
    const bool inSelection = hasSelection() && m_selectionStart <= m_cursorPos && m_cursorPos <= m_selectionEnd;
    // Rect corners are inclusive, so equal x values make a bar one pixel wide.
    g_drawPool.addFilledRect(Rect(Point(x, line.top), Point(x, line.top + glyphHeight - 1)), inSelection ? m_selectionColor : getColor());
}
