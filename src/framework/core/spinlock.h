#pragma once

#include <atomic>
#include <cstdint>

#if defined(__x86_64__) || defined(__i386__)
// Only the SSE2 header: immintrin.h declares every intrinsic there is, and
// this header reaches most units.
#include <emmintrin.h>
#endif

// A one-byte lock for sections of a few instructions; waiters re-read the byte
// with a pause hint instead of sleeping.
class SpinLock
{
public:
    void lock()
    {
        while (m_locked.exchange(1, std::memory_order_acquire) == 1) {
            while (m_locked.load(std::memory_order_relaxed) == 1)
                pause();
        }
    }

    void unlock() { m_locked.store(0, std::memory_order_release); }

private:
    static void pause()
    {
#if defined(__x86_64__) || defined(__i386__)
        _mm_pause();
#endif
    }

    std::atomic<uint8_t> m_locked{0};
};
