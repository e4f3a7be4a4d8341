// A widget's text: setting it, its markup, its layout, its fonts, the areas
// of its text events, and its drawing from glyph quads built once per
// screen rect (a steady text costs one buffer draw a frame, one per colour).

#include "widgettext.h"

#include "eventlistenernames.h"
#include "textmarkup.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/widget/uiwidget.h>

#include <framework/core/cast.h>
#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/gl/texturedrawtarget.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/ttffontname.h>

#include <algorithm>
#include <utility>

namespace widgettext {
namespace {

// As the first byte of an event's inner text, this is stripped and keeps the event from being
// underlined.
constexpr char kNoUnderlineMark = '\x01';
constexpr WidgetEvents kTextListeners = WidgetEvent::TextClick | WidgetEvent::TextHover;
// Dashes are 2 pixels long and start every 4, which leaves gaps of 2.
constexpr int kDashLength = 2;
constexpr int kDashStep = 4;

// Only the bytes 'a' to 'z' change, so UTF-8 sequences stay whole. The byte count stays the same
// too, which setColoredText relies on for the offsets it has already recorded.
void upperCaseAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
}

bool isUtf8Continuation(char c)
{
    // Continuation bytes have the top bits 10: 0xA9 masks to 0x80 and passes, while the lead byte
    // 0xC3 masks to 0xC0 and does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The file name cut before its first '.', then after its last '/' or '\'.
std::string fontStem(std::string_view path)
{
    // "/fonts/sans.bold.ttf" becomes "/fonts/sans" here and "sans" below.
    std::string_view stem = path.substr(0, path.find('.'));
    const size_t slash = stem.find_last_of("/\\");
    if (slash != std::string_view::npos)
        stem.remove_prefix(slash + 1);
    return std::string(stem);
}

int scaledLength(int length, float scale)
{
    // The fraction is dropped: a length of 15 at scale 1.5 gives 22.
    return static_cast<int>(static_cast<float>(length) * scale);
}

// An event's text without its leading no-underline mark.
std::pair<std::string_view, bool> eventText(std::string_view inner)
{
    // The returned view still points into the caller's text, so it must be copied before that text
    // changes.
    if (!inner.empty() && inner.front() == kNoUnderlineMark)
        return {inner.substr(1), true};
    return {inner, false};
}

// Positions in the text to positions in the draw text, which wrapping made
// from it by inserting line breaks and hyphens and dropping spaces.
std::vector<size_t> drawTextPositions(std::string_view text, std::string_view drawText)
{
    const size_t n = text.size();
    const size_t m = drawText.size();
    // One entry more than the text is long, so that an event ending at the end of the text can
    // look up its end.
    std::vector<size_t> map(n + 1, 0);
    size_t i = 0;
    size_t j = 0;
    // An entry is rewritten while inserted bytes are passed, so it ends up after the break: "abcd"
    // drawn as "ab-\ncd" gives 0, 1, 4, 5, 6.
    while (i < m || j < n) {
        if (j < n)
            map[j] = i;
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
            // A mismatch that no wrapping rule explains is taken as a pair, so every pass moves at
            // least one cursor and the loop ends.
            ++i;
            ++j;
        }
    }
    map[n] = i;
    return map;
}

}
}

DrawnText::DrawnText(BitmapFontPtr defaultFont) : font(std::move(defaultFont)), coords(CoordsBuffer::borrow(coordsBuffer)) {}

// One shared empty text, built on the first call and handed out as const, so that no reader can
// change it for the others.
const WidgetText& WidgetText::none()
{
    static const WidgetText empty;
    return empty;
}

// Replaces the text with a plain one. The upper-case rule is applied before the comparison,
// because m_text holds the text in its stored form.
void WidgetText::setText(std::string_view text, bool dontFireLuaCall)
{
    UIWidget& widget = *m_widget;
    std::string newText(text);
    if (widget.hasFlag(UIWidget::FlagTextOnlyUpperCase))
        widgettext::upperCaseAscii(newText);
    // The same text again still turns a coloured text into a plain one.
    if (newText == m_text && m_colorSpans.empty())
        return;
    // Old events must go before the layout: update only parses event tags while m_events is empty,
    // and old offsets would not fit the new text.
    clearMarkup();
    const std::string oldText = std::exchange(m_text, std::move(newText));
    if (!widget.m_htmlNode || widget.isTextEdit()) {
        widget.updateText();
    } else {
        // An HTML text is not laid out here: its white space is processed, its unwrapped size
        // measured, and the box layout queued for a later refresh.
        m_text = widget.m_htmlNode->applyWhiteSpace(widget, m_text);
        computeNaturalSize();
        widget.queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
        widget.updateAutoSizeAncestors(true);
    }
    if (!dontFireLuaCall)
        widget.onTextChange(m_text, oldText);
}

// With no colour spans or colour quads left, draw takes the path of a single colour.
void WidgetText::clearMarkup()
{
    DrawnText& drawn = m_widget->m_drawnText;
    m_colorSpans.clear();
    drawn.wrappedColorSpans.clear();
    drawn.colorCoords.clear();
    m_events.clear();
}

// Recolours the stretches that carry the base colour. With base white and spans white and red, a
// change to green gives green and red. A marked-up stretch whose colour equals the base follows
// too, since only the colour value is compared.
void WidgetText::followColor(const Color& color)
{
    if (m_colorSpans.empty())
        return;
    DrawnText& drawn = m_widget->m_drawnText;
    for (TextColors* spans : {&m_colorSpans, &drawn.wrappedColorSpans}) {
        for (auto& span : *spans) {
            if (span.second == m_coloredTextBaseColor)
                span.second = color;
        }
    }
    // Set after the loop, which still needs the old base to find the spans to change.
    m_coloredTextBaseColor = color;
    drawn.colorCoords.clear();
    drawn.coords->clear();
    // Forgetting the rect makes the next draw rebuild the quads just cleared.
    drawn.cachedScreenRect = Rect();
}

std::string WidgetText::overflowCutText() const
{
    // The limit includes the overflow string: with a limit of 10 and "...", 7 bytes of a longer
    // text are kept and the result is 10 bytes long. A limit of 0 means no cut.
    const size_t limit = m_overflowLength;
    if (limit == 0 || m_text.size() <= limit)
        return m_text;
    // A limit within the overflow string keeps the whole text.
    size_t kept = limit > m_overflowCharacter.size() ? limit - m_overflowCharacter.size() : m_text.size();
    // NOTE: the cut counts bytes but never splits a UTF-8 sequence, which
    // would draw a broken character.
    while (kept > 0 && kept < m_text.size() && widgettext::isUtf8Continuation(m_text[kept]))
        --kept;
    // The loop tests the first byte left out. If a two-byte character starts at byte 6 and the cut
    // falls at 7, the cut moves to 6 and the character is dropped whole.
    return m_text.substr(0, kept) + m_overflowCharacter;
}

// Lays the text out again: event tags come out first, then the overflow cut, wrapping, measuring
// and auto-sizing, each working on the result of the step before. The quads are left to the next
// draw.
void WidgetText::update()
{
    UIWidget& widget = *m_widget;
    DrawnText& drawn = widget.m_drawnText;
    // parseEvents clears the event list, so it must not run over events that setColoredText has
    // already collected.
    if (hasEventListener(widgettext::kTextListeners) && m_events.empty())
        parseEvents();

    // Most texts are not cut, and are read where they are.
    const bool cut = m_overflowLength > 0 && m_text.size() > m_overflowLength;
    // A named string, since source refers to it until the end of the wrapping below.
    const std::string cutText = cut ? overflowCutText() : std::string();
    const std::string& source = cut ? cutText : m_text;
    // Wrapping gets a fresh copy to work on, so m_colorSpans keeps its positions in the unwrapped
    // text and a later layout can start from them again.
    drawn.wrappedColorSpans = m_colorSpans;
    const Rect& rect = widget.m_rect;
    if (widget.hasFlag(UIWidget::FlagTextWrap) && rect.isValid()) {
        m_wrapWidth = rect.width();
        // A text node wraps as the element that holds it.
        const bool textNode = widget.m_htmlNode && widget.m_htmlNode->getType() == HtmlNode::kTextNode && widget.m_parent;
        const TextWrapOptions& options = textNode ? widget.m_parent->getTextWrapOptions() : m_wrapOptions;
        // The text offset takes room from the line: a rect 200 wide with an offset of 10 wraps at
        // 190. Without a font the text stays unwrapped.
        drawn.text = drawn.font ? drawn.font->wrapText(source, rect.width() - m_offset.x, options, &drawn.wrappedColorSpans) : source;
    } else {
        drawn.text = source;
    }

    // Fills m_size, which the auto-sizing below reads, so the measuring has to come first.
    if (drawn.font)
        drawn.font->calculateGlyphsPositions(drawn.text, m_align, m_glyphsPositions, &m_size);
    if (!rect.isValid() || widget.hasFlag(UIWidget::FlagTextHorizontalAutoResize) || widget.hasFlag(UIWidget::FlagTextVerticalAutoResize))
        autoSizeToText();

    // Auto-sizing a wrapped text keeps its width, so the text stays wrapped
    // for the final size.
    m_laidOutSize = widget.hasFlag(UIWidget::FlagTextWrap) && rect.isValid() ? rect.size() : Size(-1, -1);
    // The rect on screen may be unchanged although the text is not, so the quads have to be
    // invalidated explicitly.
    drawn.cachedScreenRect = Rect();
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

void WidgetText::setWrapOptions(const TextWrapOptions& options)
{
    m_wrapOptions = options;
    forgetLayout();
    // Text nodes wrap with the options of the element that holds them.
    for (const UIWidgetPtr& child : m_widget->m_children) {
        // A child without a text part has no layout to forget.
        if (child->m_textPart && child->m_htmlNode && child->m_htmlNode->getType() == HtmlNode::kTextNode)
            child->m_textPart->forgetLayout();
    }
}

// Sizes the widget by its measured text in the directions that are flagged for it, and in a
// direction that has no size yet even without the flag. The top left corner stays in place.
void WidgetText::autoSizeToText()
{
    UIWidget& widget = *m_widget;
    const EdgeValues<int32_t>& padding = widget.m_padding;
    // A font scale below 1 does not shrink the box.
    const float scale = std::max(widget.m_drawnText.fontScale, 1.0f);
    int width = widget.m_rect.width();
    int height = widget.m_rect.height();
    // With padding 4 and 4, offset 2, a text 50 wide and scale 2 the width is 120. A wrapped text
    // only gets a new width if it had none, because its line breaks came from the width.
    if (width <= 0 || (widget.hasFlag(UIWidget::FlagTextHorizontalAutoResize) && !widget.hasFlag(UIWidget::FlagTextWrap)))
        width = widgettext::scaledLength(padding.left + padding.right + m_offset.x + m_size.width, scale);
    if (height <= 0 || widget.hasFlag(UIWidget::FlagTextVerticalAutoResize))
        height = widgettext::scaledLength(padding.top + padding.bottom + m_offset.y + m_size.height, scale);
    // Read before setRect, so that the check below sees whether the height really changed.
    const int oldHeight = widget.m_rect.height();
    widget.setRect(Rect(widget.m_rect.topLeft(), Size(width, height)));
    // A text node's new height is its element's content height, unless the
    // element's own width comes from its content (a table cell's never does).
    const UIWidgetPtr& parent = widget.m_parent;
    const bool textNode = widget.m_htmlNode && widget.m_htmlNode->getType() == HtmlNode::kTextNode && parent;
    if (textNode && widget.m_rect.height() != oldHeight &&
        (parent->m_cssWidth.unit != CssLength::FitContent || parent->m_display == DisplayTableCell))
        widget.invalidateAutoHeightAncestors();
}

// Unlike autoSizeToText, this sets both directions whatever the flags say and passes on the result
// of setRect.
bool WidgetText::resizeToText()
{
    UIWidget& widget = *m_widget;
    const EdgeValues<int32_t>& padding = widget.m_padding;
    const float scale = std::max(widget.m_drawnText.fontScale, 1.0f);
    const int width = widgettext::scaledLength(padding.left + padding.right + m_size.width + m_offset.x, scale);
    const int height = widgettext::scaledLength(m_size.height + m_offset.y + padding.bottom + padding.top, scale);
    return widget.setRect(Rect(widget.m_rect.topLeft(), Size(width, height)));
}

// Measures the text unwrapped and aligned to the top left. It writes to m_naturalSize only, so the
// current layout in m_size and m_glyphsPositions is not disturbed. Without an HTML node or a font
// the former value stays.
void WidgetText::computeNaturalSize()
{
    const BitmapFontPtr& font = m_widget->m_drawnText.font;
    if (!m_widget->m_htmlNode || !font)
        return;
    // The positions are not needed, only the size; keeping the vector per thread saves an
    // allocation for each measurement.
    thread_local std::vector<Point> scratch;
    font->calculateGlyphsPositions(m_text, Fw::AlignTopLeft, scratch, &m_naturalSize);
}

void WidgetText::setAlign(Fw::AlignmentFlag align)
{
    if (align == m_align)
        return;
    // Glyph positions depend on the alignment, so a change needs a new layout. The setters below
    // follow the same pattern and skip the layout when their value is unchanged.
    m_align = align;
    m_widget->updateText();
}

void WidgetText::setOffset(const Point& offset)
{
    if (offset == m_offset)
        return;
    m_offset = offset;
    m_widget->updateText();
}

void WidgetText::setWrap(bool wrap)
{
    if (wrap == m_widget->hasFlag(UIWidget::FlagTextWrap))
        return;
    m_widget->setFlag(UIWidget::FlagTextWrap, wrap);
    m_widget->updateText();
}

void WidgetText::setAutoResize(bool autoResize)
{
    UIWidget& widget = *m_widget;
    // Compared before the flags are set. The two directions can differ: if only the horizontal
    // flag was on, switching both on still counts as a change.
    const bool changed = autoResize != widget.hasFlag(UIWidget::FlagTextHorizontalAutoResize) ||
        autoResize != widget.hasFlag(UIWidget::FlagTextVerticalAutoResize);
    widget.setFlag(UIWidget::FlagTextHorizontalAutoResize, autoResize);
    widget.setFlag(UIWidget::FlagTextVerticalAutoResize, autoResize);
    if (changed)
        widget.updateText();
}

void WidgetText::setHorizontalAutoResize(bool autoResize)
{
    if (autoResize == m_widget->hasFlag(UIWidget::FlagTextHorizontalAutoResize))
        return;
    m_widget->setFlag(UIWidget::FlagTextHorizontalAutoResize, autoResize);
    m_widget->updateText();
}

void WidgetText::setVerticalAutoResize(bool autoResize)
{
    if (autoResize == m_widget->hasFlag(UIWidget::FlagTextVerticalAutoResize))
        return;
    m_widget->setFlag(UIWidget::FlagTextVerticalAutoResize, autoResize);
    m_widget->updateText();
}

void WidgetText::setOnlyUpperCase(bool upperCase)
{
    m_widget->setFlag(UIWidget::FlagTextOnlyUpperCase, upperCase);
    // Goes through setText with a copy, as setText replaces m_text. Switching the flag off brings
    // no lower case back, because m_text holds the converted text.
    m_widget->setText(std::string(m_text));
}

void WidgetText::setFontScale(float scale)
{
    m_widget->m_drawnText.fontScale = scale;
    // The quads are laid out in unscaled pixels, so their positions depend on the scale even when
    // the screen rect stays the same.
    m_widget->m_drawnText.cachedScreenRect = Rect();
    m_widget->updateText();
}

void WidgetText::setOverflowLength(uint16_t length)
{
    m_overflowLength = length;
    m_widget->updateText();
}

void WidgetText::setOverflowCharacter(std::string_view overflow)
{
    m_overflowCharacter = overflow;
    m_widget->updateText();
}

void WidgetText::setFont(std::string_view name)
{
    m_widget->m_drawnText.font = g_fonts.getFont(name);
    // Without this, setStroke would reload the former TrueType file in place of the font set here.
    m_ttfPath.clear();
    m_ttfStem.clear();
    m_ttfSize = 0;
    applyFontChange(std::string(name));
}

// Switches to a TrueType font with the given stroke. The font name is derived from all four
// values, so a combination that is already loaded is reused.
void WidgetText::setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor)
{
    std::string name = ttfnames::fontName(path, size, strokeWidth, strokeColor);
    if (!g_fonts.fontExists(name)) {
        name = g_fonts.loadTTFFont(std::string(path), size, strokeWidth, strokeColor);
        if (name.empty()) {
            g_logger.error(fmt::format("Failed to load TTF font: {}", path));
            // No member has changed yet, so after a failed load the widget keeps its former font
            // and stroke.
            return;
        }
    }
    m_strokeWidth = strokeWidth;
    m_strokeColor = strokeColor;
    m_ttfPath = path;
    m_ttfStem = widgettext::fontStem(path);
    m_ttfSize = size;
    // The font must be in place before applyFontChange, which measures the text with it. Listeners
    // are told the path, not the derived font name.
    m_widget->m_drawnText.font = g_fonts.getFont(name);
    applyFontChange(std::string(path));
}

// The common end of both font setters. The text is measured and updated before onFontChange is
// called, and the box layout and auto-sized ancestors follow after it.
void WidgetText::applyFontChange(const std::string& reported)
{
    UIWidget& widget = *m_widget;
    computeNaturalSize();
    widget.updateText();
    widget.onFontChange(reported);
    widget.queueDeferredRefresh(UIWidget::kHtmlBoxLayoutRefresh);
    widget.updateAutoSizeAncestors(true);
}

// A stroke is part of a TrueType font, so a new one means loading another font. The file comes
// from the remembered path or else from the font's name; if neither gives one, the stroke is only
// stored.
void WidgetText::setStroke(int width, const Color& color)
{
    if (const BitmapFontPtr& font = m_widget->m_drawnText.font) {
        if (!m_ttfPath.empty() && m_ttfSize > 0) {
            // The path is copied because setTTFFont assigns to m_ttfPath while it still reads its
            // argument.
            setTTFFont(std::string(m_ttfPath), m_ttfSize, width, color);
            return;
        }
        // A TrueType font's name is "<stem>_<size>[_s...]": the same file
        // with the new stroke is another font of that family.
        const std::string& fontName = font->getName();
        // For a font named "sans_14_s2" the family is "sans_14", the size 14 and the stem "sans".
        // A name without "_s" is taken whole.
        const std::string_view family = std::string_view(fontName).substr(0, fontName.find("_s"));
        const size_t underscore = family.find('_');
        if (underscore != std::string_view::npos && underscore + 1 < family.size()) {
            int size = 0;
            bool sizeRead = true;
            try {
                size = stdext::stoi(family.substr(underscore + 1));
            } catch (const std::exception&) {
                // The part after the underscore is no number, so the name is not of this form and
                // the stroke is only stored below.
                sizeRead = false;
            }
            if (sizeRead) {
                setTTFFont(family.substr(0, underscore), size, width, color);
                return;
            }
        }
    }
    m_strokeWidth = width;
    m_strokeColor = color;
}

// Turns "{text, colour}" markup into plain text and colour spans, each span starting at a byte
// offset and lasting until the next. "Hi {Bob, red}!" becomes "Hi Bob!" with the base colour at 0,
// red at 3 and the base colour at 6.
void WidgetText::setColoredText(std::string_view text, bool dontFireLuaCall)
{
    UIWidget& widget = *m_widget;
    // extractEvents appends to m_events, so the events of the former text have to go first.
    clearMarkup();
    widget.m_drawnText.coords->clear();
    // Remembered so that followColor can later tell the unmarked stretches from the marked ones.
    m_coloredTextBaseColor = widget.m_color;

    std::string result;
    result.reserve(text.size());
    // A rough guess that saves regrowth: 200 bytes reserve room for 15 spans.
    m_colorSpans.reserve(text.size() / 20 + 5);
    size_t from = 0;
    while (const auto markup = textmarkup::findColorMarkup(text, from)) {
        if (markup->begin > from) {
            m_colorSpans.emplace_back(static_cast<int>(result.size()), m_coloredTextBaseColor);
            // The current size of the result is where the piece will land, which makes the event
            // offsets count from the start of the whole text.
            result += extractEvents(text.substr(from, markup->begin - from), result.size());
        }
        m_colorSpans.emplace_back(static_cast<int>(result.size()), Color(markup->color));
        result += extractEvents(markup->text, result.size());
        from = markup->end;
    }
    if (from < text.size()) {
        m_colorSpans.emplace_back(static_cast<int>(result.size()), m_coloredTextBaseColor);
        result += extractEvents(text.substr(from), result.size());
    }
    // Done only now, because event tags are matched in lower case. The offsets still hold, as the
    // conversion keeps the length, and the events keep their text as it was written.
    if (widget.hasFlag(UIWidget::FlagTextOnlyUpperCase))
        widgettext::upperCaseAscii(result);

    const std::string oldText = std::exchange(m_text, std::move(result));
    widget.updateText();
    if (!dontFireLuaCall)
        widget.onTextChange(m_text, oldText);
}

// Returns the piece without its event tags and records its events, shifted by base. One pass
// removes the tags and notes where each inner text lands; a second pass over the untouched piece
// picks the stretches that count as events.
std::string WidgetText::extractEvents(std::string_view piece, size_t base)
{
    using textmarkup::kEventCloseTag;
    using textmarkup::kEventOpenTag;
    if (piece.size() < kEventOpenTag.size() || piece.find(kEventOpenTag) == std::string_view::npos)
        return std::string(piece);

    // The tags go wherever an opening tag has a closing one after it, line
    // breaks or not; each stretch's inner text is scanned again.
    std::string text(piece);
    // Each entry holds a position in the text with the tags removed, and the inner text put there.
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
        const auto [inner, noUnderline] = widgettext::eventText(std::string_view(text).substr(innerBegin, close - innerBegin));
        // A real copy, since inner points into the text that the next line changes.
        std::string replacement(inner);
        text.replace(open, close + kEventCloseTag.size() - open, replacement);
        stretches.emplace_back(open, std::move(replacement));
        // Resuming at the same place scans the inner text for further tags. Later replacements
        // happen at or after this position, so the positions already noted stay valid.
        at = open;
    }

    // The events are the spans the pattern matches (none across a line
    // break), each placed where its stretch's text landed.
    size_t nextStretch = 0;
    for (auto markup = textmarkup::findEventMarkup(piece); markup; markup = textmarkup::findEventMarkup(piece, markup->end)) {
        const auto [eventText, noUnderline] = widgettext::eventText(markup->text);
        // Stretches that do not match are passed over, such as one whose tags enclose a line
        // break. Both lists run in text order, so the search never goes back.
        while (nextStretch < stretches.size() && stretches[nextStretch].second != eventText)
            ++nextStretch;
        if (nextStretch == stretches.size())
            break;
        // With a base of 3, a stretch at 4 starts at 7 in the whole text.
        const size_t start = base + stretches[nextStretch].first;
        m_events.push_back({std::string(eventText), start, start + eventText.size(), noUnderline});
        ++nextStretch;
    }
    return text;
}

// Rebuilds m_text without the tags of the events it finds. "Go [text-event]here[/text-event] now"
// becomes "Go here now" with an event from 3 to 7, the end being exclusive. Tags that form no
// event stay in the text.
void WidgetText::parseEvents()
{
    const std::string input = std::exchange(m_text, std::string());
    m_events.clear();
    size_t from = 0;
    while (const auto markup = textmarkup::findEventMarkup(input, from)) {
        m_text.append(input, from, markup->begin - from);
        const auto [eventText, noUnderline] = widgettext::eventText(markup->text);
        // Taken from the text built so far, so the tags already removed do not count.
        const size_t start = m_text.size();
        m_events.push_back({std::string(eventText), start, start + eventText.size(), noUnderline});
        m_text += eventText;
        from = markup->end;
    }
    m_text.append(input, from);
}

void WidgetText::setEventListener(uint8_t events)
{
    if ((m_eventListenerMask & events) != 0)
        return;
    m_eventListenerMask |= events;
    // If areas exist they serve the new listener as well. If there is no valid rect or font yet,
    // none are made here and rebuildCoords tries again when the quads are built.
    if ((events & widgettext::kTextListeners) != 0 && m_eventAreas.empty())
        updateCharRects();
}

void WidgetText::removeEventListener(uint8_t events)
{
    if ((m_eventListenerMask & events) == 0)
        return;
    m_eventListenerMask &= static_cast<uint8_t>(~events);
    // The areas serve both kinds.
    if ((events & widgettext::kTextListeners) != 0) {
        std::vector<TextEventArea>().swap(m_eventAreas);
        m_widget->m_drawnText.underlineCoords = CoordsBuffer::create();
    }
}

std::string WidgetText::textAt(const Point& point) const
{
    // An event broken over several lines has one area per line, each with the full event text, so
    // any of them gives the same answer. A point outside them all gives an empty string.
    for (const TextEventArea& area : m_eventAreas) {
        if (area.rect.contains(point))
            return area.text;
    }
    return {};
}

// Places one rect per byte of the draw text on the widget, then derives the event areas from them.
// Without a valid rect or a font everything stays as it was.
void WidgetText::updateCharRects()
{
    UIWidget& widget = *m_widget;
    const DrawnText& drawn = widget.m_drawnText;
    if (!widget.m_rect.isValid() || !drawn.font)
        return;
    drawn.font->calculateGlyphsPositions(drawn.text, m_align, m_glyphsPositions, &m_size);
    m_glyphRects.resize(drawn.text.size());
    if (widget.hasFlag(UIWidget::FlagTextHorizontalAutoResize) || widget.hasFlag(UIWidget::FlagTextVerticalAutoResize))
        autoSizeToText();

    // Read after the auto-sizing above, which can change the widget's rect.
    const Rect padding = widget.getPaddingRect();
    // With 100 pixels of room and a text 60 wide, right alignment shifts by 40 and centring by 20.
    // A text larger than its room gives a negative shift.
    const int freeWidth = padding.width() - m_size.width;
    const int freeHeight = padding.height() - m_size.height;
    const uint32_t align = m_align;
    Point shift;
    if ((align & Fw::AlignRight) != 0)
        shift.x = freeWidth;
    else if ((align & Fw::AlignHorizontalCenter) != 0)
        shift.x = freeWidth / 2;
    if ((align & Fw::AlignBottom) != 0)
        shift.y = freeHeight;
    else if ((align & Fw::AlignVerticalCenter) != 0)
        shift.y = freeHeight / 2;

    for (size_t i = 0; i < drawn.text.size(); ++i) {
        Rect& glyphRect = m_glyphRects[i];
        // Skipped bytes keep an empty rect, so that the index of a rect is also the index of its
        // byte.
        glyphRect = Rect();
        // Through uint8_t, bytes from 128 up give a valid glyph number rather than a negative one.
        const auto glyph = static_cast<uint8_t>(drawn.text[i]);
        if (glyph < 32 || i >= m_glyphsPositions.size())
            continue;
        const Point position = padding.topLeft() + m_glyphsPositions[i] + shift;
        const Rect placed(position, drawn.font->getGlyphSize(glyph));
        if (!placed.intersects(padding))
            continue;
        // Clipped at the right and bottom only, as drawing clips the glyphs.
        glyphRect = Rect(placed.topLeft(), Point(std::min(placed.x2, padding.x2), std::min(placed.y2, padding.y2)));
    }
    updateEventRects();
}

void WidgetText::updateEventRects()
{
    UIWidget& widget = *m_widget;
    DrawnText& drawn = widget.m_drawnText;
    // Cleared before the checks, so that a text without events leaves no old areas or underlines
    // behind.
    m_eventAreas.clear();
    if (drawn.underlineCoords)
        drawn.underlineCoords->clear();
    if (m_glyphRects.empty() || m_events.empty())
        return;
    if (!drawn.underlineCoords)
        drawn.underlineCoords = CoordsBuffer::create();

    // Work on copies: the events keep their positions in m_text, while these ranges may be moved
    // to the draw text.
    std::vector<std::pair<size_t, size_t>> ranges;
    ranges.reserve(m_events.size());
    for (const TextEvent& event : m_events)
        ranges.emplace_back(event.start, event.end);
    // Wrapping inserts and drops bytes, so the positions need translating only when the draw text
    // differs.
    if (widget.hasFlag(UIWidget::FlagTextWrap) && widget.m_rect.isValid() && drawn.text != m_text) {
        const std::vector<size_t> map = widgettext::drawTextPositions(m_text, drawn.text);
        const size_t n = m_text.size();
        const size_t m = drawn.text.size();
        for (auto& [start, end] : ranges) {
            start = std::min(start, n);
            end = std::min(end, n);
            if (start < end) {
                start = std::min(map[start], m);
                end = std::min(map[end], m);
            } else {
                // An empty range makes the loop below produce no area for this event.
                start = end = 0;
            }
        }
    }

    const size_t count = m_glyphRects.size();
    for (size_t e = 0; e < m_events.size(); ++e) {
        const TextEvent& event = m_events[e];
        Rect segment;
        bool open = false;
        // Ends the run on the current line: a run that is not empty becomes an area, underlined
        // unless its event forbids it.
        const auto closeSegment = [&] {
            if (open && segment.x2 >= segment.x1 && segment.y2 >= segment.y1) {
                m_eventAreas.push_back({segment, event.text});
                if (!event.noUnderline)
                    addUnderline(segment);
            }
            open = false;
        };
        // Bounded by the number of rects, because the draw text can be shorter than the event's
        // range, for example after an overflow cut.
        for (size_t i = std::min(ranges[e].first, count); i < std::min(ranges[e].second, count); ++i) {
            if (i < drawn.text.size() && drawn.text[i] == '\n') {
                // The line break splits the event, so each line gets an area of its own.
                closeSegment();
                continue;
            }
            const Rect& glyphRect = m_glyphRects[i];
            if (!open) {
                segment = glyphRect;
                open = true;
            } else {
                // Rect edges are inclusive, hence the 1: a glyph from 20 to 25 adds 6 pixels.
                segment.x2 += glyphRect.x2 - glyphRect.x1 + 1;
            }
        }
        closeSegment();
    }
}

// Draws dashes along the two lowest pixel rows of the segment. From 10 to 18 they cover 10 to 11,
// 14 to 15 and 18 alone, the last being cut at the segment's end.
void WidgetText::addUnderline(const Rect& segment)
{
    CoordsBuffer& underline = *m_widget->m_drawnText.underlineCoords;
    for (int x = segment.x1; x <= segment.x2; x += widgettext::kDashStep) {
        const int right = std::min(x + widgettext::kDashLength, segment.x2 + 1);
        underline.addRect(Rect(Point(x, segment.y2 - 1), Point(right - 1, segment.y2)));
    }
}

// Draws from stored quads and rebuilds them only when the screen rect or the atlas region changed
// or a setter forgot the rect. A widget colour with alpha 0 hides coloured stretches too.
void WidgetText::draw(UIWidget& widget, const Rect& screenRect)
{
    DrawnText& drawn = widget.m_drawnText;
    if (drawn.text.empty() || widget.m_color.a() == 0 || !drawn.font || !g_textureDrawTarget)
        return;
    const TexturePtr& texture = drawn.font->getTexture();
    if (!texture)
        return;

    // Glyph sources are atlas coordinates while the font texture lies there.
    // NOTE: a move in the atlas only invalidates the quads; the layout does
    // not depend on it, and this runs on the recording task.
    const AtlasRegion* region = g_textureDrawTarget->getAtlasRegion(*texture);
    if (region != drawn.atlasRegion) {
        drawn.atlasRegion = region;
        drawn.cachedScreenRect = Rect();
    }
    // NOTE: the widget has its text part whenever it has a draw text: only
    // the part and the editor, which makes it, write one.
    if (screenRect != drawn.cachedScreenRect) {
        drawn.cachedScreenRect = screenRect;
        widget.m_textPart->rebuildCoords(screenRect);
    }

    DrawPool* const pool = g_drawPool.getCurrentPool();
    const bool scaled = drawn.fontScale != 1.0f;
    if (pool) {
        // The scale is set on the pool before the quads are added, as rebuildCoords lays them out
        // unscaled.
        if (scaled)
            pool->setScaleFactor(drawn.fontScale);
        pool->setDrawOrder(widget.m_drawOrders.text);
    }
    // Spans without quads of their own fall back to the widget's colour.
    if (drawn.wrappedColorSpans.empty() || drawn.colorCoords.empty()) {
        g_textureDrawTarget->addTexturedCoordsBuffer(texture, drawn.coords, widget.m_color);
    } else {
        for (const auto& [color, coords] : drawn.colorCoords)
            g_textureDrawTarget->addTexturedCoordsBuffer(texture, coords, color);
    }
    if (pool) {
        // The pool keeps its settings between draws, so order and scale are put back for whatever
        // is drawn next, starting with the underline.
        pool->setDrawOrder(DrawOrder::First);
        if (scaled)
            pool->setScaleFactor(1.0f);
    }

    // Built in unscaled screen pixels.
    if (drawn.underlineCoords && drawn.underlineCoords->getVertexCount() > 0)
        g_textureDrawTarget->addTexturedCoordsBuffer(nullptr, drawn.underlineCoords, widget.m_color);
}

// Fills the quads for a new screen rect. At font scale 2 a left edge of 100 becomes 50 and an
// offset of 6 becomes 3, which the pool doubles again.
void WidgetText::rebuildCoords(const Rect& screenRect)
{
    DrawnText& drawn = m_widget->m_drawnText;
    // The pool scales the quads, so they are laid at unscaled size.
    Rect textRect = screenRect;
    Point offset = m_offset;
    if (drawn.fontScale != 1.0f) {
        const float scale = drawn.fontScale;
        const auto unscale = [scale](int value) { return static_cast<int>(static_cast<float>(value) / scale); };
        textRect = Rect(Point(unscale(screenRect.x1), unscale(screenRect.y1)), Point(unscale(screenRect.x2), unscale(screenRect.y2)));
        offset = Point(unscale(offset.x), unscale(offset.y));
    }
    textRect.translate(offset);

    // Runs before the quads are filled, because it measures the glyph positions and the text size
    // again and both are used below.
    if (hasEventListener(widgettext::kTextListeners))
        updateCharRects();
    if (drawn.wrappedColorSpans.empty()) {
        drawn.font->fillTextCoords(*drawn.coords, drawn.text, m_size, m_align, textRect, m_glyphsPositions);
    } else {
        // Groups from the former layout must not remain beside the new ones.
        drawn.colorCoords.clear();
        drawn.font->fillTextColorCoords(
            drawn.colorCoords, drawn.text, drawn.wrappedColorSpans, m_size, m_align, textRect, m_glyphsPositions);
    }
}
