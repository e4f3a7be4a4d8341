#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <vector>

// The memory of the nodes of one parsed text, handed out in order from large
// blocks and given back only as a whole, when the last node made from it is
// gone: a long document would otherwise cost a heap allocation and a release
// for each of its lines.
// NOTE: a node kept after the rest of its document is gone keeps the whole
// arena alive; documents are small beside what that saves.
//
// Each allocation holds a reference to the arena until it is deallocated; the
// one who makes the arena holds the first and drops it with release().
class ZBMLNodeArena
{
public:
    static ZBMLNodeArena* make() { return new ZBMLNodeArena; }

    void* allocate(size_t bytes, size_t alignment);
    void release();

private:
    ZBMLNodeArena() = default;

    std::vector<std::unique_ptr<std::byte[]>> m_blocks;
    std::byte* m_next = nullptr;
    size_t m_left = 0;
    // Nodes may be released on any thread.
    std::atomic<size_t> m_references = 1;
};

template<typename T>
class ZBMLArenaAllocator
{
public:
    using value_type = T;

    explicit ZBMLArenaAllocator(ZBMLNodeArena* arena) : m_arena(arena) {}
    template<typename U>
    ZBMLArenaAllocator(const ZBMLArenaAllocator<U>& other) : m_arena(other.arena())
    {}

    T* allocate(size_t count) { return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T))); }
    void deallocate(T*, size_t) noexcept { m_arena->release(); }

    ZBMLNodeArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const ZBMLArenaAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    ZBMLNodeArena* m_arena;
};
