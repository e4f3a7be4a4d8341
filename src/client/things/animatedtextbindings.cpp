// AnimatedText: a rising number as scripts read it.

#include "animatedtext.h"
#include "luabindings.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

void registerAnimatedTextBindings()
{
    g_lua.registerClass<AnimatedText>();
    g_lua.bindClassMemberFunction<AnimatedText>("getText", &AnimatedText::getText);
    // Scripts get the offset through getOffsetPoint, cut to whole pixels (3.3 becomes 3), while
    // C++ callers of getOffset see the smoothed fractions.
    g_lua.bindClassMemberFunction<AnimatedText>("getOffset", &AnimatedText::getOffsetPoint);
    g_lua.bindClassMemberFunction<AnimatedText>("getColor", &AnimatedText::getColor);
}
