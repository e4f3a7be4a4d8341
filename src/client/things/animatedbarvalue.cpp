/*
 * Moves a bar's shown percent to a new one along a cubic ease-out: setPercent fixes the start,
 * target, start time and duration, and a later read works out the value from the clock.
 */
#include "animatedbarvalue.h"

#include <framework/core/clock.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cmath>

namespace {

float clampPercent(float percent)
{
    // std::clamp would let NaN through, as NaN is neither below nor above a bound.
    if (std::isnan(percent))
        return 0;
    return std::clamp(percent, 0.0f, 100.0f);
}

// Milliseconds of an animation over `change` percent: longer for larger
// changes, within bounds, and shorter at higher configured speeds.
int32_t easingDuration(float change)
{
    constexpr float kPerPercent = 18;
    constexpr float kBase = 420;
    constexpr float kShortest = 550;
    constexpr float kLongest = 1800;
    constexpr int32_t kMinimum = 80;
    // A change of 10 gives 10 * 18 + 420 = 600 ms at speed 100 and 300 ms at speed 200; a change
    // of 5 gives 510, raised to 550.
    const float span = std::clamp(change * kPerPercent + kBase, kShortest, kLongest);
    const float speed = static_cast<float>(std::max(1, g_gameConfig.getUiBarAnimationSpeed()));
    return std::max(kMinimum, static_cast<int32_t>(100.0f / speed * span + 0.5f));
}

}

void AnimatedBarValue::setPercent(float percent, bool animate)
{
    const float target = clampPercent(percent);
    if (animate && std::fabs(target - m_current) >= kMinAnimatedChange) {
        // Starts from the percent last shown, so a new target during an animation causes no jump.
        m_start = m_current;
        m_target = target;
        m_startTime = g_clock.millis();
        m_duration = easingDuration(std::fabs(m_target - m_start));
        m_animating = true;
        return;
    }
    m_current = m_start = m_target = target;
    m_animating = false;
}

float AnimatedBarValue::advance()
{
    const float elapsed = static_cast<float>(g_clock.millis() - m_startTime);
    const float t = std::min(elapsed / static_cast<float>(std::max(m_duration, 1)), 1.0f);
    const float rest = 1.0f - t;
    // Halfway from 100 to 20, rest is 0.5, the eased part 0.875, and the bar shows 30.
    m_current = m_start + (m_target - m_start) * (1.0f - rest * rest * rest);
    if (t >= 1.0f) {
        m_animating = false;
        m_current = m_start = m_target = clampPercent(m_target);
    }
    return m_current;
}
