#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace css::detail {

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

    // The first position of [from, end) that holds none of them.
    constexpr size_t skip(std::string_view text, size_t from, size_t end) const
    {
        while (from < end && m_contains[static_cast<unsigned char>(text[from])])
            ++from;
        return from;
    }

private:
    std::array<bool, 256> m_contains{};
};

}
