/*
 * Wraps a text in one pass, copying characters to the output while tracking the current line's
 * width and the last place where it may break. When a character does not fit, the break is
 * inserted back at that place, or at the end of the output if the line has none, and the character
 * is then appended. The line state is not reset between calls and the output is moved out at the
 * end, so one object serves one wrapping.
 */
#include "textwrapper.h"

#include <algorithm>

namespace {

constexpr uint32_t kNoBreakSpace = 0x00A0;
constexpr uint32_t kSoftHyphen = 0x00AD;
constexpr uint32_t kZeroWidthSpace = 0x200B;
constexpr uint32_t kWordJoiner = 0x2060;

}

// Font, options and colours are held by reference or pointer and must outlive the wrapper. The
// colours may be null; otherwise their positions are changed in place.
TextWrapper::TextWrapper(const BitmapFont& font, int maxWidth, const TextWrapOptions& options, TextColors* colors)
    : m_font(font), m_maxWidth(maxWidth), m_spacing(font.getGlyphSpacing().width), m_options(options), m_colors(colors)
{}

std::string TextWrapper::wrap(std::string_view text)
{
    m_output.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        const Character character = nextCharacter(text);
        text.remove_prefix(character.bytes.size());
        const uint32_t codePoint = character.codePoint;

        if (codePoint == '\n') {
            m_output += '\n';
            startLine();
        } else if (codePoint == kNoBreakSpace && m_options.noBreakSpace) {
            // A lone byte 0xA0 is not valid UTF-8 but still yields this code point, and it is
            // measured as a plain space.
            const int width = character.bytes.size() == 1 ? m_spacing + m_font.getGlyphWidthForWrap(' ') : widthOf(character.bytes);
            addJoiner(character, width);
        } else if (codePoint == kWordJoiner && m_options.wordJoiner) {
            addJoiner(character, widthOf(character.bytes));
        } else if (codePoint == kZeroWidthSpace && m_options.zeroWidthSpace) {
            // The character itself is not written to the output; its offset alone is remembered.
            recordOpportunity(false);
        } else if (codePoint == kSoftHyphen && m_options.softHyphen) {
            recordOpportunity(m_options.hyphens != Hyphens::None);
        } else if (codePoint == ' ' || codePoint == '\t') {
            // A tab is written and measured as one space.
            addSpace(spacedWidthOf(' '));
        } else if (codePoint == '-') {
            addHyphen(spacedWidthOf('-'));
        } else {
            addOther(character);
        }
    }
    return std::move(m_output);
}

// The text must not be empty. The lead byte gives the length and the top bits, and each further
// byte adds six: E2 80 8B starts with 2, becomes 0x80 and ends as 0x200B.
TextWrapper::Character TextWrapper::nextCharacter(std::string_view text)
{
    const auto lead = static_cast<uint8_t>(text.front());
    size_t length = 1;
    uint32_t codePoint = lead;
    if (lead >= 0xC0 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF7) {
        length = 4;
        codePoint = lead & 0x07;
    }
    // A sequence cut off by the end of the text yields its first byte alone, so nothing is read
    // past the end and the caller still advances.
    if (length > text.size())
        return {text.substr(0, 1), lead};
    // Continuation bytes are taken as they come, unchecked.
    for (size_t i = 1; i < length; ++i)
        codePoint = (codePoint << 6) | (static_cast<uint8_t>(text[i]) & 0x3F);
    return {text.substr(0, length), codePoint};
}

// Covers kana, the unified ideographs with their extension A, and Hangul syllables.
bool TextWrapper::isCjk(uint32_t codePoint)
{
    return (codePoint >= 0x3040 && codePoint <= 0x30FF) || (codePoint >= 0x3400 && codePoint <= 0x4DBF) ||
        (codePoint >= 0x4E00 && codePoint <= 0x9FFF) || (codePoint >= 0xAC00 && codePoint <= 0xD7AF);
}

// Records no opportunity, so a later break falls before the joined words or, lacking one, before
// the character that overflows.
void TextWrapper::addJoiner(const Character& character, int width)
{
    if (overflows(width))
        breakLine(Hyphenation::Allowed);
    m_output += character.bytes;
    m_lineWidth += width;
}

void TextWrapper::addSpace(int width)
{
    if (overflows(width)) {
        breakLine(Hyphenation::Forbidden);
        m_output += ' ';
        m_lineWidth += width;
        return;
    }
    m_output += ' ';
    m_lineWidth += width;
    // Recorded after the space is written, so the space stays at the end of the upper line.
    recordOpportunity(false);
}

void TextWrapper::addHyphen(int width)
{
    if (overflows(width))
        breakLine(Hyphenation::Forbidden);
    m_output += '-';
    m_lineWidth += width;
    // The visible hyphen stays on the upper line, so no further one is pending.
    recordOpportunity(false);
}

void TextWrapper::addOther(const Character& character)
{
    const uint32_t codePoint = character.codePoint;
    const int width =
        character.bytes.size() == 1 || codePoint < 256 ? spacedWidthOf(static_cast<uint8_t>(codePoint)) : widthOf(character.bytes);
    if (overflows(width)) {
        const bool breaksAnywhere = m_options.overflowWrap != OverflowWrap::Normal || m_options.wordBreak == WordBreak::BreakAll ||
            (codePoint > 255 && !m_options.keepCJK && isCjk(codePoint));
        // Without an opportunity the word breaks before this character; with
        // a hyphen only where breaking anywhere is allowed.
        breakLine(!m_opportunity && breaksAnywhere ? Hyphenation::Allowed : Hyphenation::Forbidden);
    }
    m_output += character.bytes;
    m_lineWidth += width;
}

// Remembers the output offset and the line width reached there; a newer opportunity replaces the
// older one.
void TextWrapper::recordOpportunity(bool hyphenPending)
{
    m_opportunity = m_output.size();
    m_widthAtOpportunity = m_lineWidth;
    m_hyphenPending = hyphenPending;
}

// The width left after a break is what followed the opportunity. With glyphs of 5 pixels, spacing
// 1 and a maximum of 50, "hello " records offset 6 at width 36; "wo" brings the line to 48 and "r"
// would need 53, so the break goes in at 6 and 12 remains. An empty line is not broken, so a
// character wider than the maximum is still placed.
void TextWrapper::breakLine(Hyphenation hyphenation)
{
    if (!m_opportunity) {
        // A line that holds nothing yet has nothing to break off.
        if (m_lineWidth == 0)
            return;
        if (hyphenation == Hyphenation::Allowed && m_options.hyphens == Hyphens::Auto)
            insertBreakCharacter(m_output.size(), '-');
        insertBreakCharacter(m_output.size(), '\n');
        startLine();
        return;
    }

    size_t position = *m_opportunity;
    // The position moves on past the hyphen, so the line feed lands behind it: with an opportunity
    // at 3, the hyphen goes to 3 and the line feed to 4.
    if (m_hyphenPending)
        insertBreakCharacter(position++, '-');
    insertBreakCharacter(position, '\n');
    m_lineWidth = std::max(0, m_lineWidth - m_widthAtOpportunity);
    m_opportunity.reset();
    m_hyphenPending = false;
}

void TextWrapper::startLine()
{
    m_lineWidth = 0;
    m_opportunity.reset();
    m_hyphenPending = false;
}

// Colour positions are compared as byte offsets into the output. A colour that starts exactly at
// the insertion moves with its character: inserting at 6 turns 6 into 7 and leaves 5 alone.
void TextWrapper::insertBreakCharacter(size_t position, char character)
{
    m_output.insert(m_output.begin() + static_cast<std::ptrdiff_t>(position), character);
    if (!m_colors)
        return;
    for (auto& [colorPosition, color] : *m_colors) {
        if (colorPosition >= static_cast<int>(position))
            ++colorPosition;
    }
}

int TextWrapper::widthOf(std::string_view bytes) const
{
    // Each byte is a glyph of its own when drawn, spaced from the next.
    return m_font.getTextSize(bytes).width + m_spacing;
}

int TextWrapper::spacedWidthOf(uint8_t glyph) const
{
    return m_font.getGlyphWidthForWrap(glyph) + m_spacing;
}
