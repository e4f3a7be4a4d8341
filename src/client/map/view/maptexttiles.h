#pragma once

#include <client/map/declarations.h>

#include <algorithm>
#include <vector>

// The tiles of a map view that show a text or a countdown timer over
// themselves, each once, in the order they came; the foreground pass draws
// them.
//
// Threads: changed by the logic thread's events, read by the foreground-map
// task while the logic thread records the map pool (which changes nothing
// here).
class MapTextTiles
{
public:
    void add(const TilePtr& tile)
    {
        if (tile && std::find(m_tiles.begin(), m_tiles.end(), tile) == m_tiles.end())
            m_tiles.push_back(tile);
    }
    void remove(const TilePtr& tile) { std::erase(m_tiles, tile); }
    void clear() { m_tiles.clear(); }
    const std::vector<TilePtr>& tiles() const { return m_tiles; }

private:
    std::vector<TilePtr> m_tiles;
};
