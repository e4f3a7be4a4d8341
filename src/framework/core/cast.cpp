/*
 * Reads numbers from text in two manners. The bool readers check the whole text against a strict
 * shape first, then let std::from_chars convert it into a local, so that the caller's value
 * changes only on success. hexToDec(), stringToRoundedInt() and stoi() walk the characters
 * themselves and put up with other text after the number; of these, hexToDec() and stoi() throw
 * when they find no digit where one must stand.
 */
#include "cast.h"

#include "exception.h"
#include "string.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <stdexcept>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Digits, and a "-" only as the first character.
bool isSignedDigitText(std::string_view text)
{
    const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    // Holds for the empty text and a lone "-" too, since no character is left to fail; the callers
    // give those their meaning.
    return std::all_of(text.begin() + first, text.end(), isDigit);
}

bool isDecimalText(std::string_view text)
{
    const size_t first = !text.empty() && text.front() == '-' ? 1 : 0;
    const std::string_view body = text.substr(first);
    const size_t point = body.find('.');
    if (point == std::string_view::npos)
        return isSignedDigitText(text);
    // "-.5" passes, as its first character is the sign, and reads as -0.5. A second point ends up
    // in the fraction and fails the digit test there.
    if (text.front() == '.' || text.back() == '.')
        return false;
    const std::string_view whole = body.substr(0, point), fraction = body.substr(point + 1);
    return std::all_of(whole.begin(), whole.end(), isDigit) && std::all_of(fraction.begin(), fraction.end(), isDigit);
}

}

namespace stdext {

bool stringToInt(std::string_view text, int& value)
{
    if (!isSignedDigitText(text))
        return false;
    // std::from_chars reports an error for both of these, so they must be answered before it is
    // called.
    if (text.empty() || text == "-") {
        value = 0;
        return true;
    }
    int result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result);
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = result;
    return true;
}

bool stringToDouble(std::string_view text, double& value)
{
    if (!isDecimalText(text))
        return false;
    if (text.empty() || text == "-") {
        value = 0;
        return true;
    }
    double result = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), result, std::chars_format::fixed);
    if (error == std::errc::result_out_of_range) {
        // Without an exponent only a magnitude below one can underflow; what
        // is above one and out of range has overflowed.
        const size_t first = text.front() == '-' ? 1 : 0;
        // Without a point find() gives npos, and the count still reaches the end of the text. A
        // whole part of nothing but zeros means underflow, and the sign is kept as -0.0.
        const std::string_view whole = text.substr(first, text.find('.') - first);
        if (whole.find_first_not_of('0') != std::string_view::npos)
            return false;
        value = first ? -0.0 : 0.0;
        return true;
    }
    if (error != std::errc() || end != text.data() + text.size())
        return false;
    value = result;
    return true;
}

uint64_t hexToDec(std::string_view text)
{
    if (text.empty() || hexDigitValue(text.front()) < 0)
        throw string_error("Invalid hexadecimal input");
    uint64_t value = 0;
    for (const char c : text) {
        const int digit = hexDigitValue(c);
        if (digit < 0)
            break;
        // Above this bound one of the top four bits is set and the shift would lose it. The bound
        // is on the value, not on the length, so leading zeros do no harm.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4))
            throw string_error("Invalid hexadecimal input");
        value = (value << 4) | static_cast<uint64_t>(digit);
    }
    return value;
}

int64_t stringToRoundedInt(std::string_view text)
{
    constexpr uint64_t kLimit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    uint64_t magnitude = 0;
    bool negative = false, anyDigit = false, pointSeen = false, roundUp = false;
    for (const char c : text) {
        if (c == '.') {
            pointSeen = true;
        } else if (!isDigit(c)) {
            // A "-" counts until the first digit, even behind other characters: "a-5" gives -5,
            // while "5-" gives 5.
            negative |= c == '-' && !anyDigit;
        } else if (pointSeen) {
            // The first digit after the point settles the rounding alone, so "2.49" gives 2.
            roundUp = c >= '5';
            anyDigit = true;
            break;
        } else {
            anyDigit = true;
            magnitude = std::min(kLimit, magnitude * 10 + static_cast<uint64_t>(c - '0'));
        }
    }
    if (roundUp && magnitude < kLimit)
        ++magnitude;
    // The sign comes last, so that halves move away from zero: "-2.5" is rounded to 3 and then
    // becomes -3.
    return negative ? -static_cast<int64_t>(magnitude) : static_cast<int64_t>(magnitude);
}

int stoi(std::string_view text)
{
    size_t position = 0;
    while (position < text.size() && isWhitespace(text[position]))
        ++position;
    bool negative = false;
    if (position < text.size() && (text[position] == '+' || text[position] == '-'))
        negative = text[position++] == '-';

    const size_t firstDigit = position;
    int64_t value = 0;
    bool outOfRange = false;
    for (; position < text.size() && isDigit(text[position]); ++position) {
        value = value * 10 + (text[position] - '0');
        // Kept below the magnitude of INT_MIN so that the sum never overflows.
        if (value > int64_t{std::numeric_limits<int>::max()} + 1) {
            // The flag is needed because the capped value looks valid once negated: "-2147483649"
            // is capped to 2147483648, whose negative is exactly INT_MIN.
            outOfRange = true;
            value = int64_t{std::numeric_limits<int>::max()} + 1;
        }
    }
    // A sign with no digit behind it ends here as well.
    if (position == firstDigit)
        throw std::invalid_argument("invalid stoi argument");
    if (negative)
        value = -value;
    if (outOfRange || value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min())
        throw std::out_of_range("stoi argument out of range");
    return static_cast<int>(value);
}

}
