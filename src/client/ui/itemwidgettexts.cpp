/*
 * Stateless helpers that turn counts, durations and remaining shares into short texts and colours,
 * using integer division that rounds down.
 */
#include "itemwidgettexts.h"

#include <fmt/format.h>

#include <algorithm>

std::string ItemWidgetTexts::count(int count)
{
    if (count < 1000)
        return std::to_string(count);
    // The padding keeps the zeros after the comma: 1005 becomes "1,005".
    if (count < 10000)
        return fmt::format("{},{:03d}", count / 1000, count % 1000);
    return fmt::format("{}K", count / 1000);
}

std::string ItemWidgetTexts::duration(uint32_t seconds)
{
    if (seconds < 60)
        return fmt::format("{}s", seconds);
    if (seconds < 3600)
        return fmt::format("{}m{:02}", seconds / 60, seconds % 60);
    // Seconds are dropped: 3725 gives "1h02m".
    return fmt::format("{}h{:02}m", seconds / 3600, seconds % 3600 / 60);
}

Color ItemWidgetTexts::remaining(uint64_t left, uint64_t maximum)
{
    // Tested first, so 0 of 0 counts as plenty and the division below never sees a zero.
    if (maximum == 0)
        return kPlentyColor;
    if (left == 0)
        return kRunningOutColor;
    // 64 bits: the counts are 32-bit and a hundred times one may not fit.
    const uint64_t percent = std::min<uint64_t>(left * 100 / maximum, 100);
    // The percentage is already rounded down, so 209 of 1000 is 20 and still running out.
    if (percent <= 20)
        return kRunningOutColor;
    if (percent < 50)
        return kHalfGoneColor;
    return kPlentyColor;
}
