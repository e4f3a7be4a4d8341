#include "zbmlnodearena.h"

#include <algorithm>
#include <utility>

namespace {

// Blocks grow from the first to the largest, so that a short text costs a
// small block.
constexpr size_t kFirstBlockSize = 2 * 1024;
constexpr size_t kLargestBlockSize = 1024 * 1024;

// The bytes that bring `at` up to `alignment`, a power of two.
size_t paddingFor(const std::byte* at, size_t alignment)
{
    return (alignment - (reinterpret_cast<uintptr_t>(at) & (alignment - 1))) & (alignment - 1);
}

}

void* ZBMLNodeArena::allocate(size_t bytes, size_t alignment)
{
    size_t padding = paddingFor(m_next, alignment);
    if (!m_next || padding + bytes > m_left) {
        const size_t grown = std::min(kLargestBlockSize, kFirstBlockSize << std::min<size_t>(m_blocks.size(), 9));
        const size_t blockSize = std::max(grown, bytes + alignment);
        m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
        m_next = m_blocks.back().get();
        m_left = blockSize;
        padding = paddingFor(m_next, alignment);
    }
    std::byte* result = m_next + padding;
    m_next = result + bytes;
    m_left -= padding + bytes;
    if (m_unusedReferences == 0) {
        m_references.fetch_add(kReferenceBatch, std::memory_order_relaxed);
        m_unusedReferences = kReferenceBatch;
    }
    --m_unusedReferences;
    return result;
}

void ZBMLNodeArena::release()
{
    drop(1);
}

void ZBMLNodeArena::finish()
{
    drop(1 + std::exchange(m_unusedReferences, 0));
}

void ZBMLNodeArena::drop(size_t references)
{
    if (m_references.fetch_sub(references, std::memory_order_acq_rel) == references)
        delete this;
}
