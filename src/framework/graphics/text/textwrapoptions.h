#pragma once

#include <cstdint>

// How a text breaks into lines when it is wrapped to a width; the widget
// toolkit fills it from a text style. The values are those of the style's
// keywords, in order.
enum class WordBreak : uint8_t {
    Normal = 0,
    BreakAll = 1,
    // Kept for the style; it changes nothing in wrapping.
    KeepAll = 2,
};

enum class OverflowWrap : uint8_t {
    Normal = 0,
    BreakWord = 1,
    Anywhere = 2,
};

enum class Hyphens : int32_t {
    None = 0,
    // A soft hyphen where the line breaks shows as a hyphen.
    Manual = 1,
    // As manual, and a word broken without an opportunity ends in a hyphen.
    Auto = 2,
};

struct TextWrapOptions
{
    WordBreak wordBreak = WordBreak::Normal;
    OverflowWrap overflowWrap = OverflowWrap::Normal;
    Hyphens hyphens = Hyphens::None;
    // U+00A0 keeps the words on its sides on one line.
    bool noBreakSpace = true;
    // U+00AD is a hidden break opportunity.
    bool softHyphen = true;
    // U+200B is a hidden break opportunity.
    bool zeroWidthSpace = true;
    // U+2060 keeps the words on its sides on one line.
    bool wordJoiner = true;
    // When false, Chinese, Japanese and Korean characters may break anywhere.
    bool keepCJK = false;
};
