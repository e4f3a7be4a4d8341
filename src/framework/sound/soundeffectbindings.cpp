// SoundEffect: a reverb that sources send to; made by g_sounds.createSoundEffect.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/sound/soundeffect.h>

void registerSoundEffectBindings()
{
    g_lua.registerClass<SoundEffect>();
    g_lua.bindClassMemberFunction<SoundEffect>("setPreset", &SoundEffect::setPreset);
}
