#pragma once

// The character rules that every step of the CSS scanner shares. Each scan
// is bounded by an end of its own, so that a step given a part of a text
// never reads past that part.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace css::detail {

constexpr bool isWhite(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

constexpr char lowered(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether the text begins with the lower-case prefix, the text's case
// ignored. Compared a character at a time, where lower-casing a copy first
// would have the comparison's wider reads wait on the copy's byte writes.
constexpr bool startsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (lowered(text[i]) != prefix[i])
            return false;
    }
    return true;
}

// Lower-cases the copy of the text at `copy`. Only the capitals are written:
// names are short and mostly in lower case already, and a loop that rewrote
// every character would be vectorised, at a cost above such a name's.
constexpr void lowerCopy(std::string_view text, char* copy)
{
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z')
            copy[i] = lowered(text[i]);
    }
}

constexpr bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// How often each of the characters occurs in the text, in one pass. Counted
// in runs short enough for a byte to hold each run's counts, which compilers
// turn into a search of many characters at a time, where a search that stops
// at each one would stop thousands of times in a style sheet.
template<size_t Count>
constexpr std::array<size_t, Count> countEach(std::string_view text, const std::array<char, Count>& characters)
{
    std::array<size_t, Count> counts{};
    for (size_t i = 0; i < text.size();) {
        const size_t runEnd = i + std::min<size_t>(text.size() - i, 255);
        std::array<uint8_t, Count> run{};
        for (; i < runEnd; ++i) {
            for (size_t k = 0; k < Count; ++k)
                run[k] += text[i] == characters[k];
        }
        for (size_t k = 0; k < Count; ++k)
            counts[k] += run[k];
    }
    return counts;
}

// Past the string whose quotation mark is at `open`: a backslash inside
// makes the next character ordinary. An unterminated string runs to `end`.
constexpr size_t skipString(std::string_view text, size_t open, size_t end)
{
    const char quote = text[open];
    for (size_t i = open + 1; i < end; ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == quote)
            return i + 1;
    }
    return end;
}

// The position of the closer that matches the opener at `open`, openers and
// closers in quoted strings aside; `end` when none does before it.
constexpr size_t findClosing(std::string_view text, size_t open, size_t end, char opener, char closer)
{
    size_t depth = 0;
    for (size_t i = open; i < end;) {
        const char c = text[i];
        if (isQuote(c)) {
            i = skipString(text, i, end);
            continue;
        }
        if (c == opener)
            ++depth;
        else if (c == closer && --depth == 0)
            return i;
        ++i;
    }
    return end;
}

}
