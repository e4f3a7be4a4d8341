#include "particlebounds.h"

#include <framework/core/random.h>
#include <framework/resources/zbmlnode.h>

float ParticleBounds::random() const
{
    return stdext::randomRange(min, max);
}

bool ParticleBounds::read(const ZBMLNode& child, std::string_view key, float scale)
{
    std::string_view prefix = child.tag();
    if (!prefix.ends_with(key))
        return false;
    prefix.remove_suffix(key.size());
    const bool setsMin = prefix.empty() || prefix == "min-";
    const bool setsMax = prefix.empty() || prefix == "max-";
    if (!setsMin && !setsMax)
        return false;

    const float value = child.value<float>() * scale;
    if (setsMin)
        min = value;
    if (setsMax)
        max = value;
    return true;
}
