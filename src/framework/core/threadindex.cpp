/*
 * Numbers threads through an atomic counter, each thread keeping its number in a thread_local.
 */
#include "threadindex.h"

#include <atomic>

namespace {
std::atomic<int16_t> threadIndexCounter{-1};
}

namespace stdext {

int16_t getThreadIndex()
{
    // fetch_add returns the old value, so the first caller gets -1 + 1 = 0.
    thread_local const int16_t index = static_cast<int16_t>(threadIndexCounter.fetch_add(1, std::memory_order_relaxed) + 1);
    return index;
}

}
