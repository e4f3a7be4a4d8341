#include "tile.h"

#include <client/assets/thingtype.h>
#include <client/things/item.h>

bool Tile::isFullyOpaque() const
{
    if (isFullGround())
        return true;
    for (const ThingPtr& thing : m_things) {
        if (const ThingType* type = thing->getThingType(); type && type->isOpaque())
            return true;
    }
    return false;
}

bool Tile::hasLargeGround() const
{
    if (hasFlag(LargeGroundBorder))
        return true;
    const ItemPtr ground = getGround();
    const ThingType* type = ground ? ground->getThingType() : nullptr;
    return type && type->getWidth() + type->getHeight() == 4;
}

bool Tile::hidesUpperFloors(bool anyOnBottom) const
{
    for (const ThingPtr& thing : m_things) {
        const bool bottomLayer = thing->isGround() || thing->isGroundBorder() || thing->isOnTop() || thing->isCreature() || thing->isOnBottom();
        // The first common item ends the bottom of the stack.
        if (!bottomLayer)
            return false;
        const ThingType* type = thing->getThingType();
        if (type && type->isDontHide())
            continue;
        if (thing->isGround())
            return true;
        if (thing->isOnBottom() && (anyOnBottom || (type && type->blockProjectile())))
            return true;
    }
    return false;
}
