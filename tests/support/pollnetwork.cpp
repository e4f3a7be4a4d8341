/*
 * Alternates Connection::poll() with the condition; the deadline is looked at last, so the
 * condition is tested once even with a time-out of zero.
 */
#include "pollnetwork.h"

#include <framework/net/connection.h>

#include <thread>

bool pollNetworkUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        Connection::poll();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}
