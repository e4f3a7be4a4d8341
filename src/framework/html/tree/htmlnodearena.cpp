/*
 * Counts holds on one block resource, one more per allocation; the drop that ends the last hold
 * deletes the arena.
 */
#include "htmlnodearena.h"

namespace html {

void* HtmlNodeArena::allocate(size_t bytes, size_t alignment)
{
    void* memory = m_memory.allocate(bytes, alignment);
    m_holds.fetch_add(1, std::memory_order_relaxed);
    return memory;
}

void HtmlNodeArena::drop() noexcept
{
    if (m_holds.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete this;
}

}
