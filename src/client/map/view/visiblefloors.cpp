/*
 * Computes which floors a map view draws and moves positions between floors along the view's
 * diagonal. The highest floor comes from the lock or the camera's depth, and is then lowered by
 * climbing from the camera's square and its side neighbours until a tile hides what is above. Each
 * climb starts from the limit found so far, so the limit can only move towards the camera. The
 * lowest floor needs that result, so first has to run before last. Nothing is stored here; tiles
 * are read through the lookup passed in.
 */
#include "visiblefloors.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int64_t kMapEdge = 65535;

std::optional<Position> movedBy(const Position& position, int floors, uint8_t maxZ)
{
    // Summed in 64 bits and a signed z, so that leaving the range shows up in the test below
    // instead of wrapping.
    const int64_t x = static_cast<int64_t>(position.x) + floors;
    const int64_t y = static_cast<int64_t>(position.y) + floors;
    const int z = static_cast<int>(position.z) - floors;
    if (x < 0 || x > kMapEdge || y < 0 || y > kMapEdge || z < 0 || z > maxZ)
        return std::nullopt;
    return Position(static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<uint8_t>(z));
}

// Walks up from the position: the floor straight above it and the floor
// it is seen through (one square up-left per floor). The first of them
// whose tile hides what is above limits the first visible floor.
uint8_t limitAt(const Position& position, bool lookPossible, uint8_t first, uint8_t maxZ, const FloorLimitLookup& tileAt)
{
    Position upper = position;
    Position covered = position;
    while (true) {
        const std::optional<Position> nextCovered = VisibleFloors::movedUp(covered, 1, maxZ);
        if (!nextCovered || upper.z == 0)
            return first;
        covered = *nextCovered;
        upper.z = static_cast<uint8_t>(upper.z - 1);
        if (upper.z < first)
            return first;
        // The two squares ask opposite questions: when the start square can be seen into, any
        // on-bottom thing counts on the diagonal square but not straight above. A hiding tile on
        // floor 5 makes 6 the first visible.
        if (const auto tile = tileAt(upper); tile && tile->hides(!lookPossible))
            return static_cast<uint8_t>(upper.z + 1);
        if (const auto tile = tileAt(covered); tile && tile->hides(lookPossible))
            return static_cast<uint8_t>(covered.z + 1);
    }
}

}

namespace VisibleFloors {

std::optional<Position> movedUp(const Position& position, int floors, uint8_t maxZ)
{
    return movedBy(position, floors, maxZ);
}

std::optional<Position> movedDown(const Position& position, int floors, uint8_t maxZ)
{
    return movedBy(position, -floors, maxZ);
}

uint8_t first(const Position& camera, uint8_t lockedFloor, bool checkLimits, const FloorSettings& settings, const FloorLimitLookup& tileAt)
{
    if (lockedFloor != 255)
        return std::min(lockedFloor, settings.maxZ);
    if (!camera.isValid())
        return 0;
    uint8_t first = 0;
    // With the default settings a camera on floor 10 starts at 8.
    if (camera.z > settings.seaFloor)
        first = static_cast<uint8_t>(std::max(camera.z - settings.awareUndergroundFloorRange, static_cast<int>(settings.undergroundFloor)));
    if (checkLimits && tileAt) {
        // Once the limit reaches the camera's floor no further square can change it.
        for (int ix = -1; ix <= 1 && first < camera.z; ++ix) {
            for (int iy = -1; iy <= 1 && first < camera.z; ++iy) {
                const Position position(camera.x + ix, camera.y + iy, camera.z);
                const auto tile = tileAt(position);
                const bool lookPossible = tile && !tile->blocksProjectile;
                // Diagonal neighbours never limit the view.
                if ((ix == 0 && iy == 0) || (std::abs(ix) != std::abs(iy) && lookPossible))
                    first = limitAt(position, lookPossible, first, settings.maxZ, tileAt);
            }
        }
    }
    return std::min(first, settings.maxZ);
}

uint8_t last(const Position& camera, uint8_t lockedFloor, uint8_t firstVisible, const FloorSettings& settings)
{
    int z = settings.seaFloor;
    // With the defaults floor 10 sees down to 12, and floor 14 gives 16, which is cut to 15 below.
    if (camera.isValid() && camera.z > settings.seaFloor)
        z = camera.z + settings.awareUndergroundFloorRange;
    if (lockedFloor != 255)
        z = std::max(static_cast<int>(lockedFloor), z);
    z = std::min(z, static_cast<int>(settings.maxZ));
    return static_cast<uint8_t>(std::max(static_cast<int>(firstVisible), z));
}

}
