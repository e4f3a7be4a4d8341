#include "particlearithmetic.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ParticleArithmetic {

int truncated(float value)
{
    if (std::isnan(value))
        return 0;
    constexpr auto lowest = static_cast<double>(std::numeric_limits<int>::min());
    constexpr auto highest = static_cast<double>(std::numeric_limits<int>::max());
    return static_cast<int>(std::clamp(static_cast<double>(value), lowest, highest));
}

int saturated(int64_t value)
{
    return static_cast<int>(std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}
