#pragma once

// Where the positional sounds of the server's effect list go: the sound
// manager g_sounds, unless a test installs a double to count them.
//
// Logic thread only, as the parsers.

#include <cstdint>

class Position;

class ServerSoundTarget
{
public:
    virtual ~ServerSoundTarget() = default;

    virtual void playSoundEffect(uint8_t source, uint16_t effectId, const Position& position);
    virtual void playSoundEffectWithVolume(uint8_t volume, uint8_t source, uint16_t effectId, const Position& position);
};

ServerSoundTarget& serverSoundTarget();
// Null puts the sound manager back.
void setServerSoundTarget(ServerSoundTarget* target);
