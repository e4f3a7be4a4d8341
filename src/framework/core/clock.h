#pragma once

#include <atomic>
#include <cstdint>

using ticks_t = int64_t;

// The application clock: the time since the process started, as last stored
// by update(). Readers on any thread see the values of the last update, so a
// whole poll works with one notion of "now".
class Clock
{
public:
    void update();
    // Stores a given time instead of reading the steady clock; update() uses
    // it, and so can code that needs to drive time itself.
    void setCurrentMicros(ticks_t micros);

    ticks_t micros() const { return m_currentMicros.load(std::memory_order_relaxed); }
    ticks_t millis() const { return m_currentMillis.load(std::memory_order_relaxed); }
    float seconds() const { return m_currentSeconds.load(std::memory_order_relaxed); }
    // The steady clock at the moment of the call, on the same time base.
    ticks_t realMillis() const;
    ticks_t realMicros() const;

private:
    std::atomic<ticks_t> m_currentMicros{0};
    std::atomic<ticks_t> m_currentMillis{0};
    std::atomic<float> m_currentSeconds{0};
};

extern Clock g_clock;
