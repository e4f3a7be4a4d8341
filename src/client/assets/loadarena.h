#pragma once

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

// A bump arena for the many small objects of one asset load: they are carved
// from a few large blocks instead of one heap allocation each, and the blocks
// go back together when the last object made from them is gone.
//
// The arena is shared by counting, one share per block handed out through
// LoadArenaAllocator (a control block of allocate_shared, which lives as long
// as a strong or weak reference to its object) plus the share of whoever
// created it. Copies of the allocator are not counted: they live inside the
// control blocks or within the loader's own share. Memory taken with
// allocate() directly is not counted either; it must belong to an object
// whose control block came from the arena.
//
// The loading thread takes shares from the count in batches, so that a load
// of tens of thousands of objects costs a few atomic operations, not one
// each; the creator's share gives back what is left of the batch.
//
// Allocation is for the loading thread alone, while the creator's share
// lasts; releasing a share may happen on any thread.
class LoadArena
{
public:
    // Starts with the creator's share, which releaseCreatorShare() ends.
    static LoadArena* create() { return new LoadArena(); }

    void* allocate(size_t bytes, size_t alignment)
    {
        const size_t padding = (alignment - reinterpret_cast<uintptr_t>(m_next) % alignment) % alignment;
        if (padding + bytes > m_left || alignment > alignof(std::max_align_t))
            return allocateInNewBlock(bytes, alignment);
        std::byte* const memory = m_next + padding;
        m_next = memory + bytes;
        m_left -= padding + bytes;
        warmAhead();
        return memory;
    }
    // Takes one share, for the loading thread.
    void retain()
    {
        if (m_batchLeft == 0) {
            m_shares.fetch_add(kShareBatch, std::memory_order_relaxed);
            m_batchLeft = kShareBatch;
        }
        --m_batchLeft;
    }
    void release() { releaseShares(1); }
    // Lets go of the creator's share and of the batch's unused ones.
    void releaseCreatorShare() { releaseShares(1 + std::exchange(m_batchLeft, 0)); }

private:
    LoadArena() = default;
    void* allocateInNewBlock(size_t bytes, size_t alignment);
    // Fetches the memory handed out next for writing while the loader still
    // works on what it has: a load writes megabytes that no cache holds, and
    // every atomic count waits for the writes before it.
    void warmAhead()
    {
        std::byte* const until = m_next + std::min(m_left, kWarmAhead);
        for (; m_warmed < until; m_warmed += kCacheLine)
            __builtin_prefetch(m_warmed, 1);
    }
    void releaseShares(size_t shares)
    {
        if (m_shares.fetch_sub(shares, std::memory_order_acq_rel) == shares)
            delete this;
    }

    static constexpr size_t kBlockSize = size_t{64} * 1024;
    static constexpr size_t kWarmAhead = 1024;
    static constexpr size_t kCacheLine = 64;
    static constexpr size_t kShareBatch = 4096;

    std::atomic<size_t> m_shares{1};
    // Shares taken from the count but not handed out yet.
    size_t m_batchLeft = 0;
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
    // The memory up to here in the current block is being fetched.
    std::byte* m_warmed = nullptr;
};

// Holds the creator's share of a new arena until it goes.
class LoadArenaShare
{
public:
    LoadArenaShare() : m_arena(LoadArena::create()) {}
    LoadArenaShare(const LoadArenaShare&) = delete;
    LoadArenaShare& operator=(const LoadArenaShare&) = delete;
    ~LoadArenaShare() { m_arena->releaseCreatorShare(); }

    LoadArena* arena() const { return m_arena; }

private:
    LoadArena* m_arena;
};

template<typename T>
class LoadArenaAllocator
{
public:
    using value_type = T;

    explicit LoadArenaAllocator(LoadArena* arena) noexcept : m_arena(arena) {}
    template<typename U>
    LoadArenaAllocator(const LoadArenaAllocator<U>& other) noexcept : m_arena(other.arena())
    {
    }

    // Each block handed out holds a share until it is given back.
    T* allocate(size_t count)
    {
        T* const memory = static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T)));
        m_arena->retain();
        return memory;
    }
    // The memory goes back with the arena's blocks; this may be the last
    // share, so the arena is not touched after it.
    void deallocate(T*, size_t) noexcept { m_arena->release(); }

    LoadArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const LoadArenaAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    LoadArena* m_arena;
};
