#include "framecounter.h"

#include <framework/core/time.h>

#include <algorithm>
#include <chrono>
#include <thread>

int64_t FrameTiming::micros() const
{
    return stdext::micros();
}

void FrameTiming::sleepUntil(int64_t micros)
{
    std::this_thread::sleep_until(stdext::g_startTime + std::chrono::microseconds(micros));
}

FrameTiming& FrameTiming::real()
{
    static FrameTiming timing;
    return timing;
}

FrameCounter::FrameCounter(FrameTiming& timing)
    : m_timing(timing), m_lastSecond(static_cast<uint32_t>(timing.micros() / 1000)), m_lastFrame(timing.micros())
{}

void FrameCounter::restart()
{
    // The second restarts too: the first fps counts the frames of one second
    // of the loop, not the time the program took to start.
    m_lastFrame = m_timing.micros();
    m_lastSecond = static_cast<uint32_t>(m_lastFrame / 1000);
    m_frames = 0;
}

bool FrameCounter::update()
{
    const uint16_t target = getTargetFps();
    const uint16_t limit = target != 0 ? target : getMaxFps();
    if (limit != 0) {
        const int64_t now = m_timing.micros();
        // On 32-bit values, as the pacing has always been computed (wrapping,
        // never overflowing): a frame half an hour late only shifts one decision.
        const uint32_t due = static_cast<uint32_t>(1'000'000 / limit) + static_cast<uint32_t>(m_lastFrame) - static_cast<uint32_t>(now) -
            static_cast<uint32_t>(kSlackMicros);
        const auto wait = static_cast<int32_t>(due);
        if (wait > 0)
            m_timing.sleepUntil(now + std::min(wait, kLongestSleepMicros));
    }

    const int64_t now = m_timing.micros();
    m_lastFrame = now;
    ++m_frames;
    if (m_frames == getFps())
        return false;
    const auto nowMillis = static_cast<uint32_t>(now / 1000);
    if (nowMillis - m_lastSecond <= 1000)
        return false;
    m_fps.store(m_frames, std::memory_order_relaxed);
    m_frames = 0;
    m_lastSecond = nowMillis;
    return true;
}
