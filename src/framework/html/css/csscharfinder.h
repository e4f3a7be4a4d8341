#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace css::detail {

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

}
