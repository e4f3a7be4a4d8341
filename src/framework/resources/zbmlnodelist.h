#pragma once

#include "zbmldeclarations.h"

#include <cstddef>
#include <vector>

class ZBMLNodeArena;

// The memory of a node's child list: while the node's arena is open (its
// text is being read), the list grows in the arena; otherwise, and for a
// node made elsewhere, on the heap. Each block says where it came from, so
// that any list gives any block back, and a list moved from a parsed node to
// another one stays valid (an arena block holds a reference to its arena).
class ZBMLListMemory
{
public:
    static void* allocate(ZBMLNodeArena* arena, size_t bytes);
    static void deallocate(void* block) noexcept;
};

template<typename T>
class ZBMLListAllocator
{
public:
    using value_type = T;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;

    ZBMLListAllocator() = default;
    explicit ZBMLListAllocator(ZBMLNodeArena* arena) : m_arena(arena) {}
    template<typename U>
    ZBMLListAllocator(const ZBMLListAllocator<U>& other) : m_arena(other.arena())
    {}

    T* allocate(size_t count) { return static_cast<T*>(ZBMLListMemory::allocate(m_arena, count * sizeof(T))); }
    void deallocate(T* block, size_t) noexcept { ZBMLListMemory::deallocate(block); }
    // A copy of a list lives on the heap.
    ZBMLListAllocator select_on_container_copy_construction() const { return {}; }

    ZBMLNodeArena* arena() const { return m_arena; }

    template<typename U>
    bool operator==(const ZBMLListAllocator<U>&) const
    {
        return true;
    }

private:
    ZBMLNodeArena* m_arena = nullptr;
};

// The children of a node, in document order.
using ZBMLNodeList = std::vector<ZBMLNodePtr, ZBMLListAllocator<ZBMLNodePtr>>;
