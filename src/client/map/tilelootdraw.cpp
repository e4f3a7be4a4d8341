// The animated highlight over a tile whose items hold loot: the sprite of
// the server's effect 252, shown while the scripts want it.

#include "tile.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/things/sessionstate.h>
#include <framework/core/clock.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/lua/luainterface.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>

namespace {

// Also the index into the effect types, so lootHighlightType needs a table of at least 253 entries
// before it looks the type up.
constexpr uint16_t kLootHighlightType = 252;

// The scripts' answer, asked at most once per clock millisecond: every tile
// drawn within it gets the same. No answer, or one that is no boolean,
// means yes.
bool isLootHighlightShown()
{
    const int64_t now = g_clock.millis();
    if (now == g_sessionState.getLootHighlightAskTime())
        return g_sessionState.isLootHighlightShown();
    bool shown = true;
    const int results = g_lua.luaCallGlobalField("g_game", "shouldShowLootHighlightEffect");
    if (results > 0) {
        // The first result lies deepest: with two results it is at -2 and the other is ignored.
        // Popping them all afterwards leaves the Lua stack as it was.
        if (g_lua.isBoolean(-results))
            shown = g_lua.toBoolean(-results);
        g_lua.pop(results);
    }
    g_sessionState.setLootHighlightAnswer(now, shown);
    return shown;
}

ThingType* lootHighlightType()
{
    if (g_things.getThingTypes(ThingCategoryEffect).size() <= kLootHighlightType)
        return nullptr;
    ThingType* type = g_things.getThingTypePtr(kLootHighlightType, ThingCategoryEffect);
    return type && !type->isNull() ? type : nullptr;
}

int patternOf(int coordinate, int patterns)
{
    // At least 1, to avoid a division by zero. A C++ remainder keeps the sign, so -1 with four
    // patterns gives -1 first, then 3 once the count is added.
    const int count = std::max(1, patterns);
    return ((coordinate % count) + count) % count;
}

}

void Tile::drawLootHighlight(const Point& dest, uint8_t elevation, LightView* lightView)
{
    if (!isLootHighlightShown())
        return;
    if (!m_hasLootHighlight) {
        // The restart is only noted here and carried out by the next call that has loot and a type
        // to draw, so the animation begins when it is shown.
        m_lootAnimationRestart = true;
        return;
    }
    ThingType* type = lootHighlightType();
    if (!type)
        return;
    if (m_lootAnimationRestart) {
        m_lootAnimationStart.restart();
        m_lootAnimationRestart = false;
    }

    DrawPool* pool = g_drawPool.getCurrentPool();
    const float scale = pool ? pool->getScaleFactor() : 1.0f;
    const int offset = static_cast<int>(static_cast<float>(elevation) * scale);
    if (pool)
        pool->setDrawOrder(DrawOrder::Third);
    type->draw(Point(dest.x - offset, dest.y - offset), 0, patternOf(m_position.x, type->getNumPatternX()),
        patternOf(m_position.y, type->getNumPatternY()), 0, lootHighlightPhase(*type), Color::white, true, lightView);
    if (pool)
        pool->setDrawOrder(DrawOrder::First);
}

// Takes the phase from the idle animator, or the moving one for types that always animate. With
// neither, effect types run on the tile's own timer and other types stay at phase 0.
int Tile::lootHighlightPhase(const ThingType& type)
{
    PhaseAnimator* animator = type.getIdleAnimator();
    if (!animator && type.isAnimateAlways())
        animator = type.getMovingAnimator();
    if (animator)
        return animator->getPhaseAt(m_lootAnimationStart, 1.0f);

    const int phases = type.getAnimationPhases();
    if (type.getCategory() != ThingCategoryEffect || phases <= 0)
        return 0;
    const int64_t ticksPerPhase = std::max<int64_t>(1, g_gameConfig.getEffectTicksPerFrame());
    // With 8 phases of 100 ms, 250 ms gives phase 2, and 900 ms is capped at 7. That call also
    // restarts the timer, so a second call straight after it gives 0.
    const int phase = static_cast<int>(std::min<int64_t>(phases - 1, m_lootAnimationStart.ticksElapsed() / ticksPerPhase));
    // The last phase shows once, then the highlight starts over.
    if (phase == phases - 1)
        m_lootAnimationStart.restart();
    return phase;
}
