#pragma once

// The asset layer's tables and classes, registered at their places by the
// client's Lua API.

// g_things, first of the client's singletons, and g_spriteAppearances, third.
void registerThingTypeManagerBindings();
void registerSpriteAppearancesBindings();
// The class ThingType, after Creature.
void registerThingTypeBindings();
