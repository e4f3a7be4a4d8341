#pragma once

// Small pieces of HTTP text shared by the requests, the responses and the
// WebSocket handshake.

#include <string_view>

namespace HttpText {

inline constexpr std::string_view kLineEnd = "\r\n";
inline constexpr std::string_view kHeadEnd = "\r\n\r\n";

// Whether the text holds a CR, LF or NUL, any of which would end a line of
// the head where it stands.
inline bool breaksLine(std::string_view text)
{
    return text.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

}
