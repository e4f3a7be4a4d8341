/*
 * Shows short texts that rise from a map square, slide to their place in a stack and fade, adding
 * up numbers that come close together. onAppear starts the timer and schedules the removal; merge
 * and drawText both measure age from that timer, so a text must appear before either means
 * anything. The offset is smoothed by drawing itself, one step for each drawText call.
 */
#include "animatedtext.h"

#include "shortofframes.h"
#include "thingsworld.h"

#include <client/version/gameversion.h>
#include <framework/app/graphicalapplication.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/resources/gameconfig.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr float kMergeWindow = 0.4f;
constexpr float kOffsetStep = 0.15f;
constexpr float kOffsetSnap = 0.1f;
constexpr float kRise = 48.0f;

// The whole text as a decimal integer; none for anything else.
std::optional<int64_t> integerOf(std::string_view text)
{
    int64_t value = 0;
    const char* end = text.data() + text.size();
    // from_chars takes a leading minus but no plus or spaces, so "-25" is a number while "+25" and
    // "25 hp" are not; a value too large for int64_t sets error.
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc() || stop != end)
        return std::nullopt;
    return value;
}

// The animated-text scale, 1 when set to 0 or below (or to no number).
float textScale()
{
    const float scale = g_app.getDisplaySettings().getAnimatedTextScale();
    return scale > 0 && std::isfinite(scale) ? scale : 1.0f;
}

float moveTowards(float value, float target)
{
    // Covers 15% of what is left: from 0 towards 22 it gives 3.3, then about 6.1. The snap ends
    // the approach, which would otherwise only creep closer.
    value += (target - value) * kOffsetStep;
    return std::abs(target - value) < kOffsetSnap ? target : value;
}

}

AnimatedText::AnimatedText()
{
    m_cachedText.setFont(g_gameConfig.getAnimatedTextFont());
    m_cachedText.setAlign(Fw::AlignLeft);
}

AnimatedText::AnimatedText(std::string_view text, int color) : AnimatedText()
{
    m_color = Color::from8bit(color);
    m_cachedText.setText(text);
}

int64_t AnimatedText::lifetime()
{
    // Halving shortens only the time until removal. drawText keeps the full duration for the rise
    // and the fade, so such a text goes about halfway up, before its fade begins.
    int64_t duration = g_gameConfig.getAnimatedTextDuration();
    if (isShortOfFrames())
        duration /= 2;
    return duration;
}

bool AnimatedText::merge(const AnimatedTextPtr& other)
{
    if (!other || other->m_color != m_color || other->m_cachedText.getFont() != m_cachedText.getFont())
        return false;
    // The window is taken from the full duration, not from lifetime(): with 1000 ms, a text older
    // than 400 ms takes no more numbers. A merge does not restart the timer.
    if (static_cast<float>(m_timer.ticksElapsed()) > g_gameConfig.getAnimatedTextDuration() * kMergeWindow)
        return false;
    const std::optional<int64_t> mine = integerOf(m_cachedText.getText());
    const std::optional<int64_t> theirs = integerOf(other->m_cachedText.getText());
    if (!mine || !theirs)
        return false;
    int64_t sum = 0;
    // A sum overflows only when both numbers have the same sign, so the sign of one tells which
    // limit to use.
    if (__builtin_add_overflow(*mine, *theirs, &sum))
        sum = *theirs > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    m_cachedText.setText(std::to_string(sum));
    return true;
}

void AnimatedText::onAppear(const Position& position)
{
    m_position = position;
    m_timer.restart();
    m_removal = g_foregroundMapDispatcher.scheduleEvent(
        [self = static_self_cast<AnimatedText>()] { thingsWorld().removeAnimatedText(self); }, static_cast<int>(lifetime()));
}

void AnimatedText::onDisappear()
{
    // The lock fails once the event is gone, and then there is nothing to cancel.
    if (const ScheduledEventPtr removal = m_removal.lock())
        removal->cancel();
}

void AnimatedText::setTargetOffset(const PointF& offset)
{
    m_targetOffset = offset;
    if (m_offset.x == 0 && m_offset.y == 0)
        m_offset = offset;
}

bool AnimatedText::drawText(const Point& dest, const Rect& visibleRect)
{
    const float scale = textScale();
    const float duration = std::max<float>(1.0f, g_gameConfig.getAnimatedTextDuration());
    const float t = static_cast<float>(m_timer.ticksElapsed());
    const Size size = m_cachedText.getTextSize();

    float x = static_cast<float>(dest.x) + 35.0f / scale - static_cast<float>(size.width) * 0.5f;
    // The drift to the left speeds up with age: 4 pixels at half the duration and 12 at its end,
    // times the scale.
    if (g_gameVersion.getFeature(Zmb::GameAnimatedTextDrift))
        x = std::trunc(x) - scale * (8 * t * t / (duration * duration) + 4 * t / duration);
    // Moved before the visibility test, so a skipped text still slides to its place in the stack.
    m_offset.x = moveTowards(m_offset.x, m_targetOffset.x);
    m_offset.y = moveTowards(m_offset.y, m_targetOffset.y);
    int left = static_cast<int>(m_offset.x + std::trunc(x));
    int top = static_cast<int>(m_offset.y + std::trunc(static_cast<float>(dest.y) + 8.0f / scale - kRise * scale * t / duration));

    const Rect rect(left, top, size.width, size.height);
    if (!visibleRect.contains(rect))
        return false;
    if (scale != 1.0f) {
        left = static_cast<int>(static_cast<float>(left) / scale);
        top = static_cast<int>(static_cast<float>(top) / scale);
    }

    Color color = m_color;
    const float fadeStart = duration * 5 / 6;
    // With a duration of 1200 the fade starts at 1000, and at 1100 the alpha is 0.5.
    if (t > fadeStart)
        color.setAlphaF(1.0f - (t - fadeStart) / (duration - fadeStart));
    m_cachedText.draw(Rect(left, top, size.width, size.height), color);
    return true;
}
