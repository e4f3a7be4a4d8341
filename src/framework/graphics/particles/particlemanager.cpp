#include "particlemanager.h"

#include "particleeffect.h"
#include "particleeffecttype.h"
#include "particletype.h"
#include "pruneinorder.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmldocument.h>

bool ParticleManager::importParticle(std::string file)
{
    file = g_resources.guessFilePath(file, "zbps");
    try {
        registerDocument(file);
        return true;
    } catch (const stdext::exception& error) {
        g_logger.error("could not load particles file {}: {}", file, error.what());
        return false;
    }
}

// Effect types are kept unread: a "particle-type" names a particle type
// that may come later in this document or from another one.
void ParticleManager::registerDocument(const std::string& file)
{
    const ZBMLDocumentPtr document = ZBMLDocument::parseFile(file, {});
    for (const ZBMLNodePtr& node : document->children()) {
        if (node->tag() == "Effect") {
            auto effectType = std::make_shared<ParticleEffectType>();
            effectType->load(node);
            m_effectTypes[effectType->getName()] = std::move(effectType);
        } else if (node->tag() == "Particle") {
            auto particleType = std::make_shared<ParticleType>();
            particleType->load(node);
            m_particleTypes[particleType->getName()] = std::move(particleType);
        }
    }
}

ParticleEffectPtr ParticleManager::createEffect(std::string_view name)
{
    try {
        auto effect = std::make_shared<ParticleEffect>();
        const auto found = m_effectTypes.find(name);
        effect->load(found != m_effectTypes.end() ? found->second : nullptr);
        m_effects.push_back(effect);
        return effect;
    } catch (const stdext::exception& error) {
        g_logger.error("failed to create effect '{}': {}", name, error.what());
        return nullptr;
    }
}

// An effect leaves the list at the poll after its last system was dropped.
void ParticleManager::poll()
{
    pruneInOrder(m_effects, [](const ParticleEffectPtr& effect) {
        if (effect->hasFinished())
            return true;
        effect->update();
        return false;
    });
}

void ParticleManager::removeEffect(const ParticleEffectPtr& effect)
{
    std::erase(m_effects, effect);
}

void ParticleManager::terminate()
{
    m_effects.clear();
    m_effectTypes.clear();
    m_particleTypes.clear();
}

ParticleTypePtr ParticleManager::getParticleType(std::string_view name) const
{
    const auto found = m_particleTypes.find(name);
    return found != m_particleTypes.end() ? found->second : nullptr;
}
