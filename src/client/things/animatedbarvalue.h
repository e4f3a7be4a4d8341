#pragma once

#include <cstdint>

// The eased percentage behind a health or mana bar: a new percent, when
// animated, is reached over a time that grows with the size of the change
// (scaled by the game configuration's bar animation speed), easing out.
// Reading the shown percent advances the animation.
//
// Threads: set on the logic thread and read while the pools are recorded,
// which the logic thread waits for, so setters and readers never overlap.
class AnimatedBarValue
{
public:
    // Changes smaller than this jump, animated or not.
    static constexpr float kMinAnimatedChange = 0.05f;

    // A percent outside [0, 100] is clamped; one that is not a number is 0.
    void setPercent(float percent, bool animate);
    // The percent shown now. Inline for the settled bar, which every
    // creature's block reads once a frame.
    float getPercent() { return m_animating ? advance() : m_current; }

    bool isAnimating() const { return m_animating; }
    float getTarget() const { return m_target; }
    int32_t getDuration() const { return m_duration; }

private:
    float advance();

    float m_current = 100;
    float m_start = 100;
    float m_target = 100;
    int64_t m_startTime = 0;
    int32_t m_duration = 0;
    bool m_animating = false;
};
