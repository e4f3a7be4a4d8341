#pragma once

#include "maplightview.h"
#include "visiblefloors.h"

#include <framework/core/point.h>
#include <framework/core/position.h>
#include <framework/graphics/drawpool/drawpool.h>

#include <cstdint>
#include <cstdlib>

// The light pass of a map view: from the lowest drawn floor up, each
// floor's shading tiles first take the light of the floors below them away
// from their light-map tiles, then its tiles and missiles add their lights.
// The light view then builds its map from what the pass left (its draw()).
//
// The floors are the view's collected lists, indexed by floor, each with
// visibleTiles and shadingTiles of tile pointers offering getPosition(). The
// lights of one tile and of one floor's missiles come from the callers:
// addTileLights(tile, framePoint) and addFloorLights(z).
namespace LightPass {

struct Frame
{
    Position camera;
    Point virtualCenter;
    uint16_t tileSize = 32;
    uint8_t floorMin = 7;
    uint8_t floorMax = 7;
    uint8_t firstVisibleFloor = 7;
    uint8_t maxZ = 15;
    uint8_t transparentFloorViewRange = 2;
    // Fading mode with a fade time: each floor's fade level counts.
    bool fading = false;
    // The floors above disappear (the fade state 2).
    bool disappearing = false;
    bool allFloorsTransparent = false;
};

// Where a map position lies in the map frame buffer.
inline Point framePoint(const Position& position, const Position& camera, const Point& virtualCenter, int tileSize)
{
    const int floorShift = static_cast<int>(position.z) - camera.z;
    return Point((virtualCenter.x + position.x - camera.x + floorShift) * tileSize,
        (virtualCenter.y + position.y - camera.y + floorShift) * tileSize);
}

template<typename Floors, typename FadeLevel, typename AddTileLights, typename AddFloorLights>
void run(const Frame& frame, const Floors& floors, FadeLevel fadeLevel, AddTileLights addTileLights, AddFloorLights addFloorLights,
    MapLightView& lightView, DrawPool* pool)
{
    lightView.clear();
    const int lightTile = lightView.getTileSize();
    const int lightWidth = lightView.getSize().width;
    for (int z = frame.floorMax; z >= frame.floorMin; --z) {
        const auto floorZ = static_cast<uint8_t>(z);
        float level = 1.0f;
        if (frame.fading) {
            level = fadeLevel(floorZ);
            // This floor and every floor above it are gone.
            if (level == 0.0f)
                break;
            if (pool && level < 0.99f)
                pool->setOpacity(level);
        }
        std::optional<Position> translucencyCentre;
        if (frame.allFloorsTransparent && z < frame.firstVisibleFloor)
            translucencyCentre = VisibleFloors::movedUp(frame.camera, frame.camera.z - z, frame.maxZ);

        const auto& floor = floors[static_cast<size_t>(z)];
        if (!(frame.disappearing && level != 1.0f) && lightTile > 0) {
            for (const auto& tile : floor.shadingTiles) {
                const Position position = tile->getPosition();
                // Near the camera translucent floors let the light through.
                if (translucencyCentre && position.z == translucencyCentre->z &&
                    std::abs(position.x - translucencyCentre->x) <= frame.transparentFloorViewRange &&
                    std::abs(position.y - translucencyCentre->y) <= frame.transparentFloorViewRange)
                    continue;
                const Point point = framePoint(position, frame.camera, frame.virtualCenter, frame.tileSize);
                lightView.setShadingTile(static_cast<int64_t>(point.x / lightTile) + static_cast<int64_t>(point.y / lightTile) * lightWidth);
            }
        }
        for (const auto& tile : floor.visibleTiles)
            addTileLights(tile, framePoint(tile->getPosition(), frame.camera, frame.virtualCenter, frame.tileSize));
        addFloorLights(floorZ);
        if (pool && frame.fading)
            pool->setOpacity(1.0f);
    }
}

}
