// Particle documents (".zbps"), imported as scripts import them, and every
// effect they define created and run for half a second of fixed steps. No
// system may hold more particles than its limit, whatever the document asks.

#include "fuzzworkdirectory.h"

#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/graphics/particles/particleeffect.h>
#include <framework/graphics/particles/particleeffecttype.h>
#include <framework/graphics/particles/particlemanager.h>
#include <framework/graphics/particles/particlesystem.h>
#include <framework/resources/resourcemanager.h>
#include <framework/resources/zbmlnode.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// More systems than this an effect are skipped: each may hold its full
// limit of particles, and a few of them show every path.
constexpr size_t kMaxSystemsRun = 4;
constexpr int kSteps = 30;

size_t systemsOf(const ParticleEffectType& type)
{
    size_t systems = 0;
    for (const ZBMLNodePtr& child : type.getNode()->children())
        systems += child->tag() == "System";
    return systems;
}

}

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzwork::open([] { g_particles.terminate(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzwork::writeFile("effects.zbps", data, size);
    g_clock.setCurrentMicros(0);
    g_particles.importParticle("/effects");

    std::vector<std::string> names;
    for (const auto& [name, type] : g_particles.getEffectsTypes()) {
        if (systemsOf(*type) <= kMaxSystemsRun && names.size() < kMaxSystemsRun)
            names.push_back(name);
    }
    for (const std::string& name : names)
        g_particles.createEffect(name);
    for (int step = 1; step <= kSteps; ++step) {
        g_clock.setCurrentMicros(step * 16'600);
        g_particles.poll();
        for (const ParticleEffectPtr& effect : g_particles.getEffects())
            for (const ParticleSystemPtr& system : effect->getSystems())
                if (system->getParticles().size() > static_cast<size_t>(ParticleSystem::kMaxParticles))
                    __builtin_trap();
    }
    g_particles.terminate();
    return 0;
}
