#pragma once

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/core/rect.h>

#include <cstdint>

// The tiles a minimap widget shows in its content rectangle at a scale in
// pixels per tile: truncate(width / scale) columns and ceil(height / scale)
// rows, the camera tile in the middle column and row (rounded down), the
// grid centred on the rectangle by the pixels it overhangs it.
// Minimap::getTilePoint places tiles on the same grid.
class MinimapGrid
{
public:
    // For a valid rectangle and a scale above 0.
    MinimapGrid(const Rect& rect, const Position& camera, float scale);

    // The map coordinates of the grid's top-left tile.
    int64_t firstX() const { return m_firstX; }
    int64_t firstY() const { return m_firstY; }
    // How far the grid reaches past the rectangle's left and top edges (less
    // than 0 where it falls short).
    int overhangX() const { return m_overhangX; }
    int overhangY() const { return m_overhangY; }

    // The tile under a point, on the camera floor.
    Position positionAt(const Point& point) const;

private:
    Rect m_rect;
    float m_scale;
    uint8_t m_floor;
    int64_t m_firstX;
    int64_t m_firstY;
    int m_overhangX;
    int m_overhangY;
};
