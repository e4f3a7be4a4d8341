#include "clientluaapi.h"

#include <client/assets/luabindings.h>
#include <client/game/luabindings.h>
#include <client/luaapi/luabindings.h>

// The order is fixed: each subsystem of the client registers its names here
// as it lands, at its place in the list, base classes before derived ones.
void registerClientLuaApi()
{
    registerThingTypeManagerBindings();
    registerSpriteManagerBindings();
    registerSpriteAppearancesBindings();
    // g_map, g_minimap, g_satelliteMap.
    registerGameBindings();
    // g_gameConfig, g_client, g_attachedEffects and g_paperdolls; the global
    // functions getOutfitColor, getAngleFromPos and getDirectionFromPos;
    // then the classes ProtocolGame, Container, AttachableObject, Thing,
    // Creature.
    registerThingTypeBindings();
    // The classes from Item to UIMap.
    registerSoundDebugSnapshotBindings();
    // The classes from UIMinimap to UIMapAnchorLayout.
}
