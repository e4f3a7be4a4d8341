#pragma once

#include <framework/core/direction.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

// The direction of a step to a neighbour (dx and dy each -1, 0 or 1, not
// both 0), as getDirectionFromPos gives it, without its trigonometry.
inline Zmb::Direction neighbourDirection(int dx, int dy)
{
    using namespace Zmb;
    static constexpr std::array<Direction, 9> kByOffset{NorthWest, North, NorthEast, West, InvalidDirection, East, SouthWest, South, SouthEast};
    return kByOffset[static_cast<size_t>((dy + 1) * 3 + dx + 1)];
}

// The squares a search may step on: the map's, 0 <= x, y < 65535. The
// coordinates are wide enough for a neighbour of any 32-bit position.
inline bool isPathSquareOnMap(int64_t x, int64_t y)
{
    constexpr int64_t kMapEdge = 65535;
    return x >= 0 && y >= 0 && x < kMapEdge && y < kMapEdge;
}

// The open list of the path searches: a binary min-heap in an array whose
// order is the searches' own (an entry equal to its parent stays below it; a
// pop walks the hole down to a leaf, moving the smaller child up, the right
// one when both are equal). The key is read when compared: an entry whose
// key changed while in the heap is not moved.
template<typename Entry, typename KeyOf>
class PathHeap
{
public:
    explicit PathHeap(KeyOf keyOf = {}) : m_keyOf(std::move(keyOf)) {}

    bool empty() const { return m_entries.empty(); }
    // Keeps the memory.
    void clear() { m_entries.clear(); }
    size_t capacity() const { return m_entries.capacity(); }
    void releaseMemory() { std::vector<Entry>().swap(m_entries); }
    size_t size() const { return m_entries.size(); }
    void reserve(size_t count) { m_entries.reserve(count); }

    void push(Entry entry)
    {
        m_entries.push_back(std::move(entry));
        siftUp(m_entries.size() - 1);
    }

    Entry pop()
    {
        Entry top = std::move(m_entries.front());
        const size_t count = m_entries.size();
        size_t hole = 0;
        size_t child = 1;
        // The smaller child is picked without a branch: which one it is
        // cannot be predicted, and a missed guess on every level cost more
        // than the rest of the pop.
        while (child + 1 < count) {
            // The four grandchildren, two of which the next level reads: a
            // large open list misses the cache on every level.
            if (const size_t grandchild = child * 2 + 1; grandchild + 3 < count) {
                __builtin_prefetch(m_entries.data() + grandchild);
                __builtin_prefetch(m_entries.data() + grandchild + 3);
            }
            child += static_cast<size_t>(!(m_keyOf(m_entries[child]) < m_keyOf(m_entries[child + 1])));
            m_entries[hole] = std::move(m_entries[child]);
            hole = child;
            child = hole * 2 + 1;
        }
        if (child < count) {
            m_entries[hole] = std::move(m_entries[child]);
            hole = child;
        }
        if (hole != count - 1) {
            m_entries[hole] = std::move(m_entries.back());
            m_entries.pop_back();
            siftUp(hole);
        } else {
            m_entries.pop_back();
        }
        return top;
    }

private:
    void siftUp(size_t index)
    {
        Entry entry = std::move(m_entries[index]);
        const auto key = m_keyOf(entry);
        while (index > 0) {
            const size_t parent = (index - 1) / 2;
            if (!(key < m_keyOf(m_entries[parent])))
                break;
            m_entries[index] = std::move(m_entries[parent]);
            index = parent;
        }
        m_entries[index] = std::move(entry);
    }

    std::vector<Entry> m_entries;
    KeyOf m_keyOf;
};
