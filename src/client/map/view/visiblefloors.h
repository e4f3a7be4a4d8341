#pragma once

#include <framework/core/position.h>

#include <cstdint>
#include <functional>
#include <optional>

// How a map view shows the floors above the camera.
enum class FloorViewMode : int {
    // Hidden as far as the tiles around the camera limit the view.
    Normal = 0,
    // As Normal, and floors appearing or disappearing fade.
    Fading = 1,
    // Only the camera floor and those below.
    Locked = 2,
    // No tile limits the view.
    AllFloors = 3,
    // As AllFloors, with the floors above drawn translucent.
    AllFloorsTransparent = 4,
};

// The floors of the game configuration that the visible floors depend on.
struct FloorSettings
{
    uint8_t maxZ = 15;
    uint8_t seaFloor = 7;
    uint8_t undergroundFloor = 2;
    uint8_t awareUndergroundFloorRange = 2;
};

// What the first visible floor asks of a tile of the map.
struct FloorLimitTile
{
    bool blocksProjectile = false;
    // Whether its ground or a thing on it hides the floors above...
    bool hidesUpperFloors = false;
    // ... and the same when any on-bottom thing counts.
    bool hidesUpperFloorsByAnyOnBottom = false;

    bool hides(bool anyOnBottom) const { return anyOnBottom ? hidesUpperFloorsByAnyOnBottom : hidesUpperFloors; }
};

// None where the map holds no tile.
using FloorLimitLookup = std::function<std::optional<FloorLimitTile>(const Position&)>;

namespace VisibleFloors {

// The position n floors up (x + n, y + n, z - n) or down (the reverse), or
// none when that leaves the map or the floors 0..maxZ.
std::optional<Position> movedUp(const Position& position, int floors, uint8_t maxZ);
std::optional<Position> movedDown(const Position& position, int floors, uint8_t maxZ);

// The highest floor drawn: the locked floor (255 for none), else the floor
// above which the camera's tile or its four side neighbours (when the
// camera can see into them) have a roof or a ground; underground, never more
// than the aware range above the camera. checkLimits off lets no tile limit it.
uint8_t first(const Position& camera, uint8_t lockedFloor, bool checkLimits, const FloorSettings& settings, const FloorLimitLookup& tileAt);

// The lowest floor drawn, never above the first.
uint8_t last(const Position& camera, uint8_t lockedFloor, uint8_t firstVisible, const FloorSettings& settings);

}
