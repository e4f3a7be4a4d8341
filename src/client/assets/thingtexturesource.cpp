#include "thingtexturesource.h"

#include "thingtype.h"
#include "thingtypemanager.h"

#include <framework/events/eventdispatcher.h>

namespace {

// The type at the index, or null.
ThingTypePtr typeAt(int category, size_t index)
{
    if (category < 0 || category >= ThingInvalidCategory)
        return nullptr;
    const ThingTypeList& types = g_things.getThingTypes(static_cast<ThingCategory>(category));
    return index < types.size() ? types[index] : nullptr;
}

}

size_t ThingTypeTextureSource::getTypeCount(int category) const
{
    if (category < 0 || category >= ThingInvalidCategory)
        return 0;
    return g_things.getThingTypes(static_cast<ThingCategory>(category)).size();
}

bool ThingTypeTextureSource::hasTexture(int category, size_t index) const
{
    const ThingTypePtr type = typeAt(category, index);
    return type && type->hasTexture();
}

int64_t ThingTypeTextureSource::getLastTextureUse(int category, size_t index) const
{
    const ThingTypePtr type = typeAt(category, index);
    return type ? type->getLastUse() : 0;
}

void ThingTypeTextureSource::releaseTextures(int category, size_t index)
{
    if (ThingTypePtr type = typeAt(category, index))
        g_mainThreadDispatcher.addEventEx("Event", [type = std::move(type)] { type->releaseTextures(); });
}
