// The magic effects of a tile: a repeated effect is admitted only once the
// older one has played a third of its phases, and then starts late enough
// not to draw over it; with effect optimisation on, narrower older effects
// are hidden instead.

#include "tile.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/things/effect.h>
#include <framework/app/graphicalapplication.h>
#include <framework/core/clock.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <limits>

namespace {

// Below this frame rate an optimising application thins effects out.
constexpr uint16_t kSmoothEffectFps = 58;

bool isEffectOptimizationActive()
{
    if (g_app.isEffectOptimizationForced())
        return true;
    const uint16_t fps = g_app.getFps();
    return g_app.isOptimized() && fps <= g_app.getMaxFps() && fps < kSmoothEffectFps;
}

Size typeSizeOf(const Effect& effect)
{
    const ThingType* type = effect.getThingType();
    return type ? type->getSize() : Size(-1, -1);
}

// The milliseconds of one phase of the new effect's type.
int64_t ticksPerPhaseOf(const Effect& effect)
{
    const ThingType* type = effect.getThingType();
    const PhaseAnimator* animator = type ? type->getIdleAnimator() : nullptr;
    if (!animator || animator->getDurations().empty())
        return g_gameConfig.getEffectTicksPerFrame();
    uint16_t shortest = std::numeric_limits<uint16_t>::max();
    for (const PhaseAnimator::Duration& duration : animator->getDurations())
        shortest = std::min(shortest, duration.minimum);
    return shortest;
}

}

void Tile::addEffect(const EffectPtr& effect)
{
    if (!m_effects)
        m_effects = std::make_unique<std::vector<EffectPtr>>();
    if (!admitEffect(*effect))
        return;
    if (effect->isTopEffect())
        m_effects->push_back(effect);
    else
        m_effects->insert(m_effects->begin(), effect);
    applyThingFlags(effect);
    effect->setPosition(m_position);
    effect->setStackPos(0);
    effect->onAppear();
}

bool Tile::admitEffect(Effect& effect) const
{
    const bool optimize = isEffectOptimizationActive();
    const Size size = typeSizeOf(effect);
    const int64_t now = g_clock.millis();
    const int phases = std::max(1, effect.getAnimationPhases() / 3);
    // The window is a 16-bit product, as the effect timings are.
    const auto window = static_cast<uint16_t>(phases * ticksPerPhaseOf(effect));
    const float delayFactor = optimize ? 2.0f / 3.0f : 1.0f / 3.0f;

    for (const EffectPtr& older : *m_effects) {
        if (!older->canDraw())
            continue;
        if (optimize) {
            const Size olderSize = typeSizeOf(*older);
            if (olderSize.width < size.width || olderSize.height < size.height) {
                older->setDrawable(false);
                continue;
            }
        } else if (older->getId() != effect.getId()) {
            continue;
        }
        const int64_t olderStart = older->getStartTimer().startTicks();
        if (now - olderStart <= window)
            return false;
        const int64_t delay = olderStart + static_cast<int>(older->getDuration() * delayFactor) - now;
        effect.setDelay(static_cast<uint16_t>(std::clamp<int64_t>(delay, 0, std::numeric_limits<uint16_t>::max())));
    }
    return true;
}

void Tile::removeExpiredEffects()
{
    if (!m_effects)
        return;
    std::erase_if(*m_effects, [](const EffectPtr& effect) { return effect->getStartTimer().ticksElapsed() >= effect->getDuration(); });
}
