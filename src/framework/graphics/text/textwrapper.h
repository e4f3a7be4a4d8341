#pragma once

#include "bitmapfont.h"
#include "textwrapoptions.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One wrapping of a text to a width with a font (BitmapFont::wrapText). The
// text is read as UTF-8 to find characters and break opportunities; widths
// come from the font's glyphs. Lines break at the last opportunity (after a
// space or a hyphen, at a zero-width space or a soft hyphen), or, where a
// line has none, before the character that does not fit.
class TextWrapper
{
public:
    TextWrapper(const BitmapFont& font, int maxWidth, const TextWrapOptions& options, TextColors* colors);

    std::string wrap(std::string_view text);

private:
    enum class Hyphenation : uint8_t {
        Forbidden,
        Allowed,
    };

    struct Character
    {
        std::string_view bytes;
        uint32_t codePoint;
    };

    // The character at the front of the text; a byte that starts no whole
    // sequence is a character of its own value.
    static Character nextCharacter(std::string_view text);
    static bool isCjk(uint32_t codePoint);

    void addJoiner(const Character& character, int width);
    void addSpace(int width);
    void addHyphen(int width);
    void addOther(const Character& character);
    void recordOpportunity(bool hyphenPending);
    // NOTE: a glyph's width here carries the spacing after it, which the
    // text's size leaves out at a line's end: a line is measured without
    // that last spacing, so that a text as wide as its own size stays on one
    // line.
    bool overflows(int spacedWidth) const { return m_lineWidth + spacedWidth - m_spacing > m_maxWidth; }
    void breakLine(Hyphenation hyphenation);
    void startLine();
    // Inserts a character that a break adds, moving the colours behind it.
    void insertBreakCharacter(size_t position, char character);
    int widthOf(std::string_view bytes) const;
    int spacedWidthOf(uint8_t glyph) const;

    const BitmapFont& m_font;
    const int m_maxWidth;
    const int m_spacing;
    const TextWrapOptions& m_options;
    TextColors* m_colors;
    std::string m_output;
    int m_lineWidth = 0;
    std::optional<size_t> m_opportunity;
    int m_widthAtOpportunity = 0;
    bool m_hyphenPending = false;
};
