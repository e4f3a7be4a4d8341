#include "thingshaderslot.h"

#include <client/things/thing.h>
#include <framework/graphics/gl/shadermanager.h>

void ThingShaderSlot::set(std::string_view name, Thing* shown)
{
    m_name = name;
    if (shown)
        applyTo(*shown);
}

void ThingShaderSlot::applyTo(Thing& thing) const
{
    thing.setShader(m_name);
}

bool ThingShaderSlot::isApplied(const Thing* shown)
{
    // The registry may have been cleared since the id was stored.
    return shown && shown->getShaderId() != 0 && g_shaders.getShaderById(shown->getShaderId()) != nullptr;
}
