/*
 * Allocates and frees the raw storage behind a load's thing types, and throws when it is full.
 */
#include "thingtypeblock.h"

#include <framework/core/exception.h>

ThingTypeBlock::ThingTypeBlock(size_t capacity) : m_types(std::allocator<ThingType>().allocate(capacity)), m_capacity(capacity) {}

ThingTypeBlock::~ThingTypeBlock()
{
    // Destroys the m_size types already made, newest first; the slots beyond hold no object.
    while (m_size > 0)
        std::destroy_at(&m_types[--m_size]);
    std::allocator<ThingType>().deallocate(m_types, m_capacity);
}

void ThingTypeBlock::throwFull() const
{
    throw stdext::exception("a dat load makes more than the {} thing types it has room for", m_capacity);
}
