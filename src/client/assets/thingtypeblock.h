#pragma once

#include "declarations.h"
#include "loadarena.h"
#include "thingtype.h"

#include <cstddef>
#include <memory>
#include <new>

// The thing types of one load (a dat file or a catalog), made in one piece
// beside the arena that holds their parts: a load makes tens of thousands of
// types, and one owner for all of them spares each type an allocation and a
// control block of its own, and the atomic link a shared type would make to
// it. The manager holds the block, and its tables plain pointers to the
// types; a type handed out to be kept (ThingType::share) shares the block's
// ownership (shared_ptr's aliasing form), so a type held anywhere keeps its
// whole load alive, and the load goes when the last pointer to any of its
// types does.
//
// Types are made by the loading thread alone, while it holds the block
// through a shared pointer (a type asks its block for one when it must keep
// itself alive, see ThingType::share).
class ThingTypeBlock : public std::enable_shared_from_this<ThingTypeBlock>
{
public:
    // Room for `capacity` types, of which none is made yet.
    explicit ThingTypeBlock(size_t capacity);
    ThingTypeBlock(const ThingTypeBlock&) = delete;
    ThingTypeBlock& operator=(const ThingTypeBlock&) = delete;
    ~ThingTypeBlock();

    // A new type of this block, of that id and category and empty
    // otherwise; throws stdext::exception once the block is full.
    ThingType& makeType(uint16_t clientId, ThingCategory category)
    {
        if (m_size == m_capacity) [[unlikely]]
            throwFull();
        // Made in place by its friend: only a block makes a type that it
        // owns.
        ThingType* const type = new (&m_types[m_size]) ThingType(*this, clientId, category);
        ++m_size;
        return *type;
    }
    // The arena of the types' parts.
    LoadArena& arena() { return m_arena; }

private:
    [[noreturn]] void throwFull() const;

    // Destroyed last: the types' destructors end the parts placed in it.
    LoadArena m_arena;
    ThingType* m_types;
    size_t m_capacity;
    size_t m_size = 0;
};
