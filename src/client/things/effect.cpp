/*
 * Draws a short effect from the time since its start timer was restarted, without state that is
 * stepped per frame. onAppear sets the duration and restarts the timer; draw then derives the
 * phase from that timer and, unless the pattern is fixed, the pattern from the distance to the
 * map's centre. With animation records the timing comes from the type's animator, without them
 * from the configured ticks per phase. The id has to be set before the position, as setPosition
 * ignores an effect without one.
 */
#include "effect.h"

#include "effectalphasource.h"
#include "thingsworld.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/version/gameversion.h>
#include <framework/core/logger.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

// The one effect that plays four times slower without animation records.
constexpr uint32_t kSlowEffectId = 33;
constexpr int kSlowEffectFactor = 4;

// The remainder of a signed distance in 0..count-1.
uint8_t wrappedRemainder(int64_t value, int count)
{
    // The C++ remainder takes the sign of the value, so a negative one is lifted by count: -1 with
    // 4 gives -1 and then 3. The count must be above 0.
    const int64_t rest = value % count;
    return static_cast<uint8_t>(rest < 0 ? rest + count : rest);
}

}

ThingType* Effect::getThingType() const
{
    const ThingTypeTable& types = g_things.getThingTypes(ThingCategoryEffect);
    return m_clientId < types.size() ? types[m_clientId] : nullptr;
}

void Effect::setId(uint32_t id)
{
    if (id > 0 && id < g_things.getThingTypes(ThingCategoryEffect).size())
        m_clientId = static_cast<uint16_t>(id);
}

void Effect::setFixedPattern(uint8_t x, uint8_t y)
{
    m_patternX = x;
    m_patternY = y;
    m_fixedPattern = true;
}

void Effect::setPosition(const Position& position)
{
    if (m_clientId == 0)
        return;
    Thing::setPosition(position);
    if (m_fixedPattern)
        return;
    const ThingType* type = getThingType();
    const int patternsX = type ? type->getNumPatternX() : 0;
    const int patternsY = type ? type->getNumPatternY() : 0;
    // The position is already stored at this point; only the pattern stays as it was. The check
    // also keeps the remainders below from dividing by zero.
    if (patternsX == 0 || patternsY == 0) {
        g_logger.warning("Failed to send magic effect {}. No sprites declared.", m_clientId);
        return;
    }
    m_patternX = static_cast<uint8_t>(static_cast<uint32_t>(position.x) % static_cast<uint32_t>(patternsX));
    m_patternY = static_cast<uint8_t>(static_cast<uint32_t>(position.y) % static_cast<uint32_t>(patternsY));
}

int64_t Effect::ticksPerPhase() const
{
    // At least 1, since computePhase divides by the result.
    const int64_t ticks = std::max<int64_t>(1, g_gameConfig.getEffectTicksPerFrame());
    return m_clientId == kSlowEffectId ? ticks * kSlowEffectFactor : ticks;
}

void Effect::onAppear()
{
    if (g_gameVersion.getFeature(Zmb::GameAnimationRecords)) {
        const ThingType* type = getThingType();
        PhaseAnimator* animator = type ? type->getIdleAnimator() : nullptr;
        if (!animator)
            return;
        // The duration has 16 bits: 70000 ms is held at 65535 instead of wrapping to 4464.
        m_duration = static_cast<uint16_t>(std::min(animator->getTotalDuration(), 65535));
        if (animator->getLoopCount() == 0 || animator->getLoopCount() == -1)
            m_permanent = true;
    } else {
        // At 100 ticks per frame, 8 phases last 800 ms, or 3200 ms for effect 33.
        m_duration = static_cast<uint16_t>(std::min<int64_t>(ticksPerPhase() * getAnimationPhases(), 65535));
    }
    m_startTimer.restart();
}

int Effect::computePhase(ThingType& type)
{
    if (!m_animate)
        return 0;
    if (g_gameVersion.getFeature(Zmb::GameAnimationRecords)) {
        PhaseAnimator* animator = type.getIdleAnimator();
        return animator ? animator->getPhaseAt(m_startTimer, 1.0f) : -1;
    }
    const int phases = type.getAnimationPhases();
    // The last phase stays once the time is over: 950 ms at 100 ms per phase gives 9, which is
    // held to 7 with 8 phases.
    return static_cast<int>(std::min<int64_t>(m_startTimer.ticksElapsed() / ticksPerPhase(), std::max(phases - 1, 0)));
}

std::pair<uint8_t, uint8_t> Effect::getDrawnPattern() const
{
    const ThingType* type = getThingType();
    const int patternsX = type ? type->getNumPatternX() : 0;
    const int patternsY = type ? type->getNumPatternY() : 0;
    if (m_fixedPattern || patternsX <= 0 || patternsY <= 0)
        return {m_patternX, m_patternY};
    const Position central = thingsWorld().getCentralPosition();
    // Widened before subtracting, so that no pair of coordinates overflows.
    const int64_t dx = static_cast<int64_t>(m_position.x) - central.x;
    const int64_t dy = static_cast<int64_t>(m_position.y) - central.y;
    if (g_gameVersion.getFeature(Zmb::GameEffectPatternByDistance))
        return {wrappedRemainder(dx, patternsX), wrappedRemainder(dy, patternsY)};
    // As the distance is read unsigned: x runs backwards over the squares.
    const uint32_t offset = static_cast<uint32_t>(dx) % static_cast<uint32_t>(patternsX);
    // With 4 patterns, x distances of 0, 1, 2 and 3 give 1, 0, 3 and 2. A y distance of -1 is read
    // as 4294967295, which gives 3 with 4 patterns but 0 with 3.
    return {wrappedRemainder(1 - static_cast<int64_t>(offset), patternsX),
        static_cast<uint8_t>(static_cast<uint32_t>(dy) % static_cast<uint32_t>(patternsY))};
}

void Effect::draw(const Point& dest, bool drawThings, LightView* lightView)
{
    ThingType* type = getThingType();
    if (!type || !m_drawable || m_clientId == 0 || type->getOpacity() <= kInvisibleAlpha || getOwnerHiddenCount() > 0)
        return;
    if (m_startTimer.ticksElapsed() < m_delay)
        return;
    const int phase = computePhase(*type);
    // -1 says that the type has no animator to time the effect by.
    if (phase < 0)
        return;
    const auto [patternX, patternY] = getDrawnPattern();
    if (type->isNull() || type->getAnimationPhases() == 0)
        return;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;

    if (drawThings) {
        if (g_drawPool.getCurrentType() == DrawPoolType::Map) {
            // Without the source feature the stored kind is not used, and the effect fades as an
            // own spell.
            const uint8_t source = g_gameVersion.getFeature(Zmb::GameEffectSource) ? m_sourceKind : kOwnSpell;
            // The two settings multiply: 0.5 for all effects and 0.5 for this kind draw it at
            // 0.25.
            const float alpha = effectAlphaSource().getEffectAlpha() * effectAlphaSource().getEffectAlpha(source);
            if (alpha < 1.0f)
                pool->setOpacity(alpha, true);
        }
        setShaderForNextDraw();
    }
    type->draw(dest, 0, patternX, patternY, 0, phase, Color::white, drawThings, lightView);
}
