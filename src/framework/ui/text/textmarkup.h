#pragma once

// The two markups of a widget's text, found by linear scans rather than a
// regular expression engine: chat and server text reaches them, and a
// backtracking matcher's cost (or its stack) grows with the text.
//
// Each finder reports the leftmost match at or after `from` exactly as an
// ECMAScript search would:
// - colour markup "{text, colour}", the pattern \{([^\}]+),[ ]*([^\}]+)\}:
//   the first group is greedy, so "{a, b, red}" colours "a, b";
// - text events "[text-event]text[/text-event]", the pattern
//   \[text-event\](.*?)\[/text-event\] with a dot that takes no line break
//   ("\n", "\r" or "\f").

#include <cstddef>
#include <optional>
#include <string_view>

namespace textmarkup {

inline constexpr std::string_view kEventOpenTag = "[text-event]";
inline constexpr std::string_view kEventCloseTag = "[/text-event]";

struct ColorMarkup
{
    // The whole markup is [begin, end).
    size_t begin = 0;
    size_t end = 0;
    std::string_view text;
    std::string_view color;
};

struct EventMarkup
{
    size_t begin = 0;
    size_t end = 0;
    std::string_view text;
};

std::optional<ColorMarkup> findColorMarkup(std::string_view text, size_t from = 0);
std::optional<EventMarkup> findEventMarkup(std::string_view text, size_t from = 0);

}
