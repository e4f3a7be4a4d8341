// g_sounds: the sound manager, with the catalogue and the server sounds'
// settings. Its functions are called with '.'.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luageometrycasts.h>
#include <framework/sound/soundchannel.h>
#include <framework/sound/soundeffect.h>
#include <framework/sound/soundmanager.h>
#include <framework/sound/soundsource.h>

// Each bind call pairs a script-side name with a SoundManager member and the address of the one
// g_sounds object, so scripts pass no object themselves and g_sounds has to outlive any call a
// script can make. The names are plain strings: the compiler checks the member on the right but
// not the name, so renaming an entry here shows up only when a script looks for the old one.
void registerSoundManagerBindings()
{
    constexpr std::string_view table = "g_sounds";
    // The table is registered before anything is bound to it, so new bindings belong below this
    // line.
    g_lua.registerSingletonClass(table);
    // The plain member address works while preload has a single overload. Should a bound member
    // gain a second one, its address becomes ambiguous and needs a cast to the wanted signature.
    g_lua.bindSingletonFunction(table, "preload", &SoundManager::preload, &g_sounds);
    g_lua.bindSingletonFunction(table, "play", &SoundManager::play, &g_sounds);
    g_lua.bindSingletonFunction(table, "getChannel", &SoundManager::getChannel, &g_sounds);
    g_lua.bindSingletonFunction(table, "stopAll", &SoundManager::stopAll, &g_sounds);
    g_lua.bindSingletonFunction(table, "enableAudio", &SoundManager::enableAudio, &g_sounds);
    g_lua.bindSingletonFunction(table, "disableAudio", &SoundManager::disableAudio, &g_sounds);
    g_lua.bindSingletonFunction(table, "setAudioEnabled", &SoundManager::setAudioEnabled, &g_sounds);
    g_lua.bindSingletonFunction(table, "isAudioEnabled", &SoundManager::isAudioEnabled, &g_sounds);
    g_lua.bindSingletonFunction(table, "getAudioDevices", &SoundManager::getAudioDevices, &g_sounds);
    g_lua.bindSingletonFunction(table, "getAudioDevice", &SoundManager::getAudioDevice, &g_sounds);
    g_lua.bindSingletonFunction(table, "setAudioDevice", &SoundManager::setAudioDevice, &g_sounds);
    g_lua.bindSingletonFunction(table, "setPosition", &SoundManager::setPosition, &g_sounds);
    g_lua.bindSingletonFunction(table, "createSoundEffect", &SoundManager::createSoundEffect, &g_sounds);
    g_lua.bindSingletonFunction(table, "isEaxEnabled", &SoundManager::isEaxEnabled, &g_sounds);
    g_lua.bindSingletonFunction(table, "loadClientFiles", &SoundManager::loadClientFiles, &g_sounds);
    g_lua.bindSingletonFunction(table, "getAudioFileNameById", &SoundManager::getAudioFileNameById, &g_sounds);
    g_lua.bindSingletonFunction(table, "getRandomSoundIds", &SoundManager::getRandomSoundIds, &g_sounds);
    g_lua.bindSingletonFunction(table, "getSoundEffectType", &SoundManager::getSoundEffectType, &g_sounds);
    g_lua.bindSingletonFunction(table, "refreshProtocolSoundSettings", &SoundManager::refreshProtocolSoundSettings, &g_sounds);
    g_lua.bindSingletonFunction(table, "toggleDebugMode", &SoundManager::toggleDebugMode, &g_sounds);
    g_lua.bindSingletonFunction(table, "isDebugMode", &SoundManager::isDebugMode, &g_sounds);
}
