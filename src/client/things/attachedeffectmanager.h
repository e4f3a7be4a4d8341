#pragma once

#include "declarations.h"

#include <client/assets/const.h>

#include <boost/unordered/unordered_flat_map.hpp>

#include <cstdint>
#include <string>

// The registry of attached-effect templates (g_attachedEffects), by id.
// Scripts register a template once, configure it, and attach copies of it:
// getById hands out a fresh clone each time, so every owner has its own
// timers. The registry lives until the process ends; scripts empty it with
// clear. Everything runs on the logic thread.
class AttachedEffectManager
{
public:
    // A clone of the template; null, logged, for an unknown id or a
    // template whose thing type does not exist (the template stays).
    AttachedEffectPtr getById(uint16_t id);
    // The new template; null, logged, when the id is taken. The thing id is
    // checked only when copies are made.
    AttachedEffectPtr registerByThing(uint16_t id, const std::string& name, uint16_t thingId, ThingCategory category);
    // The new template of an image ("png" is added to a path without it);
    // null, logged, when the id is taken or the file does not exist.
    AttachedEffectPtr registerByImage(uint16_t id, const std::string& name, const std::string& path, bool smooth);
    void remove(uint16_t id) { m_effects.erase(id); }
    void clear() { m_effects.clear(); }

    size_t size() const { return m_effects.size(); }

private:
    boost::unordered_flat_map<uint16_t, AttachedEffectPtr> m_effects;
};

extern AttachedEffectManager g_attachedEffects;
