// The drawing of attached effects: the animation phase, the waves, the move
// animation and the draw into the calling thread's current pool.

#include "attachedeffect.h"

#include <client/assets/lightview.h>
#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

// ThingType::getAnimationPhases, without a call on the draw path.
int attachedEffectPhaseCount(const ThingType& type)
{
    // The moving animator's count wins when there is one; otherwise the type's total counts.
    const PhaseAnimator* moving = type.getMovingAnimator();
    return moving ? moving->getPhaseCount() : type.getTotalAnimationPhases();
}

}

int AttachedEffect::Bounce::value(float scale) const
{
    // With minHeight 2, height 10, speed 100 and scale 1, the period is 20: tick 0 gives 2, tick 5
    // gives 7, tick 10 gives the peak 12, tick 15 gives 7 again. Scale 2 doubles both the height
    // and the period.
    const float high = height * scale;
    const float low = minHeight * scale;
    // A period under one unit (a tiny pool scale) would divide by zero: the
    // wave then rests at its bottom.
    const auto period = static_cast<int64_t>(height * (2 * scale));
    if (period <= 0 || speed == 0)
        return static_cast<int>(low);
    // A larger speed value makes a slower wave: at 200 the clock counts half of each tick, at 50
    // it counts double.
    const auto t = static_cast<int64_t>(static_cast<double>(timer.ticksElapsed()) * (100.0 / speed));
    // The remainder is taken in integers before the change to float, so a long-running timer loses
    // no precision.
    const auto rest = static_cast<float>(t % period);
    return static_cast<int>(high - std::abs(high - rest) + low);
}

// The steps of `step` ticks since the animation timer started; in 32 bits
// while the ticks fit, which divides several times faster.
int64_t AttachedEffect::phaseStepsElapsed(uint32_t step) const
{
    // The step must not be 0; computePhase holds it to at least 1.
    const int64_t ticks = m_animationTimer.ticksElapsed();
    if (ticks >= 0 && ticks <= std::numeric_limits<uint32_t>::max())
        return static_cast<uint32_t>(ticks) / step;
    return ticks / step;
}

[[gnu::always_inline]] inline int AttachedEffect::computePhase(const ThingType* type)
{
    // An image has no type to ask: its frame number serves as the phase, so loops are counted on
    // it too. The texture returned by getTextureAt is not used here, as drawTexture fetches the
    // frame itself.
    if (m_texture) {
        if (m_texture->isAnimatedTexture())
            static_cast<const AnimatedTexture&>(*m_texture).getTextureAt(m_frame, m_animationTimer);
        return static_cast<int>(m_frame);
    }
    if (!type)
        return 0;

    const float speed = m_speed * 0.01f;
    // The idle animator goes first, and the moving one is used only for types that always animate.
    if (PhaseAnimator* idle = type->getIdleAnimator())
        return idle->getPhaseAt(m_animationTimer, speed);
    if (type->isAnimateAlways() && type->getMovingAnimator())
        return type->getMovingAnimator()->getPhaseAt(m_animationTimer, speed);

    if (type->getCategory() == ThingCategoryEffect) {
        const int count = attachedEffectPhaseCount(*type);
        if (count <= 0 || m_speed == 0)
            return 0;
        // E x (100 / speed), truncated: exactly the integer quotient. Most
        // effects run at speed 100 and need no division for it.
        const uint32_t ticksPerFrame = g_gameConfig.getEffectTicksPerFrame();
        // With 100 ticks per frame, speed 200 gives a step of 50 and speed 30 gives 333. The lower
        // bound of 1 keeps the division in phaseStepsElapsed valid.
        const uint32_t step = std::max<uint32_t>(1, m_speed == 100 ? ticksPerFrame : ticksPerFrame * 100 / m_speed);
        // Holding the phase to the last one means a late draw still lands on it instead of running
        // past the end. The restart then brings phase 0 on a following tick, which advancePhase
        // counts as a loop. A type with a single phase never leaves 0, so it counts none.
        const int phase = static_cast<int>(std::min<int64_t>(phaseStepsElapsed(step), count - 1));
        if (phase == count - 1)
            m_animationTimer.restart();
        return phase;
    }

    if (type->getCategory() == ThingCategoryCreature && type->isAnimateAlways()) {
        const int count = type->getAnimationPhases();
        if (count <= 0 || m_speed == 0)
            return 0;
        // One cycle takes about a second at speed 100: 8 phases last 125 ms each, or 250 ms at
        // speed 50. The global clock is used instead of the effect's timer, so effects with equal
        // counts and speeds move in step.
        const auto period = std::max<int64_t>(1, std::llround(1000.0 / (count * (m_speed * 0.01))));
        return static_cast<int>((g_clock.millis() % (count * period)) / period);
    }
    return 0;
}

AttachedEffect::PhaseState AttachedEffect::advancePhase(const ThingType* type)
{
    // The lock must cover computePhase as well, since that can restart the timer.
    const std::scoped_lock lock(m_phaseLock.lock);
    const int64_t now = g_clock.millis();
    // Computing again within the same tick could give phase 0 right after the last phase restarted
    // the timer, so passes of one frame would differ.
    if (now == m_phaseTick)
        return m_phaseState;
    m_phaseTick = now;

    // An effect whose loops ran out stays finished until its owner lets it
    // go; counting on would turn it endless.
    if (m_loop == 0) {
        m_phaseState.finished = true;
        return m_phaseState;
    }
    const int phase = computePhase(type);
    // Only a change to phase 0 counts. With one loop left, phases 0, 1, 2, 0 finish the effect at
    // the second 0, which is then not drawn; the first 0 equals the initial m_lastPhase and is
    // passed over.
    if (m_loop > 0 && phase != m_lastPhase) {
        m_lastPhase = phase;
        if (phase == 0)
            --m_loop;
    }
    m_phaseState = PhaseState{phase, m_frame, m_loop == 0};
    return m_phaseState;
}

ThingType* AttachedEffect::getThingType() const
{
    if (m_thingId == 0 || m_category >= ThingInvalidCategory)
        return nullptr;
    const ThingTypeTable& types = g_things.getThingTypes(m_category);
    return m_thingId < types.size() ? types[m_thingId] : nullptr;
}

// Inlined into its one caller, as computePhase is into its: a draw of an
// effect is a few calls deep already.
[[gnu::always_inline]] inline bool AttachedEffect::drawOwn(
    const Point& dest, bool onTopPass, LightView* lightView, bool drawThings, ThingType* type, uint8_t opacityPercent, bool& finished)
{
    // The tests up to the pool type come before advancePhase, so a pass that does not show the
    // effect leaves its clock and loop count alone.
    const DirControl& control = getDirControl(m_direction);
    if (onTopPass != control.onTop)
        return false;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return false;
    const DrawPoolType poolType = pool->getType();
    if (!m_canDrawOnUI && poolType == DrawPoolType::ForegroundUI)
        return false;

    const PhaseState state = advancePhase(type);
    finished = state.finished;
    if (state.finished)
        return false;
    // Without a texture the type is not null here, because draw calls this only when it has one of
    // the two.
    if (!m_texture && (type->isNull() || attachedEffectPhaseCount(*type) == 0))
        return false;

    // Kept from before the pulse changes the pool's scale, to put it back at the end.
    const float scale = pool->getScaleFactor();
    // Shaders, opacity and waves are rare: one test passes them all by.
    const bool drawState = drawThings && (m_shader || opacityPercent < 100 || (m_activeWaves & (kPulseWave | kFadeWave)));
    if (drawState)
        applyDrawState(*pool, scale, opacityPercent);

    // Read again because a pulse may have changed it. At scale 2 an offset of 8 moves the drawing
    // 16 pixels.
    const float drawScale = pool->getScaleFactor();
    Point at(dest.x - static_cast<int>(control.offset.x * drawScale), dest.y - static_cast<int>(control.offset.y * drawScale));
    if (!m_moveOffset.isNull() || (m_activeWaves & kBounceWave))
        at += animationShift(drawScale);
    // The light sits at the owner's point, so offsets, moves and bounces do not shift it.
    if (lightView && m_light.intensity > 0)
        lightView->addLightSource(dest, m_light);

    const DrawOrder order = pool->getDrawOrder();
    if (poolType == DrawPoolType::Map)
        pool->setDrawOrder(m_drawOrder);
    if (!m_texture)
        type->draw(at, 0, m_direction, 0, 0, state.phase, Color::white, drawThings, lightView);
    else if (drawThings)
        drawTexture(at.x, at.y, state.frame, drawScale);
    pool->setDrawOrder(order);

    // The pulse's scale and the fade's opacity are undone here, or the attached effects drawn next
    // would take them on.
    if (drawState) {
        if (m_activeWaves & kPulseWave)
            pool->setScaleFactor(scale);
        if (m_activeWaves & kFadeWave)
            pool->setOpacity(1.0f);
    }
    return true;
}

bool AttachedEffect::draw(const Point& dest, bool onTopPass, LightView* lightView, bool drawThings, uint8_t opacityPercent)
{
    if (m_transform)
        return false;
    ThingType* type = getThingType();
    bool finished = false;
    if (m_texture || type) {
        // A lights-only pass stops here because drawLight visits the attached effects itself;
        // going on would visit them twice.
        if (!drawOwn(dest, onTopPass, lightView, drawThings, type, opacityPercent, finished) || !drawThings)
            return finished;
    } else if (!drawThings) {
        return false;
    }
    // An effect with neither image nor type still draws what is attached to it. The results are
    // dropped, so a finished attached effect stays in the list undrawn.
    for (const AttachedEffectPtr& effect : m_attachedEffects)
        effect->draw(dest, onTopPass, lightView, true);
    return finished;
}

void AttachedEffect::applyDrawState(DrawPool& pool, float scale, uint8_t opacityPercent) const
{
    if (m_shader)
        pool.setShaderProgram(m_shader.get(), true);
    if (opacityPercent < 100)
        pool.setOpacity(opacityPercent * 0.01f, true);
    // A pulse value of 20 at scale 1 gives 1.2. At scale 2 the wave doubles to 40 and gives 2.4,
    // the same proportion.
    if (m_activeWaves & kPulseWave)
        pool.setScaleFactor(m_pulse.value(scale) * 0.01f + scale);
    // The clamp is needed because the wave's bottom and height together can pass 100, and the
    // pool's scale enlarges them further.
    if (m_activeWaves & kFadeWave)
        pool.setOpacity(std::clamp(m_fade.value(scale) * 0.01f, 0.0f, 1.0f));
}

Point AttachedEffect::animationShift(float scale) const
{
    Point shift;
    if (!m_moveOffset.isNull()) {
        // A move of 64 pixels over 500 ticks stands at 32 after 250, or 64 at scale 2, and rests
        // at its end once the duration has passed.
        const float progress =
            m_duration == 0 ? 1.0f : std::min(static_cast<float>(m_animationTimer.ticksElapsed()) / static_cast<float>(m_duration), 1.0f);
        shift.x = static_cast<int>(static_cast<int>(m_moveOffset.x * progress) * scale);
        shift.y = static_cast<int>(static_cast<int>(m_moveOffset.y * progress) * scale);
    }
    if (m_activeWaves & kBounceWave) {
        const int bounce = m_bounce.value(scale);
        shift -= Point(bounce, bounce);
    }
    return shift;
}

void AttachedEffect::drawTexture(int x, int y, uint32_t frame, float scale)
{
    const Size size = m_size.width == -1 && m_size.height == -1 ? m_texture->getSize() : m_size;
    TexturePtr frameTexture = m_texture;
    if (m_texture->isAnimatedTexture()) {
        const auto& animation = static_cast<const AnimatedTexture&>(*m_texture);
        if (animation.getFrameCount() == 0)
            return;
        // The frame is held to the last one, so a number past the end cannot index outside the
        // animation.
        frameTexture = animation.getFrame(std::min<size_t>(frame, animation.getFrameCount() - 1));
    }
    const Rect destRect(x, y, static_cast<int>(size.width * scale), static_cast<int>(size.height * scale));
    g_drawPool.addTexturedRect(destRect, frameTexture, Rect(Point(0, 0), frameTexture->getSize()), Color::white);
}

void AttachedEffect::drawLight(const Point& dest, LightView* lightView)
{
    if (!lightView)
        return;
    // Passing the direction's own on-top setting makes the pass test in drawOwn succeed. A
    // transform effect adds no light of its own, but the loop still reaches its attached effects.
    draw(dest, getDirControl(m_direction).onTop, lightView, false);
    for (const AttachedEffectPtr& effect : m_attachedEffects)
        effect->drawLight(dest, lightView);
}
