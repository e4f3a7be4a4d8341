#pragma once

// The memory of the nodes one parse makes: handed out from a monotonic
// resource, never given back one node at a time, and released whole once its maker is
// done with it and the last node made from it is gone. A node that moves to
// another tree keeps it.
//
// NOTE: a node kept alone keeps the memory of every node of its parse; the
// nodes of one parse are one document or fragment, so what is kept is
// bounded by what was read.

#include <sanitizer/asan_interface.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <memory_resource>

namespace html {

class HtmlNodeArena
{
public:
    struct Release
    {
        void operator()(HtmlNodeArena* arena) const { arena->release(); }
    };
    // The maker's hold: the arena lives until it is dropped and every
    // allocation is given back.
    using Hold = std::unique_ptr<HtmlNodeArena, Release>;

    static Hold create() { return Hold(new HtmlNodeArena()); }

    void* allocate(size_t bytes, size_t alignment);
    // Counts the allocation as given back; the memory stays until the
    // arena goes.
    void deallocate() noexcept { drop(); }

private:
    static constexpr size_t kFirstBlockBytes = 64 * 1024;

    HtmlNodeArena() = default;
    void release() noexcept { drop(); }
    void drop() noexcept;

    // The maker's hold and one for each allocation not given back.
    std::atomic<size_t> m_holds = 1;
    std::pmr::monotonic_buffer_resource m_memory{kFirstBlockBytes};
};

// Allocates from an arena; copies are plain pointer copies, so that making
// a node costs no count of copies of the allocator.
template<typename T>
class HtmlNodeAllocator
{
public:
    using value_type = T;

    explicit HtmlNodeAllocator(HtmlNodeArena& arena) : m_arena(&arena) {}
    template<typename U>
    HtmlNodeAllocator(const HtmlNodeAllocator<U>& other) : m_arena(other.arena())
    {}

    T* allocate(size_t count) { return static_cast<T*>(m_arena->allocate(count * sizeof(T), alignof(T))); }
    // The memory is not used again: under AddressSanitizer, a use of a node
    // after its end is reported as it would be for memory freed.
    void deallocate(T* memory, size_t count) noexcept
    {
        ASAN_POISON_MEMORY_REGION(memory, count * sizeof(T));
        m_arena->deallocate();
    }

    HtmlNodeArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const HtmlNodeAllocator<U>& other) const
    {
        return m_arena == other.arena();
    }

private:
    HtmlNodeArena* m_arena;
};

}
