// StreamSoundSource: a streamed sound reaches scripts under its own class
// and answers the names of SoundSource with its own overrides.

#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/sound/streamsoundsource.h>

void registerStreamSoundSourceBindings()
{
    g_lua.registerClass<StreamSoundSource, SoundSource>();
}
