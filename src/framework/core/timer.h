#pragma once

#include "clock.h"

#include <cstdint>

// A millisecond stopwatch on the application clock, so that everything timed
// within one poll sees the same "now". Started when it is built.
// NOTE: the clock moves only when the application updates it; a timer built
// before the first update (any global one) starts at 0.
class Timer
{
public:
    Timer() { restart(); }

    void restart()
    {
        m_start = g_clock.millis();
        m_stopped = false;
    }
    void stop() { m_stopped = true; }
    // As if started that much earlier.
    void moveStartBack(ticks_t millis) { m_start -= millis; }

    ticks_t startTicks() const { return m_start; }
    ticks_t ticksElapsed() const { return g_clock.millis() - m_start; }
    bool isStopped() const { return m_stopped; }

private:
    ticks_t m_start = 0;
    bool m_stopped = false;
};
