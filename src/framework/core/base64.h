#pragma once

#include <optional>
#include <string>
#include <string_view>

// Base64 of RFC 4648 with its standard alphabet, padded with "=".
namespace Base64 {

std::string encode(std::string_view bytes);
// Nothing unless the text is padded Base64 throughout (no whitespace).
std::optional<std::string> decode(std::string_view text);

}
