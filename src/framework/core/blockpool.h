#pragma once

#include <cstddef>
#include <new>

// Fixed-size blocks for objects that are made on one thread and released on
// another in great numbers (the events of the dispatchers). Each thread
// takes blocks from pools of its own, one per size; a block released on its
// pool's thread goes back at once, one released elsewhere joins the pool's
// list of returns without a lock, and the owner takes that whole list back
// when its own runs dry. Blocks released elsewhere travel in runs: up to 64
// in a row for one pool wait on the releasing thread, until the run is full,
// a block of another pool comes, sendReleased() is called or the thread ends.
//
// NOTE: the memory of a pool is never given back; the pool of a thread that
// ends waits, with its blocks, for the next thread that needs one.
namespace blockpool {

// Blocks above this size come from the global heap.
constexpr size_t kMaxBlockSize = 512;

void* allocate(size_t size);
void deallocate(void* block, size_t size) noexcept;
// Hands the blocks this thread released into other threads' pools, and which
// wait in runs, to those pools now: for the end of a batch of releases.
void sendReleased() noexcept;

}

// A standard allocator over blockpool, for std::allocate_shared.
template<typename T>
class PoolAllocator
{
public:
    using value_type = T;

    PoolAllocator() = default;
    template<typename U>
    PoolAllocator(const PoolAllocator<U>&) noexcept
    {}

    T* allocate(size_t count)
    {
        static_assert(alignof(T) <= alignof(std::max_align_t));
        return static_cast<T*>(blockpool::allocate(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { blockpool::deallocate(block, count * sizeof(T)); }

    template<typename U>
    bool operator==(const PoolAllocator<U>&) const noexcept
    {
        return true;
    }
};
