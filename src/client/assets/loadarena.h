#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// A bump arena for the many small objects of one asset load: they are carved
// from a few large blocks instead of one heap allocation each, and the blocks
// go back together when the last object made from them is gone. The arena is
// shared by counting: every LoadArenaAllocator copy holds it, so a shared
// pointer made with allocate_shared keeps it alive through its control block
// for as long as a strong or weak reference to its object lives.
//
// Allocation is for the loading thread alone; releasing a share may happen on
// any thread.
class LoadArena
{
public:
    // Starts with one share, owned by the caller's first allocator.
    static LoadArena* create() { return new LoadArena(); }

    void* allocate(size_t bytes, size_t alignment);
    void retain() { m_shares.fetch_add(1, std::memory_order_relaxed); }
    void release()
    {
        if (m_shares.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

private:
    LoadArena() = default;

    static constexpr size_t kBlockSize = size_t{64} * 1024;

    std::atomic<size_t> m_shares{1};
    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
};

template<typename T>
class LoadArenaAllocator
{
public:
    using value_type = T;

    // Takes over the arena's first share.
    explicit LoadArenaAllocator(LoadArena* arena) : m_arena(arena) {}
    LoadArenaAllocator(const LoadArenaAllocator& other) noexcept : m_arena(other.m_arena) { m_arena->retain(); }
    template<typename U>
    LoadArenaAllocator(const LoadArenaAllocator<U>& other) noexcept : m_arena(other.arena())
    {
        m_arena->retain();
    }
    LoadArenaAllocator& operator=(const LoadArenaAllocator& other) noexcept
    {
        other.m_arena->retain();
        m_arena->release();
        m_arena = other.m_arena;
        return *this;
    }
    ~LoadArenaAllocator() { m_arena->release(); }

    T* allocate(size_t count) { return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T))); }
    // The memory goes back with the arena's blocks.
    void deallocate(T*, size_t) noexcept {}

    LoadArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const LoadArenaAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    LoadArena* m_arena;
};
