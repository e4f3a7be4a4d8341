#include "zbmlnodearena.h"

#include <algorithm>

namespace {

// Blocks grow from the first to the largest, so that a short text costs a
// small block.
constexpr size_t kFirstBlockSize = 2 * 1024;
constexpr size_t kLargestBlockSize = 64 * 1024;

}

void* ZBMLNodeArena::allocate(size_t bytes, size_t alignment)
{
    size_t padding = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
    if (!m_next || padding + bytes > m_left) {
        const size_t grown = std::min(kLargestBlockSize, kFirstBlockSize << std::min<size_t>(m_blocks.size(), 5));
        const size_t blockSize = std::max(grown, bytes + alignment);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
        m_next = m_blocks.back().get();
        m_left = blockSize;
        padding = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
    }
    std::byte* result = m_next + padding;
    m_next = result + bytes;
    m_left -= padding + bytes;
    m_references.fetch_add(1, std::memory_order_relaxed);
    return result;
}

void ZBMLNodeArena::release()
{
    if (m_references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}
