#pragma once

// The colour a thing of the map is drawn in: an item's own, a creature's
// through creatureCalls(); other things are always drawn white.

#include <framework/core/color.h>

class Thing;

Color thingDrawColor(const Thing& thing);
// Written only when it differs.
void setThingDrawColor(Thing& thing, const Color& color);
