#pragma once

#include <string>
#include <string_view>

// Conversions between UTF-8, UTF-16 and Latin-1. Invalid input (a truncated or
// malformed UTF-8 sequence, an overlong form, an encoded surrogate, a value
// above U+10FFFF, an unpaired UTF-16 surrogate) gives an empty result.
namespace stdext {

// Keeps the code points below 256 as one byte each, except the C0 controls
// other than tab, line feed and carriage return, and the C1 controls.
std::string utf8_to_latin1(std::string_view text);
std::string latin1_to_utf8(std::string_view text);

std::u16string utf8_to_utf16(std::string_view text);
std::string utf16_to_utf8(std::u16string_view text);

}
