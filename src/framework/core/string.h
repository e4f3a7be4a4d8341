#pragma once

#include <string>
#include <string_view>
#include <vector>

// Text helpers for ASCII-based formats. Whitespace is the six ASCII characters
// blank, tab, line feed, vertical tab, form feed and carriage return; a byte at
// or above 0x80 is never whitespace, so UTF-8 text passes through unchanged.
namespace stdext {

constexpr bool isWhitespace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Changes the ASCII capitals only.
void tolower(std::string& text);

void ltrim(std::string& text);
void rtrim(std::string& text);
void trim(std::string& text);
// The text without its leading whitespace, its trailing whitespace, or both.
constexpr std::string_view ltrimmed(std::string_view text)
{
    while (!text.empty() && isWhitespace(text.front()))
        text.remove_prefix(1);
    return text;
}
constexpr std::string_view rtrimmed(std::string_view text)
{
    while (!text.empty() && isWhitespace(text.back()))
        text.remove_suffix(1);
    return text;
}
constexpr std::string_view trimmed(std::string_view text)
{
    return rtrimmed(ltrimmed(text));
}
void eraseWhiteSpace(std::string& text);

// The maximal runs of characters that are not in the separator set, in order:
// no empty pieces. An empty separator set gives the whole text as one piece.
template<typename T = std::string>
std::vector<T> split(std::string_view text, std::string_view separators)
{
    std::vector<T> pieces;
    size_t start = text.find_first_not_of(separators);
    while (start != std::string_view::npos) {
        const size_t end = text.find_first_of(separators, start);
        pieces.emplace_back(text.substr(start, end - start));
        start = text.find_first_not_of(separators, end);
    }
    return pieces;
}

}
