#include "thingtexturesource.h"

#include "thingtype.h"
#include "thingtypemanager.h"

#include <framework/events/eventdispatcher.h>

namespace {

// The type at the index, or null.
ThingType* typeAt(int category, size_t index)
{
    if (category < 0 || category >= ThingInvalidCategory)
        return nullptr;
    const ThingTypeTable& types = g_things.getThingTypes(static_cast<ThingCategory>(category));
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
    const ThingType* type = typeAt(category, index);
    return type && type->hasTexture();
}

int64_t ThingTypeTextureSource::getLastTextureUse(int category, size_t index) const
{
    const ThingType* type = typeAt(category, index);
    return type ? type->getLastUse() : 0;
}

void ThingTypeTextureSource::releaseTextures(int category, size_t index)
{
    // The release waits for the main thread: the type may go with a load
    // meanwhile, unless the event holds it.
    if (ThingType* type = typeAt(category, index))
        g_mainThreadDispatcher.addEventEx("Event", [type = type->share()] { type->releaseTextures(); });
}
