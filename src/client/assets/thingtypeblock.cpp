#include "thingtypeblock.h"

#include "thingtype.h"

#include <framework/core/exception.h>

#include <new>

ThingTypeBlock::ThingTypeBlock(size_t capacity) : m_types(std::allocator<ThingType>().allocate(capacity)), m_capacity(capacity) {}

ThingTypeBlock::~ThingTypeBlock()
{
    while (m_size > 0)
        std::destroy_at(&m_types[--m_size]);
    std::allocator<ThingType>().deallocate(m_types, m_capacity);
}

ThingType& ThingTypeBlock::makeType()
{
    if (m_size == m_capacity)
        throw stdext::exception("a dat load makes more than the {} thing types it has room for", m_capacity);
    // Made in place by its friend: only a block makes a type that it owns.
    ThingType* const type = new (&m_types[m_size]) ThingType(*this);
    ++m_size;
    return *type;
}
