/*
 * Reads and writes a thing's draw colour by kind: items are cast and asked directly, creatures go
 * through creatureCalls(), and a write to any other thing does nothing.
 */
#include "thingcolor.h"

#include "creaturecalls.h"

#include <client/things/item.h>

Color thingDrawColor(const Thing& thing)
{
    if (thing.isItem())
        return static_cast<const Item&>(thing).getColor();
    if (thing.isCreature())
        return creatureCalls().getColor(thing);
    return Color::white;
}

void setThingDrawColor(Thing& thing, const Color& color)
{
    if (thingDrawColor(thing).rgba() == color.rgba())
        return;
    if (thing.isItem())
        static_cast<Item&>(thing).setColor(color);
    else if (thing.isCreature())
        creatureCalls().setColor(thing, color);
}
