// The drawing of a paperdoll over its creature's outfit.

#include "paperdoll.h"

#include <client/assets/outfit.h>
#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/paintershaderprogram.h>

#include <algorithm>
#include <cmath>

// Draws only when the entry's pass matches onTop, so a caller that makes both passes shows the
// look in just one of them. The pool's scale is replaced on the way and put back before either
// later exit.
void Paperdoll::draw(
    const Point& dest, int animationPhase, bool mounted, bool onTop, bool drawThings, const Color& color, LightView* lightView)
{
    ThingType* const type = m_thingType;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!type || !pool || (mounted && !m_showOnMount))
        return;
    // Direction 2 reads entry 2 on foot and entry 6 when mounted.
    const DirControl& entry = getDirControl(m_direction + (mounted ? kFirstMountEntry : 0));
    if (entry.onTop != onTop)
        return;
    const int z = mounted && m_useMountPattern ? 1 : 0;
    if (!m_canDrawOnUI && g_drawPool.getCurrentType() == DrawPoolType::ForegroundUI)
        return;

    auto prepare = [&] {
        if (m_shader)
            pool->setShaderProgram(m_shader.get(), true);
        if (m_opacity < 100)
            pool->setOpacity(m_opacity * 0.01f, true);
    };
    prepare();

    const float scale = pool->getScaleFactor();
    // The offset is subtracted, so positive values move the look left and up. It follows the
    // pool's scale, not the size factor: 8 at scale 0.5 moves it 4 pixels.
    const Point at = dest - Point(static_cast<int>(entry.offset.x * scale), static_cast<int>(entry.offset.y * scale));
    const int phase = animationPhase != 0 ? animationPhase : idlePhase(*type);

    pool->setScaleFactor(m_sizeFactor);
    if (!drawThings) {
        type->draw(at, 0, m_direction, 0, 0, phase, color, false, lightView);
        pool->setScaleFactor(scale);
        return;
    }
    if (!m_onlyAddon)
        type->draw(at, 0, m_direction, 0, 0, phase, color, true, lightView);
    for (int row = 0; row < type->getNumPatternY(); ++row) {
        // Row 0 is the look without addons, and row n needs bit n - 1: addons 2 draws row 2 and
        // skips row 1.
        if (row == 0 ? m_onlyAddon : (m_addons & (1u << (row - 1))) == 0)
            continue;
        if (m_shader)
            pool->setShaderProgram(m_shader.get(), true);
        type->draw(at, 0, m_direction, row, z, phase, color, true, nullptr);
        if (type->getLayers() <= 1)
            continue;
        // The colour layers are multiplied onto the row just drawn, so they must follow it. Normal
        // mode has to return before the next row is drawn.
        pool->setCompositionMode(CompositionMode::Multiply);
        type->draw(at, 4, m_direction, row, z, phase, getOutfitColor(m_headColor), true, nullptr);
        type->draw(at, 1, m_direction, row, z, phase, getOutfitColor(m_bodyColor), true, nullptr);
        type->draw(at, 2, m_direction, row, z, phase, getOutfitColor(m_legsColor), true, nullptr);
        type->draw(at, 3, m_direction, row, z, phase, getOutfitColor(m_feetColor), true, nullptr);
        pool->setCompositionMode(CompositionMode::Normal);
    }
    pool->setScaleFactor(scale);
}

int Paperdoll::idlePhase(ThingType& type)
{
    const float speed = m_speed * 0.01f;
    // An idle animator wins; the moving one serves only types that always animate. Both use this
    // paperdoll's own timer.
    if (PhaseAnimator* idle = type.getIdleAnimator())
        return idle->getPhaseAt(m_animationTimer, speed);
    PhaseAnimator* moving = type.getMovingAnimator();
    const bool always = type.hasFlag(ThingFlagAnimateAlways);
    if (always && moving)
        return moving->getPhaseAt(m_animationTimer, speed);
    const int phases = type.getAnimationPhases();
    // A type of no phases, or a speed of 0, shows its first phase.
    if (!always || type.getCategory() != ThingCategoryCreature || phases <= 0 || speed <= 0)
        return 0;
    // One cycle lasts about a second at speed 1: 4 phases at speed 0.5 get 500 ms each. The
    // minimum of 1 keeps the divisions below from dividing by zero.
    const int64_t ticks = std::max<int64_t>(std::lround(1000.0 / (phases * speed)), 1);
    // Uses the global clock, so paperdolls with equal phase counts and speeds step together. With
    // 4 phases of 500 ms, time 3300 falls at 1300 in the cycle, which is phase 2.
    return static_cast<int>(g_clock.millis() % (phases * ticks) / ticks);
}
