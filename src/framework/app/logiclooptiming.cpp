/*
 * Waits until a given moment of the steady clock, letting connection handlers run meanwhile, and
 * sleeps plainly once none are left to run.
 */
#include "logiclooptiming.h"

#include <framework/core/time.h>
#include <framework/net/connection.h>

#include <chrono>
#include <thread>

void LogicLoopTiming::sleepUntil(int64_t micros)
{
    // The argument is a point in time counted from g_startTime, not a duration.
    const auto until = stdext::g_startTime + std::chrono::microseconds(micros);
    while (std::chrono::steady_clock::now() < until) {
        if (!Connection::runOneUntil(until)) {
            // Nothing pending could end the wait early.
            std::this_thread::sleep_until(until);
            return;
        }
    }
}

LogicLoopTiming& LogicLoopTiming::instance()
{
    // Built on the first call and shared by all callers.
    static LogicLoopTiming timing;
    return timing;
}
