// SoundChannel: a numbered lane of sound; made by g_sounds.getChannel. Its
// members are the last names the framework registers.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundsource.h>

// Exposes the channel to scripts under the C++ method names. enable, disable and setEnabled all
// end in the same switch. update, getCurrentSource and getQueueSize are not bound here, so this
// function gives scripts no way to advance the queue by hand.
void registerSoundChannelBindings()
{
    g_lua.registerClass<SoundChannel>();
    // A member pointer carries no default arguments, so those declared for play, stop and enqueue
    // are not passed on by these lines.
    g_lua.bindClassMemberFunction<SoundChannel>("play", &SoundChannel::play);
    g_lua.bindClassMemberFunction<SoundChannel>("stop", &SoundChannel::stop);
    g_lua.bindClassMemberFunction<SoundChannel>("enqueue", &SoundChannel::enqueue);
    g_lua.bindClassMemberFunction<SoundChannel>("enable", &SoundChannel::enable);
    g_lua.bindClassMemberFunction<SoundChannel>("disable", &SoundChannel::disable);
    g_lua.bindClassMemberFunction<SoundChannel>("setGain", &SoundChannel::setGain);
    g_lua.bindClassMemberFunction<SoundChannel>("getGain", &SoundChannel::getGain);
    g_lua.bindClassMemberFunction<SoundChannel>("setEnabled", &SoundChannel::setEnabled);
    g_lua.bindClassMemberFunction<SoundChannel>("isEnabled", &SoundChannel::isEnabled);
    g_lua.bindClassMemberFunction<SoundChannel>("getId", &SoundChannel::getId);
}
