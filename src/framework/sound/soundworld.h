#pragma once

#include <framework/core/position.h>

#include <cstdint>
#include <optional>
#include <vector>

// What the sound system needs of the game: the versions scripts selected,
// where the local player stands, and which items lie on a tile. The game
// sits above the sound layer, so it answers through this seam; this base is
// the stand-in while there is no game (versions 0, no player, no tiles).
class SoundWorld
{
public:
    virtual ~SoundWorld() = default;

    // 0 until scripts select one.
    virtual uint16_t getProtocolVersion() const { return 0; }
    virtual uint16_t getClientVersion() const { return 0; }
    // None while there is no local player.
    virtual std::optional<Position> getLocalPlayerPosition() const { return std::nullopt; }
    // The type ids of the items on the tile, in stack order; none without a tile.
    virtual std::vector<uint32_t> getItemIdsAt(const Position&) const { return {}; }
};
