// CombinedSoundSource: registered so that such an object reaches scripts
// under its own class; it answers the names of SoundSource.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/sound/combinedsoundsource.h>

void registerCombinedSoundSourceBindings()
{
    g_lua.registerClass<CombinedSoundSource, SoundSource>();
}
