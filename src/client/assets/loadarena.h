#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// A bump arena for the many small objects of one asset load: they are carved
// from a few large blocks instead of one heap allocation each, and the blocks
// go back together with the arena. Its owner (the load's ThingTypeBlock)
// outlives every object made from it; what those objects own themselves they
// release in their destructors, before the arena goes.
//
// Allocation is for the loading thread alone.
class LoadArena
{
public:
    LoadArena() = default;
    LoadArena(const LoadArena&) = delete;
    LoadArena& operator=(const LoadArena&) = delete;

    void* allocate(size_t bytes, size_t alignment)
    {
        const size_t padding = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
        if (padding + bytes > static_cast<size_t>(m_end - m_next) || alignment > alignof(std::max_align_t))
            return allocateInNewBlock(bytes, alignment);
        std::byte* const memory = m_next + padding;
        m_next = memory + bytes;
        return memory;
    }

private:
    void* allocateInNewBlock(size_t bytes, size_t alignment);
    static constexpr size_t kBlockSize = size_t{64} * 1024;

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    // The free part of the current block; a load's many allocations move
    // its start alone.
    std::byte* m_next = nullptr;
    std::byte* m_end = nullptr;
};
