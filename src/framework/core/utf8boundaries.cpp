/*
 * Finds character boundaries from the bytes around a position. ruleOf classifies a lead byte,
 * utf8_sequence_length checks the bytes after it, and utf8_floor_boundary steps back to a lead and
 * accepts it only if its sequence reaches the position. Stepping forward and back builds on these.
 */
#include "utf8boundaries.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr size_t kLongestSequence = 4;

bool isContinuation(uint8_t byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length that a lead byte announces, and the range its first
// continuation byte must lie in so that the sequence is neither overlong,
// a surrogate nor above U+10FFFF.
struct LeadRule
{
    size_t length;
    uint8_t secondLow;
    uint8_t secondHigh;
};

LeadRule ruleOf(uint8_t lead)
{
    if (lead < 0x80)
        return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF)
        return {2, 0x80, 0xBF};
    // With a second byte below 0xA0 the value would be under U+0800, which fits in two bytes.
    if (lead == 0xE0)
        return {3, 0xA0, 0xBF};
    if (lead == 0xED)
        return {3, 0x80, 0x9F};
    if (lead >= 0xE1 && lead <= 0xEF)
        return {3, 0x80, 0xBF};
    if (lead == 0xF0)
        return {4, 0x90, 0xBF};
    if (lead >= 0xF1 && lead <= 0xF3)
        return {4, 0x80, 0xBF};
    if (lead == 0xF4)
        return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

}

namespace stdext {

size_t utf8_sequence_length(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return 0;
    const LeadRule rule = ruleOf(static_cast<uint8_t>(text[pos]));
    // A length of 0, for a byte that cannot lead, also ends here and counts as one character.
    if (rule.length <= 1 || pos + rule.length > text.size())
        return 1;
    const auto second = static_cast<uint8_t>(text[pos + 1]);
    if (second < rule.secondLow || second > rule.secondHigh)
        return 1;
    for (size_t k = 2; k < rule.length; ++k) {
        if (!isContinuation(static_cast<uint8_t>(text[pos + k])))
            return 1;
    }
    return rule.length;
}

size_t utf8_floor_boundary(std::string_view text, size_t pos)
{
    if (pos >= text.size())
        return text.size();
    if (!isContinuation(static_cast<uint8_t>(text[pos])))
        return pos;
    for (size_t back = 1; back < kLongestSequence && back <= pos; ++back) {
        const size_t start = pos - back;
        // In the bytes 61 E2 82 AC, pos 3 goes back to E2 at 1, whose length 3 exceeds the
        // distance 2, so the result is 1. In 61 82, pos 1 finds length 1, not above 1, and stays.
        if (!isContinuation(static_cast<uint8_t>(text[start])))
            return utf8_sequence_length(text, start) > back ? start : pos;
    }
    return pos;
}

size_t utf8_next_boundary(std::string_view text, size_t pos)
{
    const size_t start = utf8_floor_boundary(text, pos);
    return std::min(text.size(), start + std::max<size_t>(utf8_sequence_length(text, start), 1));
}

size_t utf8_previous_boundary(std::string_view text, size_t pos)
{
    const size_t start = utf8_floor_boundary(text, pos);
    // The byte before a boundary belongs to the previous character, so its floor is where that
    // character starts.
    return start == 0 ? 0 : utf8_floor_boundary(text, start - 1);
}

bool utf8_is_valid(std::string_view text)
{
    for (size_t pos = 0; pos < text.size();) {
        const size_t length = utf8_sequence_length(text, pos);
        // Length 1 also stands for a malformed byte; only ASCII has it as a valid character.
        if (length == 1 && static_cast<uint8_t>(text[pos]) >= 0x80)
            return false;
        pos += length;
    }
    return true;
}

}
