/*
 * Keeps the attached-effect templates by id and hands out copies of them. The two register
 * functions refuse an id in use, then store a template and return that same object, so settings
 * made on it afterwards reach the copies made later. getById looks the template up, checks its
 * thing id against the loaded types and clones it.
 */
#include "attachedeffectmanager.h"

#include "attachedeffect.h"

#include <client/assets/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>

AttachedEffectPtr AttachedEffectManager::getById(uint16_t id)
{
    const auto found = m_effects.find(id);
    if (found == m_effects.end()) {
        g_logger.error("AttachedEffectManager::getById({}): not found.", id);
        return nullptr;
    }
    const AttachedEffectPtr& effect = found->second;
    // Thing id 0, as image templates have, skips the check. The check is made at each call because
    // the type tables may change after registration.
    if (effect->m_thingId != 0) {
        const ThingCategory category = effect->m_category;
        if (category >= ThingInvalidCategory || effect->m_thingId >= g_things.getThingTypes(category).size()) {
            g_logger.error("AttachedEffectManager::getById({}): invalid thing with id {}.", id, effect->m_thingId);
            return nullptr;
        }
    }
    return effect->clone();
}

AttachedEffectPtr AttachedEffectManager::registerByThing(uint16_t id, const std::string& name, uint16_t thingId, ThingCategory category)
{
    // The first template under an id stays untouched; it must be removed before the id can be used
    // again.
    if (m_effects.contains(id)) {
        g_logger.error("AttachedEffectManager::registerByThing({}, {}): has already been registered.", id, name);
        return nullptr;
    }
    auto effect = std::make_shared<AttachedEffect>();
    effect->m_id = id;
    effect->m_thingId = thingId;
    effect->m_category = category;
    effect->m_name = name;
    m_effects.emplace(id, effect);
    return effect;
}

AttachedEffectPtr AttachedEffectManager::registerByImage(uint16_t id, const std::string& name, const std::string& path, bool smooth)
{
    if (m_effects.contains(id)) {
        g_logger.error("AttachedEffectManager::registerByImage({}, {}): has already been registered.", id, name);
        return nullptr;
    }
    // The path is kept resolved: copies load it later, from whatever script
    // is running then.
    const std::string resolved = g_resources.guessFilePath(g_resources.resolvePath(path), "png");
    // The resolved path is tested, while the error shows the path as the script gave it.
    if (!g_resources.fileExists(resolved)) {
        g_logger.error("AttachedEffectManager::registerByImage({}, {}): Texture({}) not found.", id, name, path);
        return nullptr;
    }
    auto effect = std::make_shared<AttachedEffect>();
    // Only the path and the smooth flag are stored; no texture is loaded for the template here.
    effect->m_texturePath = resolved;
    effect->m_smooth = smooth;
    effect->m_id = id;
    effect->m_name = name;
    m_effects.emplace(id, effect);
    return effect;
}
