#pragma once

#include <framework/sound/soundworld.h>

// What the sound system reads of the game: the session's versions, where
// its local player stands, and the items of g_map's tiles. Installed by the
// program's globals.
class MapSoundWorld : public SoundWorld
{
public:
    uint16_t getProtocolVersion() const override;
    uint16_t getClientVersion() const override;
    std::optional<Position> getLocalPlayerPosition() const override;
    std::vector<uint32_t> getItemIdsAt(const Position& position) const override;
};
