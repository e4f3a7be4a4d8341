/*
 * Runs the registration functions of the client's subsystems one after another, which fills the
 * Lua state with their names. Control passes straight down the list, with no condition and no
 * result to check, so the sequence of calls is the whole contract. One entry is not called by a
 * fixed name but through the pointer the caller hands in.
 */
#include "clientluaapi.h"

#include <client/assets/luabindings.h>
#include <client/game/luabindings.h>
#include <client/luaapi/luabindings.h>
#include <client/map/luabindings.h>
#include <client/map/minimap/luabindings.h>
#include <client/map/satellite/luabindings.h>
#include <client/protocol/luabindings.h>
#include <client/things/luabindings.h>
#include <client/ui/luabindings.h>
#include <framework/resources/luabindings.h>

// The order is fixed: each subsystem of the client registers its names here
// as it lands, at its place in the list, base classes before derived ones.
void registerClientLuaApi(void (*registerClientBindings)())
{
    registerThingTypeManagerBindings();
    registerSpriteManagerBindings();
    registerSpriteAppearancesBindings();
    registerMapBindings();
    registerMinimapBindings();
    registerSatelliteMapBindings();
    registerGameBindings();
    registerGameConfigBindings();
    // This is the parameter, which hides the function of the same name declared in the client's
    // own header. It is called without a test, so the caller must not pass null.
    registerClientBindings();
    registerAttachedEffectManagerBindings();
    registerPaperdollManagerBindings();
    registerThingsGlobalFunctions();
    registerProtocolGameBindings();
    registerContainerBindings();
    registerAttachableObjectBindings();
    // Thing comes before Creature, Creature before Player, Npc and Monster, and Player before
    // LocalPlayer; a new class goes after the one it derives from.
    registerThingBindings();
    registerCreatureBindings();
    registerThingTypeBindings();
    registerItemBindings();
    registerEffectBindings();
    registerMissileBindings();
    registerAttachedEffectBindings();
    registerPaperdollBindings();
    registerStaticTextBindings();
    registerAnimatedTextBindings();
    registerPlayerBindings();
    registerNpcBindings();
    registerMonsterBindings();
    registerLocalPlayerBindings();
    registerTileBindings();
    registerUIItemBindings();
    registerUIEffectBindings();
    registerUIMissileBindings();
    registerUISpriteBindings();
    registerUICreatureBindings();
    registerUIMapBindings();
    // Adds a single function to the g_sounds table and registers no class, unlike its neighbours.
    registerSoundDebugSnapshotBindings();
    registerUIMinimapBindings();
    registerUIProgressRectBindings();
    registerUIGraphBindings();
    registerUIMapAnchorLayoutBindings();
}
