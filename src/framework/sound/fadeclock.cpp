/*
 * Holds the clock as an atomic function pointer; relaxed order covers that pointer alone, not data
 * a source reads.
 */
#include "fadeclock.h"

#include <framework/core/time.h>

#include <atomic>

namespace fadeclock {

namespace {

std::atomic<Source> g_source{nullptr};

}

int64_t millis()
{
    const Source source = g_source.load(std::memory_order_relaxed);
    return source ? source() : stdext::millis();
}

void setSource(Source source)
{
    g_source.store(source, std::memory_order_relaxed);
}

}
