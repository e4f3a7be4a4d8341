#pragma once

#include <client/map/path/pathfinding.h>

class Map;
class Tile;

// The map as the path searches walk it: its tiles inside the aware area,
// g_minimap beyond. Read on the logic thread only; the asynchronous search
// takes what it needs of it before it leaves for the thread pool.
class MapPathWorld : public PathWorld
{
public:
    explicit MapPathWorld(const Map& map) : m_map(map) {}

    bool isAware(const Position& position) const override;
    PathTileFacts tileFacts(const Position& position) const override;
    void forEachTile(uint8_t z, const std::function<void(const Position&, const PathTileFacts&)>& visit) const override;
    const Minimap& minimap() const override;

    static PathTileFacts factsOf(const Tile& tile);

private:
    const Map& m_map;
};
