#pragma once

#include "awarearea.h"
#include "visiblefloors.h"

#include <client/assets/light.h>
#include <framework/core/position.h>

#include <optional>

// What a map view reads of the map it shows.
// FIXME: the map store implements it once it exists; the view's tile lists,
// highlight and cursor then read its tiles too.
class MapViewSource
{
public:
    virtual ~MapViewSource() = default;

    virtual AwareRange getAwareRange() const = 0;
    virtual Position getCentralPosition() const = 0;
    // The world light, which the view shows on and above the sea floor.
    virtual Light getLight() const = 0;
    // What the first visible floor asks of the tile there; none where no tile stands.
    virtual std::optional<FloorLimitTile> getFloorLimitTile(const Position& position) const = 0;
};
