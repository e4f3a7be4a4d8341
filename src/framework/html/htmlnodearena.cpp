/*
 * Hands out aligned memory from blocks by moving one pointer forward, and counts a hold for each
 * allocation. No piece is given back alone: the drop that releases the last hold deletes the
 * arena, and its blocks with it.
 */
#include "htmlnodearena.h"

#include <algorithm>
#include <cstdint>

namespace html {

void* HtmlNodeArena::allocate(size_t bytes, size_t alignment)
{
    const auto aligned = [&](std::byte* at) {
        const auto address = reinterpret_cast<uintptr_t>(at);
        return at + ((alignment - address % alignment) % alignment);
    };
    std::byte* start = m_next ? aligned(m_next) : nullptr;
    if (!start || static_cast<size_t>(m_end - start) < bytes) {
        // The alignment is added so the request still fits after the block's start is moved up.
        const size_t size = std::max(kBlockBytes, bytes + alignment);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        m_next = m_blocks.back().get();
        m_end = m_next + size;
        start = aligned(m_next);
    }
    m_next = start + bytes;
    m_holds.fetch_add(1, std::memory_order_relaxed);
    return start;
}

void HtmlNodeArena::drop() noexcept
{
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

}
