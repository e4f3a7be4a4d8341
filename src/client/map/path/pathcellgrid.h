#pragma once

#include <boost/unordered/unordered_flat_map.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// What a path search keeps per square of its one floor, in square chunks
// taken (zeroed) when the search first reaches them. A search's neighbours
// mostly share the chunk of the square before, which is looked up once.
template<typename Cell>
class PathCellGrid
{
public:
    // The squares of a minimap block.
    static constexpr int kChunkShift = 6;
    static constexpr uint32_t kChunkSize = 1u << kChunkShift;

    // x and y are not negative. The cell stays where it is while the grid
    // lives.
    Cell& at(int32_t x, int32_t y)
    {
        const auto ux = static_cast<uint32_t>(x);
        const auto uy = static_cast<uint32_t>(y);
        const uint64_t key = (static_cast<uint64_t>(ux >> kChunkShift) << 32) | (uy >> kChunkShift);
        if (key != m_lastKey) {
            m_lastChunk = chunk(key);
            m_lastKey = key;
        }
        return m_lastChunk[(uy & (kChunkSize - 1)) * kChunkSize + (ux & (kChunkSize - 1))];
    }

    // Every cell zeroed again. The chunks stay for the next search, up to
    // keptChunks of them.
    void clear(size_t keptChunks)
    {
        for (size_t used = 0; used < m_usedChunks; ++used)
            std::fill_n(m_chunks[used].get(), kChunkCells, Cell{});
        if (m_chunks.size() > keptChunks)
            m_chunks.resize(keptChunks);
        m_usedChunks = 0;
        m_chunkOf.clear();
        m_lastKey = ~uint64_t{0};
        m_lastChunk = nullptr;
    }

private:
    static constexpr size_t kChunkCells = size_t{kChunkSize} * kChunkSize;

    Cell* chunk(uint64_t key)
    {
        const auto [entry, added] = m_chunkOf.try_emplace(key, nullptr);
        if (added) {
            if (m_usedChunks == m_chunks.size())
                m_chunks.push_back(std::make_unique<Cell[]>(kChunkCells));
            entry->second = m_chunks[m_usedChunks++].get();
        }
        return entry->second;
    }

    boost::unordered_flat_map<uint64_t, Cell*> m_chunkOf;
    // Zeroed beyond the used ones.
    std::vector<std::unique_ptr<Cell[]>> m_chunks;
    size_t m_usedChunks = 0;
    // No chunk has this key: a coordinate's chunk number has 26 bits.
    uint64_t m_lastKey = ~uint64_t{0};
    Cell* m_lastChunk = nullptr;
};
