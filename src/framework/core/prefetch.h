#pragma once

// Asks for the cache line that holds `address` ahead of a write to it, so
// that fetches of memory last written on other cores overlap instead of
// queueing one behind the other.
inline void prefetchForWrite(const void* address)
{
#if defined(__x86_64__) || defined(__i386__)
    // PREFETCHW brings the line owned. The builtin brings it shared unless the
    // build targets that instruction, and the write then asks the other cores
    // again. Processors without it take it as a no-op.
    asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address, 1);
#endif
}
