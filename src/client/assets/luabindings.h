#pragma once

// The asset layer's tables and classes, registered at their places by the
// client's Lua API.

// g_things, first of the client's singletons.
void registerThingTypeManagerBindings();
// The class ThingType, after Creature.
void registerThingTypeBindings();
