/*
 * Makes blocks of tiles on first request and drops them all at once, keeping the page counts and
 * the table total in step.
 */
#include "tileblocktable.h"

#include "tile.h"

TileBlockTable::Block& TileBlockTable::getOrCreate(uint32_t key)
{
    // Key 2053 splits into page 2 and slot 5.
    std::unique_ptr<Page>& page = m_pages[key >> kPageBits];
    if (!page)
        page = std::make_unique<Page>();
    std::unique_ptr<Block>& block = page->blocks[key & kPageMask];
    if (!block) {
        block = std::make_unique<Block>();
        ++page->count;
        ++m_count;
    }
    return *block;
}

void TileBlockTable::clear()
{
    for (std::unique_ptr<Page>& page : m_pages)
        page.reset();
    m_count = 0;
}
