#include "statsclock.h"

#include <algorithm>
#include <fstream>
#include <string>
#include <thread>
#include <type_traits>

#if defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

using SteadyClock = std::chrono::steady_clock;

// Without the counter, zones read the steady clock's ticks as nanoseconds.
static_assert(std::is_same_v<SteadyClock::period, std::nano>);

// The counter runs at one rate in every power state (CPUID's invariant TSC)
// and the kernel's clock source is the counter.
bool counterKeepsTime()
{
#if defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid(0x80000007, &eax, &ebx, &ecx, &edx) == 0 || (edx & (1U << 8)) == 0)
        return false;
    std::ifstream source("/sys/devices/system/clocksource/clocksource0/current_clocksource");
    std::string name;
    return source >> name && name == "tsc";
#else
    return false;
#endif
}

// Both clocks read at once: the counter between two steady reads, taken
// from the closest of a few tries, so that an interruption between the
// reads does not skew the rate.
struct ClockPair
{
    StatsClock::Ticks ticks = 0;
    SteadyClock::time_point steady;
};

ClockPair readBoth()
{
    ClockPair best;
    auto bestGap = SteadyClock::duration::max();
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto before = SteadyClock::now();
        const StatsClock::Ticks ticks = StatsClock::now();
        const auto after = SteadyClock::now();
        if (after - before < bestGap) {
            bestGap = after - before;
            best = {ticks, before + (after - before) / 2};
        }
    }
    return best;
}

// A rate measured over this long is exact to about 0.01 %.
constexpr auto kMeasuredSpan = std::chrono::milliseconds(1);

}

namespace StatsClock::detail {

const bool g_readsCounter = counterKeepsTime();
std::atomic<uint64_t> g_multiplier{0};

}

namespace {

// NOTE: defined after the choice of clock, which it reads.
const ClockPair g_startPair = readBoth();

}

namespace StatsClock::detail {

// The counter's rate over the time since start-up, a millisecond at least
// (which a program has usually run long before its first zone ends). Two
// threads that ask at once measure alike.
uint64_t measureMultiplier()
{
    while (SteadyClock::now() - g_startPair.steady < kMeasuredSpan)
        std::this_thread::yield();
    const ClockPair pair = readBoth();
    const auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(pair.steady - g_startPair.steady).count();
    const Ticks ticks = std::max<Ticks>(pair.ticks - g_startPair.ticks, 1);
    const auto multiplier =
        static_cast<uint64_t>((static_cast<StatsClock::Wide>(nanos) << 32) / (static_cast<StatsClock::Wide>(ticks) * 1000));
    g_multiplier.store(multiplier, std::memory_order_relaxed);
    return multiplier;
}

}
