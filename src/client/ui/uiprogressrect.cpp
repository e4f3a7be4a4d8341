/*
 * Runs a percentage display with an optional timer. start() takes the first step at once; each
 * step derives the percentage from the clock, informs the scripts and schedules one successor,
 * until complete() ends the run. The same event then drives the closing flash of the frame charge,
 * so m_progressEvent serves both phases and stop() ends either. Script callbacks may re-enter the
 * widget, which is why state is settled before they are raised.
 */
#include "uiprogressrect.h"

#include "clocksweep.h"
#include "framecharge.h"

#include <framework/core/clock.h>
#include <framework/events/eventdispatcher.h>
#include <framework/events/scheduledevent.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/zbmlnode.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

namespace {

constexpr int kFrameChargeStepMs = 33;
constexpr int kClockSweepStepMs = 100;
constexpr int kFlashStepMs = 33;
constexpr int kFlashMs = 220;
constexpr float kFull = 100.0f;
constexpr std::string_view kStopTimerOnDestroy = "UIProgressRect.timer";

void repaintProgress()
{
    g_drawPool.repaint(DrawPoolType::ForegroundUI);
}

// Whole seconds from ten on, tenths from one, hundredths below.
std::string remainingTimeText(uint32_t remainingMs)
{
    // 12400 ms gives "12s", 3460 ms "3.5s" and 250 ms "0.25s".
    const float seconds = static_cast<float>(remainingMs) / 1000.0f;
    if (seconds >= 10.0f)
        return fmt::format("{:.0f}s", seconds);
    if (seconds >= 1.0f)
        return fmt::format("{:.1f}s", seconds);
    return fmt::format("{:.2f}s", seconds);
}

} // namespace

UIProgressRect::UIProgressRect()
{
    // A destroyed widget that scripts still hold steps no more.
    addOnDestroyCallback(std::string(kStopTimerOnDestroy), [this] { stop(); });
}

UIProgressRect::~UIProgressRect()
{
    // Covers a widget released without having been destroyed first.
    stop();
}

void UIProgressRect::setPercent(float percent)
{
    // NaN is caught first: clamp would let it through, and as it never equals itself, the check
    // below would repaint on each call.
    const float kept = std::isnan(percent) ? 0.0f : std::clamp(percent, 0.0f, kFull);
    if (kept == m_percent)
        return;
    m_percent = kept;
    repaintProgress();
}

// Safe to call when idle. The elapsed time freezes at the last step's value, and the percentage
// stays as it was.
void UIProgressRect::stop()
{
    if (m_progressEvent) {
        m_progressEvent->cancel();
        m_progressEvent.reset();
    }
    if (m_running) {
        // setDuration() may have shortened the duration during the run, so the bound is applied
        // again.
        m_elapsed = std::min(m_elapsed, m_duration);
        m_running = false;
    }
    m_completeFlashUntil = 0;
}

void UIProgressRect::start()
{
    // Drops a pending step of an earlier run or flash, so that two chains of steps never run side
    // by side.
    stop();
    // Nothing is scheduled and no flash is shown here: both callbacks are raised before start()
    // returns.
    if (m_duration == 0) {
        setPercent(kFull);
        if (m_showTime)
            clearText();
        callLuaField("onProgressUpdate", kFull, 0, 0);
        callLuaField("onProgressFinish");
        return;
    }
    m_running = true;
    m_startTime = g_clock.millis();
    m_elapsed = 0;
    setPercent(0.0f);
    if (m_showTime)
        clearText();
    // The first step is taken directly, so scripts get their first update inside start(), not one
    // interval later.
    step();
}

void UIProgressRect::showTime(bool show)
{
    if (show == m_showTime)
        return;
    m_showTime = show;
    // Switched on during a run, the text appears at once, computed from the last step rather than
    // from the clock.
    if (!show)
        clearText();
    else if (m_running)
        setTimeText(m_duration - std::min(m_elapsed, m_duration));
}

void UIProgressRect::showProgress(bool show)
{
    if (show == m_showProgress)
        return;
    m_showProgress = show;
    repaintProgress();
}

void UIProgressRect::setProgressStyle(uint8_t style)
{
    const uint8_t kept = style == kFrameCharge ? kFrameCharge : kClockSweep;
    if (kept == m_progressStyle)
        return;
    m_progressStyle = kept;
    repaintProgress();
}

void UIProgressRect::setFrameOnly(bool frameOnly)
{
    if (frameOnly == m_frameOnly)
        return;
    m_frameOnly = frameOnly;
    repaintProgress();
}

void UIProgressRect::setHoldCompleteFrame(bool hold)
{
    if (hold == m_holdCompleteFrame)
        return;
    m_holdCompleteFrame = hold;
    repaintProgress();
}

uint32_t UIProgressRect::getTimeElapsed() const
{
    if (!m_running)
        return std::min(m_elapsed, m_duration);
    // Reads the clock, so it is finer than the steps. With a duration of 200 ms, 250 ms after the
    // start still gives 200, and a clock set back gives 0.
    return static_cast<uint32_t>(std::clamp<int64_t>(g_clock.millis() - m_startTime, 0, m_duration));
}

void UIProgressRect::scheduleNextUpdate(int delay)
{
    // NOTE: weakly held: a strong reference would keep a destroyed widget
    // alive, and raising callbacks, for as long as its timer runs.
    const std::weak_ptr<UIProgressRect> widget = static_self_cast<UIProgressRect>();
    // The handle is kept so that stop() can cancel the step.
    m_progressEvent = g_dispatcher.scheduleEvent(
        [widget] {
            if (const std::shared_ptr<UIProgressRect> held = widget.lock(); held && !held->isDestroyed())
                held->step();
        },
        delay);
}

void UIProgressRect::step()
{
    // The event that is firing is forgotten first. stepRunning() relies on this: a handle found
    // after its callback can only come from a restart by the script.
    m_progressEvent.reset();
    if (m_running) {
        stepRunning();
        return;
    }
    if (m_completeFlashUntil <= 0)
        return;
    // Repaints on the last step too, so that the frame without the flash replaces the one with it.
    repaintProgress();
    if (g_clock.millis() < m_completeFlashUntil)
        scheduleNextUpdate(kFlashStepMs);
    else
        m_completeFlashUntil = 0;
}

void UIProgressRect::stepRunning()
{
    // Taken from the start time, not summed up step by step, so late events add no drift. At 500
    // of 2000 ms the percentage is 25 and 1500 ms remain; the clamp keeps that subtraction from
    // wrapping below zero.
    m_elapsed = static_cast<uint32_t>(std::clamp<int64_t>(g_clock.millis() - m_startTime, 0, m_duration));
    setPercent(m_duration != 0 ? static_cast<float>(m_elapsed) * kFull / static_cast<float>(m_duration) : kFull);
    const uint32_t remaining = m_duration - m_elapsed;
    if (m_showTime)
        setTimeText(remaining);
    callLuaField("onProgressUpdate", m_percent, remaining, m_elapsed);
    // The script may have stopped or restarted the timer, or destroyed the widget.
    if (!m_running || m_progressEvent || isDestroyed())
        return;
    if (m_elapsed < m_duration)
        scheduleNextUpdate(m_progressStyle == kFrameCharge ? kFrameChargeStepMs : kClockSweepStepMs);
    else
        complete();
}

void UIProgressRect::complete()
{
    // Must come before the flash is set up, since stop() clears its end time. It also leaves the
    // widget idle, so a script may call start() from onProgressFinish.
    stop();
    if (m_showTime)
        clearText();
    if (m_progressStyle == kFrameCharge) {
        m_completeFlashUntil = g_clock.millis() + kFlashMs;
        setPercent(kFull);
        // The last step has usually set 100 already, and setPercent() then skips its repaint, so
        // the flash asks for its own.
        repaintProgress();
        scheduleNextUpdate(kFlashStepMs);
    }
    // Kept last: the script may restart or destroy the widget, and nothing after this touches its
    // state.
    callLuaField("onProgressFinish");
}

void UIProgressRect::setTimeText(uint32_t remaining)
{
    if (remaining == 0)
        clearText();
    else
        setText(remainingTimeText(remaining));
}

void UIProgressRect::drawSelf(DrawPoolType pool)
{
    if (pool != DrawPoolType::ForegroundUI || !g_drawPool.getCurrentPool())
        return;
    // The background colour is the cover's: never filled the usual way.
    if (m_showProgress) {
        if (m_progressStyle == kFrameCharge)
            drawFrameCharge();
        else
            drawClockSweep(getPaddingRect(), m_percent, getBackgroundColor());
    }
    // Drawn after the cover, so the image is not hidden by it.
    if (getImageTexture())
        drawImage(getRect());
    drawAboveContent();
}

void UIProgressRect::drawFrameCharge()
{
    const int64_t now = g_clock.millis();
    // One clock reading serves both the test and the time left, so flashLeft is above zero
    // whenever a flash is drawn.
    const bool flash = isFlashPending(now);
    // A finished charge draws nothing once its flash is over, unless the full border is to be
    // held.
    if (!m_running && !flash && m_percent >= kFull && !m_holdCompleteFrame)
        return;
    const FrameCharge look{
        .area = getPaddingRect(),
        .percent = m_percent,
        .cover = getBackgroundColor(),
        .frameOnly = m_frameOnly,
        .flashLeft = flash ? static_cast<float>(m_completeFlashUntil - now) : 0.0f,
    };
    look.draw();
}

void UIProgressRect::applyCustomStyle(const ZBMLNodePtr& styleNode)
{
    // Keys take effect in the order they are written. None of them starts the timer.
    for (const ZBMLNodePtr& node : styleNode->childList()) {
        if (node->isNull())
            continue;
        const std::string_view tag = node->tag();
        if (tag == "percent")
            setPercent(node->value<float>());
        else if (tag == "duration")
            m_duration = static_cast<uint32_t>(node->value<int>());
        else if (tag == "show-time")
            showTime(node->value<bool>());
        else if (tag == "show-progress")
            showProgress(node->value<bool>());
        else if (tag == "progress-style") {
            const std::string style = node->value<std::string>();
            setProgressStyle(style == "frame-charge" || style == "1" ? kFrameCharge : kClockSweep);
        } else if (tag == "frame-only")
            setFrameOnly(node->value<bool>());
        else if (tag == "hold-complete-frame")
            setHoldCompleteFrame(node->value<bool>());
    }
}
