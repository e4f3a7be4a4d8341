/*
 * Turns a sample into a short label by choosing a unit from its magnitude, with the sign put in
 * front separately.
 */
#include "graphvalueformat.h"

#include <fmt/format.h>

#include <cmath>

namespace {

constexpr int64_t kThousand = 1000;
constexpr int64_t kMillion = 1'000'000;
constexpr float kWholeMillionsFrom = 100.0f;

// NOTE: the scaled value is a float on purpose: 2000 must read as whole.
std::string scaled(float amount, std::string_view unit)
{
    // Only an exactly whole amount loses its decimal: 2000 gives "2K", but 1960 rounds to "2.0K".
    if (amount == std::trunc(amount))
        return fmt::format("{}{}", static_cast<int64_t>(amount), unit);
    return fmt::format("{:.1f}{}", amount, unit);
}

} // namespace

std::string formatGraphValue(int32_t value)
{
    const std::string_view sign = value < 0 ? "-" : "";
    // Widened before abs(), since the lowest int32_t has no positive counterpart in 32 bits.
    const int64_t magnitude = std::abs(static_cast<int64_t>(value));
    if (magnitude < kThousand)
        return fmt::format("{}{}", sign, magnitude);
    if (magnitude < kMillion)
        return fmt::format("{}{}", sign, scaled(static_cast<float>(magnitude) * 0.001f, "K"));
    const float millions = static_cast<float>(magnitude) * 0.000001f;
    // The cast drops the fraction instead of rounding, so 123,900,000 reads "123KK".
    if (millions >= kWholeMillionsFrom)
        return fmt::format("{}{}KK", sign, static_cast<int64_t>(millions));
    return fmt::format("{}{}", sign, scaled(millions, "KK"));
}
