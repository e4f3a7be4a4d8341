// The global functions of colour and position arithmetic that game scripts
// call.

#include "luabindings.h"

#include <client/assets/outfit.h>
#include <framework/core/position.h>
#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

void registerThingsGlobalFunctions()
{
    g_lua.bindGlobalFunction("getOutfitColor", getOutfitColor);
    g_lua.bindGlobalFunction("getAngleFromPos", getAngleFromPos);
    g_lua.bindGlobalFunction("getDirectionFromPos", getDirectionFromPos);
}
