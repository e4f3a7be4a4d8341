#include "zbmlnodearena.h"

#include "zbmlnodelist.h"

#include <algorithm>
#include <cstring>
#include <new>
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

void* ZBMLNodeArena::take(size_t bytes, size_t alignment)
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
    return result;
}

void* ZBMLNodeArena::allocate(size_t bytes, size_t alignment)
{
    void* result = take(bytes, alignment);
    if (m_unusedReferences == 0) {
        m_references.fetch_add(kReferenceBatch, std::memory_order_relaxed);
        m_unusedReferences = kReferenceBatch;
    }
    --m_unusedReferences;
    return result;
}

std::string_view ZBMLNodeArena::copyText(std::string_view text)
{
    if (text.empty())
        return {};
    char* copy = allocateText(text.size());
    std::memcpy(copy, text.data(), text.size());
    return {copy, text.size()};
}

void ZBMLNodeArena::release()
{
    drop(1);
}

void ZBMLNodeArena::finish()
{
    m_open = false;
    drop(1 + std::exchange(m_unusedReferences, 0));
}

void ZBMLNodeArena::drop(size_t references)
{
    if (m_references.fetch_sub(references, std::memory_order_acq_rel) == references)
        delete this;
}

namespace {

// Before each list block: the arena it came from, or null for the heap.
struct ListBlockHeader
{
    ZBMLNodeArena* arena;
};
static_assert(sizeof(ListBlockHeader) % alignof(ZBMLNodePtr) == 0);

}

void* ZBMLListMemory::allocate(ZBMLNodeArena* arena, size_t bytes)
{
    if (arena && !arena->isOpen())
        arena = nullptr;
    const size_t total = sizeof(ListBlockHeader) + bytes;
    void* memory = arena ? arena->allocate(total, alignof(ListBlockHeader)) : ::operator new(total);
    auto* header = static_cast<ListBlockHeader*>(memory);
    header->arena = arena;
    return header + 1;
}

void ZBMLListMemory::deallocate(void* block) noexcept
{
    auto* header = static_cast<ListBlockHeader*>(block) - 1;
    if (header->arena)
        header->arena->release();
    else
        ::operator delete(header);
}
