/*
 * Hands each sound straight to g_sounds unless setServerSoundTarget has installed another target,
 * which serverSoundTarget then returns instead.
 */
#include "serversoundtarget.h"

#include <framework/core/standin.h>
#include <framework/sound/soundmanager.h>

namespace {

ServerSoundTarget* g_serverSoundTarget = nullptr;

}

void ServerSoundTarget::playSoundEffect(uint8_t source, uint16_t effectId, const Position& position)
{
    g_sounds.playSoundEffect(source, effectId, position);
}

void ServerSoundTarget::playSoundEffectWithVolume(uint8_t volume, uint8_t source, uint16_t effectId, const Position& position)
{
    g_sounds.playSoundEffectWithVolume(volume, source, effectId, position);
}

ServerSoundTarget& serverSoundTarget()
{
    return g_serverSoundTarget ? *g_serverSoundTarget : standIn<ServerSoundTarget>();
}

void setServerSoundTarget(ServerSoundTarget* target)
{
    // Only the pointer is kept, so the target must outlive its installation; pass null before
    // destroying it.
    g_serverSoundTarget = target;
}
