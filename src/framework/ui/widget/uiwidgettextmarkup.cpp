// Coloured text and text events: the markup taken out of a widget's text,
// and the screen areas of the marked spans, which clicks and hovering test.

#include "uiwidget.h"

#include <framework/ui/text/eventlistenernames.h>
#include <framework/ui/text/textmarkup.h>

#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/bitmapfont.h>

#include <algorithm>
#include <utility>

namespace widgettextmarkup {
namespace {

constexpr char kNoUnderlineMark = '\x01';
constexpr WidgetEvents kTextListeners = WidgetEvent::TextClick | WidgetEvent::TextHover;
constexpr int kDashLength = 2;
// A dash of 2 pixels every 4 leaves gaps of 2.
constexpr int kDashStep = 4;

// An event's text without its leading no-underline mark.
std::pair<std::string_view, bool> eventText(std::string_view inner)
{
    if (!inner.empty() && inner.front() == kNoUnderlineMark)
        return {inner.substr(1), true};
    return {inner, false};
}

// Positions in the text to positions in the draw text, which wrapping made
// from it by inserting line breaks and hyphens and dropping spaces.
std::vector<size_t> drawTextPositions(std::string_view text, std::string_view drawText)
{
    // Walks both texts with one cursor each, and every branch moves at least one of them, so the
    // loop ends. The map has n + 1 entries so that an event's end, which may equal the text size,
    // can be looked up too.
    const size_t n = text.size();
    const size_t m = drawText.size();
    std::vector<size_t> map(n + 1, 0);
    size_t i = 0;
    size_t j = 0;
    while (i < m || j < n) {
        // Written again on each pass while j waits, so the last value lies behind any inserted
        // characters. For "ab cd" drawn as "ab\ncd" the map is 0, 1, 3, 3, 4, 5.
        if (j < n)
            map[j] = i;
        // Equality is tested first, so a hyphen or line break that belongs to the text pairs with
        // itself and is not taken for an inserted one.
        if (i < m && j < n && drawText[i] == text[j]) {
            ++i;
            ++j;
        } else if (i >= m) {
            ++j;
        } else if (j >= n) {
            ++i;
        } else if (drawText[i] == '\n' || drawText[i] == '-') {
            ++i;
        } else if (text[j] == ' ') {
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    map[n] = i;
    return map;
}

}
}

// Splits the text into marked and unmarked stretches, each of which opens a colour span and has
// its event tags removed. Unlike setText(), it does not compare with the present text, and it
// collects events whether or not a listener is set.
void UIWidget::setColoredText(std::string_view text, bool dontFireLuaCall)
{
    clearTextMarkup();
    m_textCoords->clear();
    m_coloredTextBaseColor = m_color;

    std::string result;
    result.reserve(text.size());
    m_colorSpans.reserve(text.size() / 20 + 5);
    size_t from = 0;
    while (const auto markup = textmarkup::findColorMarkup(text, from)) {
        if (markup->begin > from) {
            // A span stores where it starts in the stripped result, so it is added before its text
            // is appended. A plain "Hi " followed by a marked "you" gives spans at 0 and 3.
            m_colorSpans.emplace_back(static_cast<int>(result.size()), m_coloredTextBaseColor);
            result += extractTextEvents(text.substr(from, markup->begin - from), result.size());
        }
        m_colorSpans.emplace_back(static_cast<int>(result.size()), Color(markup->color));
        result += extractTextEvents(markup->text, result.size());
        from = markup->end;
    }
    if (from < text.size()) {
        m_colorSpans.emplace_back(static_cast<int>(result.size()), m_coloredTextBaseColor);
        result += extractTextEvents(text.substr(from), result.size());
    }
    // Done after the spans and events were placed, which is possible because the ASCII change
    // keeps every byte position. The event texts were copied earlier and keep their case.
    if (hasFlag(FlagTextOnlyUpperCase)) {
        for (char& c : result) {
            if (c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
    }

    const std::string oldText = std::exchange(m_text, std::move(result));
    updateText();
    if (!dontFireLuaCall)
        onTextChange(m_text, oldText);
}

// Works in two passes: the first removes the tags and notes where each inner text landed, the
// second matches the event pattern on the original piece and pairs its hits with those places.
// base is the length of the text already gathered, which turns positions in the piece into
// positions in the whole text.
std::string UIWidget::extractTextEvents(std::string_view piece, size_t base)
{
    using textmarkup::kEventCloseTag;
    using textmarkup::kEventOpenTag;
    if (piece.size() < kEventOpenTag.size() || piece.find(kEventOpenTag) == std::string_view::npos)
        return std::string(piece);

    // The tags go wherever an opening tag has a closing one after it, line
    // breaks or not; each stretch's inner text is scanned again.
    std::string text(piece);
    std::vector<std::pair<size_t, std::string>> stretches;
    size_t at = 0;
    for (;;) {
        const size_t open = text.find(kEventOpenTag, at);
        if (open == std::string::npos)
            break;
        const size_t close = text.find(kEventCloseTag, open + kEventOpenTag.size());
        if (close == std::string::npos)
            break;
        const size_t innerBegin = open + kEventOpenTag.size();
        const auto [inner, noUnderline] = widgettextmarkup::eventText(std::string_view(text).substr(innerBegin, close - innerBegin));
        // inner is a view into text, so it must be copied before replace() overwrites those bytes.
        std::string replacement(inner);
        text.replace(open, close + kEventCloseTag.size() - open, replacement);
        stretches.emplace_back(open, std::move(replacement));
        // Searching on from the same place finds tags inside the inner text as well. Later
        // replacements happen at or after this position, so the starts noted earlier stay valid.
        at = open;
    }

    // The events are the spans the pattern matches (none across a line
    // break), each placed where its stretch's text landed.
    size_t nextStretch = 0;
    for (auto markup = textmarkup::findEventMarkup(piece); markup; markup = textmarkup::findEventMarkup(piece, markup->end)) {
        const auto [eventText, noUnderline] = widgettextmarkup::eventText(markup->text);
        // Both lists run from left to right, so a stretch whose text differs was not matched by
        // the pattern and is skipped for good.
        while (nextStretch < stretches.size() && stretches[nextStretch].second != eventText)
            ++nextStretch;
        if (nextStretch == stretches.size())
            break;
        // With base 10 and a stretch at 4, the event "sword" covers 14 up to, but not including,
        // 19.
        const size_t start = base + stretches[nextStretch].first;
        m_textEvents.push_back({std::string(eventText), start, start + eventText.size(), noUnderline});
        ++nextStretch;
    }
    return text;
}

// Moves m_text out and builds it again without the tags. Each start is the length reached before
// the event's text is appended, so the positions fit the stripped text.
void UIWidget::parseTextEvents()
{
    const std::string input = std::exchange(m_text, std::string());
    m_textEvents.clear();
    size_t from = 0;
    while (const auto markup = textmarkup::findEventMarkup(input, from)) {
        m_text.append(input, from, markup->begin - from);
        const auto [eventText, noUnderline] = widgettextmarkup::eventText(markup->text);
        const size_t start = m_text.size();
        m_textEvents.push_back({std::string(eventText), start, start + eventText.size(), noUnderline});
        m_text += eventText;
        from = markup->end;
    }
    m_text.append(input, from);
}

void UIWidget::setEventListener(uint8_t events)
{
    if ((m_eventListenerMask & events) != 0)
        return;
    m_eventListenerMask |= events;
    // The areas are built right away, so events already known can be hit before the next rebuild
    // of the text quads.
    if ((events & widgettextmarkup::kTextListeners) != 0 && m_textEventAreas.empty())
        updateTextCharRects();
}

void UIWidget::removeEventListener(uint8_t events)
{
    if ((m_eventListenerMask & events) == 0)
        return;
    m_eventListenerMask &= static_cast<uint8_t>(~events);
    // The areas serve both kinds.
    if ((events & widgettextmarkup::kTextListeners) != 0) {
        // Swapping with a temporary frees the memory, which clear() would keep. The new underline
        // buffer is needed because drawText() draws whatever vertices the old one holds.
        std::vector<TextEventArea>().swap(m_textEventAreas);
        m_underlineCoords = CoordsBuffer::create();
    }
}

std::string UIWidget::getTextByPos(const Point& point) const
{
    // An event that runs over several lines has one area per line, each carrying the whole event
    // text. Where areas overlap, the earlier one wins.
    for (const TextEventArea& area : m_textEventAreas) {
        if (area.rect.contains(point))
            return area.text;
    }
    return {};
}

// Places one rectangle per byte of the draw text, so glyph rectangles and text share their
// indices, and then derives the event areas from them.
void UIWidget::updateTextCharRects()
{
    if (!m_rect.isValid() || !m_font)
        return;
    m_font->calculateGlyphsPositions(m_drawText, m_textAlign, m_glyphsPositions, &m_textSize);
    m_glyphRects.resize(m_drawText.size());
    // Must come before the padding rect is read, because it can change m_rect.
    if (hasFlag(FlagTextHorizontalAutoResize) || hasFlag(FlagTextVerticalAutoResize))
        autoSizeToText();

    const Rect padding = getPaddingRect();
    // The free space decides the shift: a 60 pixel text in 100 pixels moves by 40 when
    // right-aligned and by 20 when centred. It is negative for a text larger than the padding
    // rect, which moves the text left or up.
    const int freeWidth = padding.width() - m_textSize.width;
    const int freeHeight = padding.height() - m_textSize.height;
    const uint32_t align = m_textAlign;
    Point shift;
    if ((align & Fw::AlignRight) != 0)
        shift.x = freeWidth;
    else if ((align & Fw::AlignHorizontalCenter) != 0)
        shift.x = freeWidth / 2;
    if ((align & Fw::AlignBottom) != 0)
        shift.y = freeHeight;
    else if ((align & Fw::AlignVerticalCenter) != 0)
        shift.y = freeHeight / 2;

    for (size_t i = 0; i < m_drawText.size(); ++i) {
        Rect& glyphRect = m_glyphRects[i];
        // Control characters and glyphs outside the padding rect keep this default rectangle, so
        // the index still matches the text.
        glyphRect = Rect();
        const auto glyph = static_cast<uint8_t>(m_drawText[i]);
        if (glyph < 32 || i >= m_glyphsPositions.size())
            continue;
        const Point position = padding.topLeft() + m_glyphsPositions[i] + shift;
        const Rect placed(position, m_font->getGlyphSize(glyph));
        if (!placed.intersects(padding))
            continue;
        // Clipped at the right and bottom only, as drawing clips the glyphs.
        glyphRect = Rect(placed.topLeft(), Point(std::min(placed.x2, padding.x2), std::min(placed.y2, padding.y2)));
    }
    updateTextEventRects();
}

void UIWidget::updateTextEventRects()
{
    m_textEventAreas.clear();
    if (m_underlineCoords)
        m_underlineCoords->clear();
    if (m_glyphRects.empty() || m_textEvents.empty())
        return;
    if (!m_underlineCoords)
        m_underlineCoords = CoordsBuffer::create();

    std::vector<std::pair<size_t, size_t>> ranges;
    ranges.reserve(m_textEvents.size());
    for (const TextEvent& event : m_textEvents)
        ranges.emplace_back(event.start, event.end);
    // Events hold positions in m_text while the glyph rectangles follow m_drawText, so the ranges
    // are translated once wrapping has made the two differ.
    if (hasFlag(FlagTextWrap) && m_rect.isValid() && m_drawText != m_text) {
        const std::vector<size_t> map = widgettextmarkup::drawTextPositions(m_text, m_drawText);
        const size_t n = m_text.size();
        const size_t m = m_drawText.size();
        for (auto& [start, end] : ranges) {
            // The clamp keeps the lookups within the n + 1 map entries. A range that is empty
            // afterwards becomes 0 to 0 and produces no area.
            start = std::min(start, n);
            end = std::min(end, n);
            if (start < end) {
                start = std::min(map[start], m);
                end = std::min(map[end], m);
            } else {
                start = end = 0;
            }
        }
    }

    const size_t count = m_glyphRects.size();
    for (size_t e = 0; e < m_textEvents.size(); ++e) {
        const TextEvent& event = m_textEvents[e];
        Rect segment;
        bool open = false;
        const auto closeSegment = [&] {
            if (open && segment.x2 >= segment.x1 && segment.y2 >= segment.y1) {
                m_textEventAreas.push_back({segment, event.text});
                if (!event.noUnderline)
                    addUnderline(segment);
            }
            open = false;
        };
        for (size_t i = std::min(ranges[e].first, count); i < std::min(ranges[e].second, count); ++i) {
            // A line break ends the segment, so an event that spans lines gets a separate
            // rectangle and underline on each.
            if (i < m_drawText.size() && m_drawText[i] == '\n') {
                closeSegment();
                continue;
            }
            const Rect& glyphRect = m_glyphRects[i];
            if (!open) {
                segment = glyphRect;
                open = true;
            } else {
                // Grows by the glyph's own width: a segment from 10 to 15 followed by a glyph from
                // 16 to 20 gains 5 and ends at 20. Top and bottom stay those of the segment's
                // first glyph.
                segment.x2 += glyphRect.x2 - glyphRect.x1 + 1;
            }
        }
        closeSegment();
    }
}

// Draws dashes on the two lowest pixel rows of the segment. Right edges are inclusive, hence the +
// 1 and - 1: a segment from 10 to 14 gets one dash at 10 to 11 and another cut to the single pixel
// 14.
void UIWidget::addUnderline(const Rect& segment)
{
    for (int x = segment.x1; x <= segment.x2; x += widgettextmarkup::kDashStep) {
        const int right = std::min(x + widgettextmarkup::kDashLength, segment.x2 + 1);
        m_underlineCoords->addRect(Rect(Point(x, segment.y2 - 1), Point(right - 1, segment.y2)));
    }
}
