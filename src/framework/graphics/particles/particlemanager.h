#pragma once

#include "declarations.h"

#include <boost/unordered/unordered_flat_map.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The particle effect types and particle types that scripts import from
// particle documents (".zbps"), and every running effect, advanced once a
// poll of the logic thread. Effects are created by type name for whoever
// draws them; the manager keeps advancing an effect until it has ended,
// whether anyone still draws it or not.
//
// Everything here runs on the logic thread; drawing runs while the logic
// thread records the draw pools, which never overlaps a poll.
class ParticleManager
{
    struct NameHash
    {
        using is_transparent = void;
        size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
    };

public:
    template<typename T>
    using NameMap = boost::unordered_flat_map<std::string, T, NameHash, std::equal_to<>>;
    using EffectTypeMap = NameMap<ParticleEffectTypePtr>;

    // Registers the document's effect types and particle types, each
    // replacing an earlier one of its name. A document that cannot be read
    // or loaded is logged and answers false; what it registered before the
    // failure stays.
    bool importParticle(std::string file);
    // A running effect of the registered type, kept and advanced from now
    // on; null, logged, when it cannot be built.
    ParticleEffectPtr createEffect(std::string_view name);
    // No longer advanced; its holders keep it as it is.
    void removeEffect(const ParticleEffectPtr& effect);
    void poll();
    // Forgets every effect and type; effects held elsewhere stay as they are,
    // no longer advanced.
    void terminate();

    const EffectTypeMap& getEffectsTypes() const { return m_effectTypes; }
    ParticleTypePtr getParticleType(std::string_view name) const;
    const std::vector<ParticleEffectPtr>& getEffects() const { return m_effects; }

    // What particles load their textures through and draw into; none until
    // set, and then particle types load no textures and particles draw
    // nothing.
    void setTextureSource(ParticleTextureSource* source) { m_textureSource = source; }
    ParticleTextureSource* getTextureSource() const { return m_textureSource; }
    void setDrawTarget(ParticleDrawTarget* target) { m_drawTarget = target; }
    ParticleDrawTarget* getDrawTarget() const { return m_drawTarget; }

private:
    void registerDocument(const std::string& file);

    std::vector<ParticleEffectPtr> m_effects;
    EffectTypeMap m_effectTypes;
    NameMap<ParticleTypePtr> m_particleTypes;
    ParticleTextureSource* m_textureSource = nullptr;
    ParticleDrawTarget* m_drawTarget = nullptr;
};

extern ParticleManager g_particles;
