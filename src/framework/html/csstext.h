#pragma once

// The character rules that every step of the CSS scanner shares. Each scan
// is bounded by an end of its own, so that a step given a part of a text
// never reads past that part.

#include <cstddef>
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

constexpr bool isQuote(char c)
{
    return c == '"' || c == '\'';
}

// How often the character occurs in the text. The texts are short (a
// selector list, a rule's body): a plain loop, where a search would stop
// at each one.
constexpr size_t countOf(std::string_view text, char c)
{
    size_t count = 0;
    for (const char letter : text)
        count += letter == c;
    return count;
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
