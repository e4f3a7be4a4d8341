#include "particleeffecttype.h"

#include <framework/resources/zbmlnode.h>

void ParticleEffectType::load(const ZBMLNodePtr& node)
{
    m_node = node->clone();
    for (const ZBMLNodePtr& child : node->children()) {
        if (child->tag() == "name")
            m_name = child->value<std::string>();
        else if (child->tag() == "description")
            m_description = child->value<std::string>();
    }
}
