#pragma once

#include <atomic>
#include <cstdint>
#include <sched.h>

#if defined(__x86_64__) || defined(__i386__)
// Only the SSE2 header: immintrin.h declares every intrinsic there is, and
// this header reaches most units.
#include <emmintrin.h>
#endif

// A one-byte lock for sections of a few instructions; waiters re-read the byte
// with a pause hint instead of sleeping. A waiter that has spun for longer
// than such a section yields its processor between reads: the holder was
// most likely preempted, and on a busy machine spinning on would only keep it
// from running again for the rest of the time slice.
class SpinLock
{
public:
    void lock()
    {
        if (m_locked.exchange(1, std::memory_order_acquire) == 1)
            wait();
    }

    // Without waiting: false when another thread holds the lock.
    bool try_lock() { return m_locked.load(std::memory_order_relaxed) == 0 && m_locked.exchange(1, std::memory_order_acquire) == 0; }

    void unlock() { m_locked.store(0, std::memory_order_release); }

    // Some microseconds of pause hints: far longer than the sections the lock guards.
    static constexpr int kSpinsBeforeYield = 256;

private:
    // Out of line: lock() is inlined on hot paths such as every post, which a
    // wait loop beside its exchange made measurably slower.
    [[gnu::noinline, gnu::cold]] void wait()
    {
        int spins = 0;
        do {
            while (m_locked.load(std::memory_order_relaxed) == 1) {
                if (spins < kSpinsBeforeYield) {
                    ++spins;
                    pause();
                } else {
                    sched_yield();
                }
            }
        } while (m_locked.exchange(1, std::memory_order_acquire) == 1);
    }

    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::atomic<uint8_t> m_locked{0};
};
