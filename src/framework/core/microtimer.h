#pragma once

#include "time.h"

#include <cstdint>

// A stopwatch on the steady clock, read at each call (not the application
// clock, which only moves once per poll). Started when it is built.
class MicroTimer
{
public:
    MicroTimer() { restart(); }

    void restart() { m_start = stdext::micros(); }
    int64_t elapsedMicros() const { return stdext::micros() - m_start; }
    int64_t elapsedMillis() const { return elapsedMicros() / 1000; }

private:
    int64_t m_start = 0;
};
