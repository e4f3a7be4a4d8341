#pragma once

#include "declarations.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

// The tile blocks of one floor by block key ((y / 32) x 2048 + x / 32): a
// two-level table whose pages of 1024 block slots are made on demand, so
// that finding a block is two indexed loads and empty areas cost a null
// page pointer.
class TileBlockTable
{
public:
    static constexpr size_t kTilesPerBlock = 32 * 32;
    using Block = std::array<TilePtr, kTilesPerBlock>;

    // Null when the block does not exist. Keys are below 2^22.
    Block* find(uint32_t key) const
    {
        const Page* page = m_pages[key >> kPageBits].get();
        return page ? page->blocks[key & kPageMask].get() : nullptr;
    }
    Block& getOrCreate(uint32_t key);
    size_t size() const { return m_count; }
    void clear();

    template<typename Visit>
    void forEach(Visit&& visit) const
    {
        for (const std::unique_ptr<Page>& page : m_pages) {
            if (!page)
                continue;
            for (const std::unique_ptr<Block>& block : page->blocks) {
                if (block)
                    visit(*block);
            }
        }
    }
    // Erases every block for which the predicate answers true.
    template<typename Predicate>
    void eraseIf(Predicate&& shouldErase)
    {
        for (std::unique_ptr<Page>& page : m_pages) {
            if (!page)
                continue;
            for (std::unique_ptr<Block>& block : page->blocks) {
                if (block && shouldErase(*block)) {
                    block.reset();
                    --page->count;
                    --m_count;
                }
            }
            if (page->count == 0)
                page.reset();
        }
    }

private:
    static constexpr uint32_t kPageBits = 10;
    static constexpr uint32_t kPageMask = (1u << kPageBits) - 1;
    static constexpr size_t kPageCount = size_t{1} << (22 - kPageBits);

    struct Page
    {
        std::array<std::unique_ptr<Block>, size_t{1} << kPageBits> blocks;
        size_t count = 0;
    };

    std::array<std::unique_ptr<Page>, kPageCount> m_pages;
    size_t m_count = 0;
};
