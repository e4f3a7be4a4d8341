#pragma once

// The character classes of the HTML reader: one table look-up a character.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace html::detail {

enum HtmlCharacterClass : uint8_t {
    kWhite = 1,
    kLetter = 2,
    kTagName = 4,
    kAttributeName = 8,
};

constexpr std::array<uint8_t, 256> makeHtmlCharacterClasses()
{
    std::array<uint8_t, 256> classes{};
    for (const char c : std::string_view("\t\n\f\r "))
        classes[static_cast<unsigned char>(c)] |= kWhite;
    for (int c = 0; c < 26; ++c) {
        classes['a' + c] |= kLetter | kTagName | kAttributeName;
        classes['A' + c] |= kLetter | kTagName | kAttributeName;
    }
    for (int c = '0'; c <= '9'; ++c)
        classes[c] |= kTagName | kAttributeName;
    for (const char c : std::string_view("-:_"))
        classes[static_cast<unsigned char>(c)] |= kTagName;
    // The punctuation of the widget translation's attribute syntaxes
    // ("*for", "(click)", "[value]", "@event", "#ref").
    for (const char c : std::string_view("#()*-.:@[]_"))
        classes[static_cast<unsigned char>(c)] |= kAttributeName;
    return classes;
}

inline constexpr std::array<uint8_t, 256> kHtmlCharacterClasses = makeHtmlCharacterClasses();

constexpr bool hasClass(char c, uint8_t wanted)
{
    return (kHtmlCharacterClasses[static_cast<unsigned char>(c)] & wanted) != 0;
}

constexpr bool isHtmlWhite(char c)
{
    return hasClass(c, kWhite);
}

constexpr char lowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The first position at or after `from` whose character is not of the class.
constexpr size_t skipClass(std::string_view text, size_t from, uint8_t wanted)
{
    while (from < text.size() && hasClass(text[from], wanted))
        ++from;
    return from;
}

constexpr size_t skipWhite(std::string_view text, size_t from)
{
    return skipClass(text, from, kWhite);
}

}
