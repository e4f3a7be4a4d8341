#include "loadarena.h"

#include <algorithm>
#include <cstdint>
#include <new>

void* LoadArena::allocate(size_t bytes, size_t alignment)
{
    if (alignment > alignof(std::max_align_t))
        throw std::bad_alloc();
    const size_t padding = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
    if (m_next == nullptr || padding + bytes > m_left) {
        // A request larger than a block gets a block of its own.
        const size_t size = std::max(bytes, kBlockSize);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
        m_next = m_blocks.back().get();
        m_left = size;
        return allocate(bytes, alignment);
    }
    std::byte* const memory = m_next + padding;
    m_next = memory + bytes;
    m_left -= padding + bytes;
    return memory;
}
