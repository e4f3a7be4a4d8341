#pragma once

// The timings and bounds of the proxy layer in one record, so that tests
// run them at a fraction.

#include <chrono>
#include <cstddef>

struct ProxyTimings
{
    // How often each relay connection is checked.
    std::chrono::milliseconds checkInterval{2500};
    // A connection attempt, and a connected relay's first pong, may take this long.
    std::chrono::milliseconds connectLimit{12500};
    // A ready relay's later pongs.
    std::chrono::milliseconds pongLimit{7500};
    // Added to the time waited before it is compared with a limit.
    std::chrono::milliseconds limitSlack{50};
    // Of a relay's frames waiting to be written; beyond, the connection drops.
    size_t maxSendQueueBytes = 4 * 1024 * 1024;
    // How often each proxied session chooses its relays.
    std::chrono::milliseconds sessionCheckInterval{500};
    // A session without data for longer ends.
    std::chrono::milliseconds sessionIdleLimit{30000};
    // How long the stop waits for pending work before it stops the loop.
    std::chrono::milliseconds terminateGrace{500};
};
