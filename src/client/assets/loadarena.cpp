#include "loadarena.h"

#include <algorithm>
#include <new>

void* LoadArena::allocateInNewBlock(size_t bytes, size_t alignment)
{
    if (alignment > alignof(std::max_align_t))
        throw std::bad_alloc();
    // A request larger than a block gets a block of its own; block starts
    // are aligned for any type.
    const size_t size = std::max(bytes, kBlockSize);
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
    m_next = m_blocks.back().get() + bytes;
    m_end = m_blocks.back().get() + size;
    return m_blocks.back().get();
}
