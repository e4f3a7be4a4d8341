/*
 * Hands out memory for one parsed text from growing blocks, freed together when the reference
 * count reaches zero. Allocations draw references from a prepaid batch, and finish() returns the
 * unused ones with the maker's own. List blocks carry a header that sends each back to its arena
 * or the heap.
 */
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

}

void* ZBMLNodeArena::takeFromNewBlock(size_t bytes, size_t alignment)
{
    // Sizes double from 2 KiB to 1 MiB at the tenth block; capping the shift at 9 keeps it from
    // overflowing.
    const size_t grown = std::min(kLargestBlockSize, kFirstBlockSize << std::min<size_t>(m_blocks.size(), 9));
    // Padding is always less than the alignment, so the repeated take() fits.
    const size_t blockSize = std::max(grown, bytes + alignment);
    m_blocks.push_back(std::make_unique_for_overwrite<std::byte[]>(blockSize));
    m_next = m_blocks.back().get();
    m_left = blockSize;
    return take(bytes, alignment);
}

void ZBMLNodeArena::takeReferences()
{
    m_references.fetch_add(kReferenceBatch, std::memory_order_relaxed);
    m_unusedReferences = kReferenceBatch;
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
    // After three allocations the count is 1025 with 1021 unused; dropping 1022 leaves three.
    drop(1 + std::exchange(m_unusedReferences, 0));
}

void ZBMLNodeArena::drop(size_t references)
{
    // fetch_sub returns the count before subtraction, so equality means none remain.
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
    // A list that grows after finish() moves to the heap.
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
