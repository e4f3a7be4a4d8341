#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

// The integer part of a value, as a cast to int takes it, but held to the
// range of int: the map's screen geometry multiplies coordinates that come
// from files and scripts by scales, and an out-of-range cast is undefined.
inline int truncToInt(float value)
{
    constexpr float kLowest = static_cast<float>(std::numeric_limits<int>::min());
    // The largest float below 2^31.
    constexpr float kHighest = 2147483520.0f;
    if (!(value >= kLowest))
        return std::isnan(value) ? 0 : std::numeric_limits<int>::min();
    if (value > kHighest)
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

// A sum made wide, held to the range of int.
inline int clampToInt(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
