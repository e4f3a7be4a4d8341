#pragma once

// The sound layer's table and classes, registered in this order by the
// framework's Lua API, last of all: g_sounds, then SoundSource,
// CombinedSoundSource, StreamSoundSource, SoundEffect and SoundChannel.

void registerSoundManagerBindings();
void registerSoundSourceBindings();
void registerCombinedSoundSourceBindings();
void registerStreamSoundSourceBindings();
void registerSoundEffectBindings();
void registerSoundChannelBindings();
