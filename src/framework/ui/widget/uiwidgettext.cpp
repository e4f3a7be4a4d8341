// A widget's text: setting it, its layout (cut, wrapped, laid out, the
// widget sized to it) and its fonts.

#include "uiwidget.h"

#include <framework/ui/html/htmlnode.h>
#include <framework/ui/text/eventlistenernames.h>

#include <framework/core/cast.h>
#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/coordsbuffer.h>
#include <framework/graphics/text/bitmapfont.h>
#include <framework/graphics/text/fontmanager.h>
#include <framework/graphics/text/ttffontname.h>

#include <algorithm>
#include <utility>

namespace widgettext {
namespace {

// Changes the bytes in place and leaves those outside a-z alone, so UTF-8 sequences stay intact
// and the length, with every position into the text, is unchanged.
void upperCaseAscii(std::string& text)
{
    for (char& c : text) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
}

bool isUtf8Continuation(char c)
{
    // UTF-8 continuation bytes have the form 10xxxxxx, and the mask keeps those top two bits: 0xA9
    // gives 0x80 and matches, 'A' (0x41) gives 0x40 and does not.
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The file name cut before its first '.', then after its last '/' or '\'.
std::string fontStem(std::string_view path)
{
    // Without a dot, find() returns npos and substr() keeps the whole path. "fonts/arial.ttf"
    // becomes "fonts/arial" here and "arial" below.
    std::string_view stem = path.substr(0, path.find('.'));
    const size_t slash = stem.find_last_of("/\\");
    if (slash != std::string_view::npos)
        stem.remove_prefix(slash + 1);
    return std::string(stem);
}

// The fraction is dropped, not rounded: 15 at scale 1.5 is 22.5 and gives 22.
int scaledLength(int length, float scale)
{
    return static_cast<int>(static_cast<float>(length) * scale);
}

}
}

void UIWidget::setText(std::string_view text, bool dontFireLuaCall)
{
    std::string newText(text);
    if (hasFlag(FlagTextOnlyUpperCase))
        widgettext::upperCaseAscii(newText);
    // The same text again still turns a coloured text into a plain one.
    if (newText == m_text && m_colorSpans.empty())
        return;
    // Colour spans and text events are positions in the old text, so they must go before the new
    // text is laid out.
    clearTextMarkup();
    const std::string oldText = std::exchange(m_text, std::move(newText));
    // A plain widget or a text edit is laid out at once. Any other HTML widget only has its white
    // space applied and its natural size measured here; its box layout is left to the queued
    // refresh.
    if (!m_htmlNode || isTextEdit()) {
        updateText();
    } else {
        m_text = m_htmlNode->applyWhiteSpace(*this, m_text);
        computeNaturalTextSize();
        queueDeferredRefresh(kHtmlBoxLayoutRefresh);
        updateAutoSizeAncestors(true);
    }
    if (!dontFireLuaCall)
        onTextChange(m_text, oldText);
}

void UIWidget::clearTextMarkup()
{
    m_colorSpans.clear();
    m_wrappedColorSpans.clear();
    m_colorCoords.clear();
    m_textEvents.clear();
}

std::string UIWidget::overflowCutText() const
{
    const size_t limit = m_textOverflowLength;
    // A limit of 0 means no cut. With limit 10 and "..." as overflow string, a 12-byte text keeps
    // 7 bytes and ends up 10 bytes long.
    if (limit == 0 || m_text.size() <= limit)
        return m_text;
    // A limit within the overflow string keeps the whole text.
    size_t kept = limit > m_textOverflowCharacter.size() ? limit - m_textOverflowCharacter.size() : m_text.size();
    // NOTE: the cut counts bytes but never splits a UTF-8 sequence, which
    // would draw a broken character.
    while (kept > 0 && kept < m_text.size() && widgettext::isUtf8Continuation(m_text[kept]))
        --kept;
    return m_text.substr(0, kept) + m_textOverflowCharacter;
}

// Derives m_drawText from m_text in a fixed order: event tags out, cut, wrap, measure, then size
// the widget. Each step uses the result of the one before. The cut and the line breaks go into
// m_drawText only, so m_text can be laid out again with other settings.
void UIWidget::updateText()
{
    // Parsing strips the tags from m_text itself. It has to precede the cut, or tag bytes would
    // count towards the limit and a tag could be cut in half.
    if (hasEventListener(WidgetEvent::TextClick | WidgetEvent::TextHover) && m_textEvents.empty())
        parseTextEvents();

    // Most texts are not cut, and are read where they are.
    const bool cut = m_textOverflowLength > 0 && m_text.size() > m_textOverflowLength;
    const std::string cutText = cut ? overflowCutText() : std::string();
    const std::string& source = cut ? cutText : m_text;
    // wrapText() gets a copy of the spans to work on, so m_colorSpans keeps its positions in the
    // unwrapped text for the next layout.
    m_wrappedColorSpans = m_colorSpans;
    if (hasFlag(FlagTextWrap) && m_rect.isValid()) {
        m_wrapWidth = m_rect.width();
        // A text node wraps as the element that holds it.
        const bool textNode = m_htmlNode && m_htmlNode->getType() == HtmlNode::kTextNode && m_parent;
        const TextWrapOptions& options = textNode ? m_parent->m_textWrapOptions : m_textWrapOptions;
        m_drawText = m_font ? m_font->wrapText(source, m_rect.width() - m_textOffset.x, options, &m_wrappedColorSpans) : source;
    } else {
        m_drawText = source;
    }

    if (m_font)
        m_font->calculateGlyphsPositions(m_drawText, m_textAlign, m_glyphsPositions, &m_textSize);
    if (!m_rect.isValid() || hasFlag(FlagTextHorizontalAutoResize) || hasFlag(FlagTextVerticalAutoResize))
        autoSizeToText();

    // An emptied cache rect no longer matches the screen rect, which makes the next drawText()
    // rebuild the glyph quads.
    m_textCachedScreenRect = Rect();
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

// Sizes only the axes that follow the text or have no extent yet; the others keep their length. A
// wrapped text keeps a valid width even with horizontal auto-resize, as its line breaks were made
// for that width.
void UIWidget::autoSizeToText()
{
    // A scale below 1 does not shrink the widget. With padding 4 + 4, offset 2 and text width 50,
    // scale 1.5 gives 90, while scale 0.5 gives 60.
    const float scale = std::max(m_fontScale, 1.0f);
    int width = m_rect.width();
    int height = m_rect.height();
    if (width <= 0 || (hasFlag(FlagTextHorizontalAutoResize) && !hasFlag(FlagTextWrap)))
        width = widgettext::scaledLength(m_padding.left + m_padding.right + m_textOffset.x + m_textSize.width, scale);
    if (height <= 0 || hasFlag(FlagTextVerticalAutoResize))
        height = widgettext::scaledLength(m_padding.top + m_padding.bottom + m_textOffset.y + m_textSize.height, scale);
    const int oldHeight = m_rect.height();
    setRect(Rect(m_rect.topLeft(), Size(width, height)));
    // A text node's new height is its element's content height, unless the
    // element's own width comes from its content (a table cell's never does).
    const bool textNode = m_htmlNode && m_htmlNode->getType() == HtmlNode::kTextNode && m_parent;
    if (textNode && m_rect.height() != oldHeight &&
        (m_parent->m_cssWidth.unit != CssLength::FitContent || m_parent->m_display == DisplayTableCell))
        invalidateAutoHeightAncestors();
}

// Unlike autoSizeToText(), this sets both axes whatever the flags and the present size are, and
// passes on the result of setRect().
bool UIWidget::resizeToText()
{
    const float scale = std::max(m_fontScale, 1.0f);
    const int width = widgettext::scaledLength(m_padding.left + m_padding.right + m_textSize.width + m_textOffset.x, scale);
    const int height = widgettext::scaledLength(m_textSize.height + m_textOffset.y + m_padding.bottom + m_padding.top, scale);
    return setRect(Rect(m_rect.topLeft(), Size(width, height)));
}

void UIWidget::computeNaturalTextSize()
{
    if (!m_htmlNode || !m_font)
        return;
    // The positions are not needed, only the size. The scratch vector keeps its memory between
    // calls and leaves m_glyphsPositions, which belongs to the draw text, untouched.
    thread_local std::vector<Point> scratch;
    m_font->calculateGlyphsPositions(m_text, Fw::AlignTopLeft, scratch, &m_naturalTextSize);
}

void UIWidget::setTextAlign(Fw::AlignmentFlag align)
{
    if (align == m_textAlign)
        return;
    m_textAlign = align;
    updateText();
}

void UIWidget::setTextOffset(const Point& offset)
{
    if (offset == m_textOffset)
        return;
    m_textOffset = offset;
    updateText();
}

void UIWidget::setTextWrap(bool wrap)
{
    if (wrap == hasFlag(FlagTextWrap))
        return;
    setFlag(FlagTextWrap, wrap);
    updateText();
}

void UIWidget::setTextAutoResize(bool autoResize)
{
    // Both flags are compared before either is stored, so that one layout covers a change of one
    // or both.
    const bool changed = autoResize != hasFlag(FlagTextHorizontalAutoResize) || autoResize != hasFlag(FlagTextVerticalAutoResize);
    setFlag(FlagTextHorizontalAutoResize, autoResize);
    setFlag(FlagTextVerticalAutoResize, autoResize);
    if (changed)
        updateText();
}

void UIWidget::setTextHorizontalAutoResize(bool autoResize)
{
    if (autoResize == hasFlag(FlagTextHorizontalAutoResize))
        return;
    setFlag(FlagTextHorizontalAutoResize, autoResize);
    updateText();
}

void UIWidget::setTextVerticalAutoResize(bool autoResize)
{
    if (autoResize == hasFlag(FlagTextVerticalAutoResize))
        return;
    setFlag(FlagTextVerticalAutoResize, autoResize);
    updateText();
}

void UIWidget::setTextOnlyUpperCase(bool upperCase)
{
    setFlag(FlagTextOnlyUpperCase, upperCase);
    // Running the present text through setText() applies the upper case. Turning the flag off does
    // not bring lower case back, because m_text was overwritten.
    setText(std::string(m_text));
}

void UIWidget::setFontScale(float scale)
{
    m_fontScale = scale;
    m_textCachedScreenRect = Rect();
    updateText();
}

void UIWidget::setTextOverflowLength(uint16_t length)
{
    m_textOverflowLength = length;
    updateText();
}

void UIWidget::setTextOverflowCharacter(std::string_view overflow)
{
    m_textOverflowCharacter = overflow;
    updateText();
}

std::string UIWidget::getFont() const
{
    return m_font ? m_font->getName() : std::string();
}

void UIWidget::setFont(std::string_view name)
{
    m_font = g_fonts.getFont(name);
    // With these fields empty, setStroke() cannot reload the file of an earlier TrueType font in
    // place of this one.
    m_ttfPath.clear();
    m_ttfStem.clear();
    m_ttfSize = 0;
    applyFontChange(std::string(name));
}

void UIWidget::setTTFFont(std::string_view path, int size, int strokeWidth, const Color& strokeColor)
{
    // The name covers file, size and stroke, so each combination is loaded once and then found by
    // name. If loading fails, the return comes before any member is changed and the widget keeps
    // its font.
    std::string name = ttfnames::fontName(path, size, strokeWidth, strokeColor);
    if (!g_fonts.fontExists(name)) {
        name = g_fonts.loadTTFFont(std::string(path), size, strokeWidth, strokeColor);
        if (name.empty()) {
            g_logger.error(fmt::format("Failed to load TTF font: {}", path));
            return;
        }
    }
    m_strokeWidth = strokeWidth;
    m_strokeColor = strokeColor;
    m_ttfPath = path;
    m_ttfStem = widgettext::fontStem(path);
    m_ttfSize = size;
    m_font = g_fonts.getFont(name);
    applyFontChange(std::string(path));
}

// Common end of both font setters, called once m_font is set: the natural size and the draw text
// are measured with the new font before the change is reported and the HTML layout is refreshed.
void UIWidget::applyFontChange(const std::string& reported)
{
    computeNaturalTextSize();
    updateText();
    onFontChange(reported);
    queueDeferredRefresh(kHtmlBoxLayoutRefresh);
    updateAutoSizeAncestors(true);
}

void UIWidget::setStroke(int width, const Color& color)
{
    if (m_font) {
        if (!m_ttfPath.empty() && m_ttfSize > 0) {
            // The copy keeps the argument independent of m_ttfPath, which setTTFFont() assigns
            // while its path view is in use.
            setTTFFont(std::string(m_ttfPath), m_ttfSize, width, color);
            return;
        }
        // A TrueType font's name is "<stem>_<size>[_s...]": the same file
        // with the new stroke is another font of that family.
        const std::string& fontName = m_font->getName();
        // "arial_12_s..." is cut to "arial_12", then split at the first underscore into file
        // "arial" and size 12. A name without "_s" is kept whole, and one whose tail is not a
        // number falls through to the plain assignment below.
        const std::string_view family = std::string_view(fontName).substr(0, fontName.find("_s"));
        const size_t underscore = family.find('_');
        if (underscore != std::string_view::npos && underscore + 1 < family.size()) {
            int size = 0;
            bool sizeRead = true;
            try {
                size = stdext::stoi(family.substr(underscore + 1));
            } catch (const std::exception&) {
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

void UIWidget::onTextChange(const std::string& text, const std::string& oldText)
{
    callLuaField("onTextChange", text, oldText);
}

void UIWidget::onFontChange(const std::string& font)
{
    callLuaField("onFontChange", font);
}
