#include "clientluaapi.h"

// The order is fixed: each subsystem of the client registers its names here
// as it lands, at its place in the list, base classes before derived ones.
void registerClientLuaApi()
{
    // The singletons g_things, g_sprites, g_spriteAppearances, g_map,
    // g_minimap, g_satelliteMap, g_game, g_gameConfig, g_client,
    // g_attachedEffects and g_paperdolls; the global functions
    // getOutfitColor, getAngleFromPos and getDirectionFromPos; then the
    // classes from ProtocolGame to UIMap, g_sounds.getDebugSnapshot, and the
    // classes from UIMinimap to UIMapAnchorLayout.
}
