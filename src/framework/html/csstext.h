#pragma once

// The character rules that every step of the CSS scanner shares. Each scan
// is bounded by an end of its own, so that a step given a part of a text
// never reads past that part.

#include <algorithm>
#include <array>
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

// A set of characters to scan for: one table look-up a character, where
// std::string_view::find_first_of searches the set for each one.
class CharSet
{
public:
    constexpr explicit CharSet(std::string_view characters)
    {
        for (const char c : characters)
            m_contains[static_cast<unsigned char>(c)] = true;
    }

    // The first position of [from, end) that holds one of the characters;
    // `end` when none does.
    constexpr size_t find(std::string_view text, size_t from, size_t end) const
    {
        while (from < end && !m_contains[static_cast<unsigned char>(text[from])])
            ++from;
        return from;
    }

private:
    std::array<bool, 256> m_contains{};
};

// Finds the characters of a small set from left to right with one search
// of the library's (a vectorised memchr) per character: each one's next
// position is kept until the scan passes it, so that the text is searched
// once for each character however often the scan stops.
template<size_t Count>
class CharFinder
{
public:
    constexpr CharFinder(std::string_view text, const std::array<char, Count>& characters) : m_text(text), m_characters(characters)
    {
        for (size_t k = 0; k < Count; ++k)
            m_next[k] = search(k, 0);
    }

    // The first position at or after `from` that holds one of the
    // characters; the end of the text when none does. `from` never goes back.
    constexpr size_t next(size_t from)
    {
        size_t first = m_text.size();
        for (size_t k = 0; k < Count; ++k)
            first = std::min(first, nextOf(k, from));
        return first;
    }

    // The same for the k-th character alone.
    constexpr size_t nextOf(size_t k, size_t from)
    {
        if (m_next[k] < from)
            m_next[k] = search(k, from);
        return m_next[k];
    }

private:
    constexpr size_t search(size_t k, size_t from) const
    {
        const size_t found = m_text.find(m_characters[k], from);
        return found == std::string_view::npos ? m_text.size() : found;
    }

    std::string_view m_text;
    std::array<char, Count> m_characters;
    std::array<size_t, Count> m_next{};
};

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
