#pragma once

// The asset layer's tables and classes, registered at their places by the
// client's Lua API.

// g_things, g_sprites and g_spriteAppearances, the first three of the
// client's singletons.
void registerThingTypeManagerBindings();
void registerSpriteManagerBindings();
void registerSpriteAppearancesBindings();
// The class ThingType, after Creature.
void registerThingTypeBindings();
