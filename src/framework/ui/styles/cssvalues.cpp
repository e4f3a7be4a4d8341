/*
 * Turns CSS keyword and length texts into the small integers and numbers that a widget's flex
 * fields hold. The keyword readers share one scheme: lower-case a copy, compare it whole, and give
 * a fallback code for text they don't know, so a misspelt word is not reported to the caller. They
 * do not remove surrounding blanks, while the two length readers trim first. parseFlexBasis relies
 * on parseWholeFloat, which refuses partly numeric text, whereas parseGapLength takes the leading
 * digits of such text.
 */
#include "cssvalues.h"

#include <framework/core/string.h>

#include <charconv>
#include <cmath>
#include <string>

namespace {

std::string lowered(std::string_view text)
{
    std::string lower(text);
    stdext::tolower(lower);
    return lower;
}

std::string trimmed(std::string_view text)
{
    std::string copy(text);
    stdext::trim(copy);
    return copy;
}

} // namespace

namespace stdext {

std::optional<double> parseWholeFloat(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    double value = 0;
    // from_chars takes neither a leading blank nor a "+", so " 5" and "+5" give none, while "1e3"
    // gives 1000. It does read "nan" and "inf", which is why the finite check follows.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<int> parseWholeInt(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

}

namespace Fw {

uint8_t parseFlexDirection(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "row-reverse")
        return 1;
    if (word == "column")
        return 2;
    if (word == "column-reverse")
        return 3;
    return 0;
}

uint8_t parseFlexWrap(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "wrap")
        return 1;
    if (word == "wrap-reverse")
        return 2;
    return 0;
}

uint8_t parseJustifyContent(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "flex-end" || word == "end" || word == "right")
        return 1;
    if (word == "center")
        return 2;
    if (word == "space-between")
        return 3;
    if (word == "space-around")
        return 4;
    if (word == "space-evenly")
        return 5;
    // "left", "start" and "flex-start" have no branch of their own: they end here, with the
    // fallback.
    return 0;
}

uint8_t parseAlignItems(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "flex-start" || word == "start" || word == "top")
        return 1;
    if (word == "flex-end" || word == "end" || word == "bottom")
        return 2;
    if (word == "center")
        return 3;
    if (word == "baseline")
        return 4;
    return 0;
}

uint8_t parseAlignContent(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "flex-start" || word == "start" || word == "top")
        return 1;
    if (word == "flex-end" || word == "end" || word == "bottom")
        return 2;
    if (word == "center")
        return 3;
    if (word == "space-between")
        return 4;
    if (word == "space-around")
        return 5;
    if (word == "space-evenly")
        return 6;
    return 0;
}

// Here 0 is "auto", so the alignment codes stand one above those of parseAlignItems: "center" is 4
// here and 3 there. Unknown text gives 1, not "auto".
uint8_t parseAlignSelf(std::string_view text)
{
    const std::string word = lowered(text);
    if (word == "auto")
        return 0;
    if (word == "flex-start" || word == "start" || word == "top")
        return 2;
    if (word == "flex-end" || word == "end" || word == "bottom")
        return 3;
    if (word == "center")
        return 4;
    if (word == "baseline")
        return 5;
    return 1;
}

int parseGapLength(std::string_view text)
{
    std::string value = trimmed(text);
    if (value.empty() || lowered(value) == "normal")
        return 0;
    if (value.size() >= 2 && value.ends_with("px"))
        value.resize(value.size() - 2);
    // An integer conversion, as of the digits that start the text.
    int gap = 0;
    const char* begin = value.data();
    const char* end = begin + value.size();
    // from_chars refuses a plus sign, so "+8px" would otherwise come out as 0.
    if (begin != end && *begin == '+')
        ++begin;
    // "12.7px" gives 12 and "-4px" gives -4; text with no leading number, or with one too large
    // for an int, gives 0.
    const auto [stop, error] = std::from_chars(begin, end, gap, 10);
    (void)stop;
    return error == std::errc() ? gap : 0;
}

FlexBasis parseFlexBasis(std::string_view text)
{
    const std::string value = lowered(trimmed(text));
    if (value == "auto")
        return {FlexBasis::Auto, 0};
    if (value == "content")
        return {FlexBasis::Content, 0};
    // The callers have matched the suffix first, so the subtraction cannot wrap below zero. "50%"
    // leaves "50", but "12 px" leaves "12 " and its blank makes the number fail, which gives Auto.
    const auto numberBefore = [&value](size_t suffix) {
        return stdext::parseWholeFloat(std::string_view(value).substr(0, value.size() - suffix));
    };
    if (value.ends_with('%')) {
        // The percentage is kept as written: "50%" is stored as 50, not 0.5.
        if (const auto number = numberBefore(1))
            return {FlexBasis::Percent, static_cast<float>(*number)};
        return {FlexBasis::Auto, 0};
    }
    if (value.ends_with("px")) {
        if (const auto number = numberBefore(2))
            return {FlexBasis::Pixels, static_cast<float>(*number)};
        return {FlexBasis::Auto, 0};
    }
    if (const auto number = stdext::parseWholeFloat(value))
        return {FlexBasis::Pixels, static_cast<float>(*number)};
    return {FlexBasis::Auto, 0};
}

}
