// SoundSource: a sound being played. Every member but setName goes through
// the virtual table, so that a streaming source runs its own.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/sound/soundeffect.h>
#include <framework/sound/soundsource.h>

// FadeState is the only enum in the signatures bound below: setFading takes it as its first
// argument.
ZB_TYPE_NAME(SoundSource::FadeState, "enum SoundSource::FadeState");

// The create entry is static and needs no object; the others act on an existing source. The get
// functions, setPitch, setRolloff and setBuffer are not in this list.
void registerSoundSourceBindings()
{
    g_lua.registerClass<SoundSource>();
    g_lua.bindClassStaticFunction<SoundSource>("create", &SoundSource::create);
    g_lua.bindClassMemberFunction<SoundSource>("setName", &SoundSource::setName);
    g_lua.bindClassMemberFunction<SoundSource>("play", &SoundSource::play);
    g_lua.bindClassMemberFunction<SoundSource>("stop", &SoundSource::stop);
    g_lua.bindClassMemberFunction<SoundSource>("isPlaying", &SoundSource::isPlaying);
    g_lua.bindClassMemberFunction<SoundSource>("setGain", &SoundSource::setGain);
    g_lua.bindClassMemberFunction<SoundSource>("setPosition", &SoundSource::setPosition);
    g_lua.bindClassMemberFunction<SoundSource>("setVelocity", &SoundSource::setVelocity);
    // Call setGain before this rather than during the fade: the fade works from the gain in force
    // at the call, and its steps overwrite a gain set meanwhile.
    g_lua.bindClassMemberFunction<SoundSource>("setFading", &SoundSource::setFading);
    g_lua.bindClassMemberFunction<SoundSource>("setLooping", &SoundSource::setLooping);
    g_lua.bindClassMemberFunction<SoundSource>("setRelative", &SoundSource::setRelative);
    g_lua.bindClassMemberFunction<SoundSource>("setReferenceDistance", &SoundSource::setReferenceDistance);
    g_lua.bindClassMemberFunction<SoundSource>("setEffect", &SoundSource::setEffect);
    // On a plain source this does the same as setEffect with a null effect.
    g_lua.bindClassMemberFunction<SoundSource>("removeEffect", &SoundSource::removeEffect);
}
