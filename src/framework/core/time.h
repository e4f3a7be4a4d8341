#pragma once

#include <chrono>
#include <cstdint>

namespace stdext {

// The steady-clock time taken during start-up construction: the time base of
// millis(), micros() and the application clock.
extern const std::chrono::steady_clock::time_point g_startTime;

int64_t millis();
int64_t micros();

}
