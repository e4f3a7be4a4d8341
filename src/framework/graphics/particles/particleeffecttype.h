#pragma once

#include "declarations.h"

#include <framework/lua/luaobject.h>
#include <framework/resources/zbmldeclarations.h>

#include <string>

// A named recipe of a particle effect: a copy of an "Effect" node of a
// particle document, from which every effect of this type is built. Its
// systems are read only when an effect is created.
class ParticleEffectType : public LuaObject
{
public:
    // Keeps a deep copy of the node and reads its "name" and "description".
    void load(const ZBMLNodePtr& node);

    const std::string& getName() const { return m_name; }
    const std::string& getDescription() const { return m_description; }
    const ZBMLNodePtr& getNode() const { return m_node; }

private:
    std::string m_name;
    std::string m_description;
    ZBMLNodePtr m_node;
};
