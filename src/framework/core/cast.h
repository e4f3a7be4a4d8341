#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

// Validating text-to-number casts. The bool forms read a whole text and leave
// the output alone when it does not convert; a value that does not fit the
// target type does not convert either.
namespace stdext {

// Digits with an optional leading "-". The empty text and a lone "-" read as 0.
bool stringToInt(std::string_view text, int& value);

// Digits with an optional leading "-" and at most one "." that is neither the
// first nor the last character; no exponent. The empty text and a lone "-"
// read as 0.
bool stringToDouble(std::string_view text, double& value);

// Hexadecimal digits from the start of the text up to the first other
// character. Throws string_error "Invalid hexadecimal input" when the text does
// not start with a digit or the value needs more than 64 bits.
uint64_t hexToDec(std::string_view text);

// A lenient reading of a decimal length such as "12px" or "-2.5": the digits
// before the first "." rounded away from zero by the first digit after it; a
// "-" before the first digit makes it negative, everything else is skipped.
// A value beyond 64 bits saturates.
int64_t stringToRoundedInt(std::string_view text);

// Reads an int the way std::stoi does (leading whitespace, a sign, then digits
// up to the first other character), but throws the texts this program reports:
// std::invalid_argument "invalid stoi argument" and std::out_of_range
// "stoi argument out of range".
int stoi(std::string_view text);

// Reads `values` from the text with a text stream, as their operator>>
// reads them: true only when every extraction succeeded and nothing, not
// even a blank, is left.
template<typename... T>
bool readWholeText(std::string_view text, T&... values)
{
    std::istringstream in{std::string(text)};
    (in >> ... >> values);
    return !in.fail() && in.peek() == std::istringstream::traits_type::eof();
}

}
