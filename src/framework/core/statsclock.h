#pragma once

// The clock of the timing zones. Zones end by the thousand (one per server
// message), and a read of the steady clock costs more than many of them
// measure; so where the processor's time-stamp counter ticks at one rate
// whatever the core's speed, and the kernel itself keeps time by it (which
// it does only once it has found the counters of all cores in step), zones
// read the counter. Elsewhere they read the steady clock's nanoseconds.
// Either way a zone's duration comes out in whole microseconds of steady
// time, truncated. The choice is made once, at start-up.
//
// NOTE: should the kernel give the counter up later (its watchdog finding
// it out of step), zones go on reading it: their durations may come out
// skewed, never below 0.

#include <atomic>
#include <chrono>
#include <cstdint>

#if defined(__x86_64__)
#include <x86intrin.h>
#endif

namespace StatsClock {

using Ticks = uint64_t;

// NOTE: the products of ticks and rates need 128 bits for zones of hours.
__extension__ typedef unsigned __int128 Wide;

namespace detail {
extern const bool g_readsCounter;
// Microseconds = ticks * multiplier >> 32; 0 until the first duration asks
// for it.
extern std::atomic<uint64_t> g_multiplier;
uint64_t measureMultiplier();
}

inline Ticks now()
{
#if defined(__x86_64__)
    if (detail::g_readsCounter)
        return __rdtsc();
#endif
    return static_cast<Ticks>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The whole microseconds between two reads; 0 when `end` reads before `start`.
inline int64_t microsBetween(Ticks start, Ticks end)
{
    if (end <= start)
        return 0;
    const Ticks elapsed = end - start;
    if (!detail::g_readsCounter)
        return static_cast<int64_t>(elapsed / 1000);
    uint64_t multiplier = detail::g_multiplier.load(std::memory_order_relaxed);
    if (multiplier == 0)
        multiplier = detail::measureMultiplier();
    return static_cast<int64_t>((static_cast<Wide>(elapsed) * multiplier) >> 32);
}

// Whether zones read the time-stamp counter on this machine.
inline bool readsTimeStampCounter()
{
    return detail::g_readsCounter;
}

}
