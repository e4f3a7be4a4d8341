#pragma once

#include <framework/core/color.h>

#include <cstdint>
#include <string>

// The small texts an item widget draws over its item, and their colours.
class ItemWidgetTexts
{
public:
    static constexpr Color kCountColor{191, 191, 191, 255};
    static constexpr Color kRunningOutColor{255, 64, 64, 255};
    static constexpr Color kHalfGoneColor{255, 245, 140, 255};
    static constexpr Color kPlentyColor{255, 255, 255, 255};

    // 999, then "1,000" up to "9,999", then "10K", "12K" (rounded down).
    static std::string count(int count);
    // "59s", then "1m00" up to "59m59", then "1h00m".
    static std::string duration(uint32_t seconds);
    // The colour of what is left of a duration or of charges: running out
    // at 20 % and below (and at nothing left), half gone below 50 %; a
    // maximum of 0 says nothing, and so does plenty.
    static Color remaining(uint64_t left, uint64_t maximum);
};
