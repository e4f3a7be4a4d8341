/*
 * Turns an item's id, count and position into the sprite pattern and animation phase it is drawn
 * with, and keeps its decay clock. setCount and a position change store the patterns that draw,
 * drawLight and getExactSize reuse later; setId alone does not refresh them. The clock is a number
 * of seconds while it stands still and an absolute end in milliseconds while it runs, and
 * m_durationRunning tells which of the two counts.
 */
#include "item.h"

#include "thingsworld.h"

#include <client/assets/phaseanimator.h>
#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/version/gameversion.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/graphics/gl/painter.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <mutex>

namespace {

constexpr uint16_t kFirstVersionWithoutSubType = 863;

// The stackable 4 x 2 patterns: the first count of each pattern.
struct StackPattern
{
    int fromCount;
    uint8_t x;
    uint8_t y;
};
// Sorted from the highest count down, because the first row that the count reaches wins: 30 misses
// 50 and takes the row of 25, pattern (2, 1).
constexpr std::array<StackPattern, 5> kStackPatterns = {{{50, 3, 1}, {25, 2, 1}, {10, 1, 1}, {5, 0, 1}, {1, 0, 0}}};

constexpr std::array<uint8_t, 21> kFluidColors = {0, 1, 7, 3, 3, 2, 4, 3, 5, 6, 7, 2, 5, 3, 5, 6, 3, 3, 8, 10, 9};

bool isItemTypeId(uint32_t id)
{
    return id > 0 && id < g_things.getThingTypes(ThingCategoryItem).size();
}

// A type's animation setting read as at least one millisecond: no phase
// divides by zero.
int64_t ticksPerFrame(uint16_t configured)
{
    return std::max<int64_t>(1, configured);
}

}

ItemPtr Item::create(int id)
{
    auto item = std::make_shared<Item>();
    item->setId(id < 0 ? 0 : static_cast<uint32_t>(id));
    return item;
}

ItemPtr Item::clone() const
{
    // The member copy takes the absolute end of the decay clock along, so a running copy runs out
    // at the same moment as this item.
    auto copy = std::make_shared<Item>(*this);
    LuaObject::copyFields(*copy, *this);
    copy->copyAttachments(*this);
    return copy;
}

void Item::setId(uint32_t id)
{
    // An id that names no type clears the old one, where Effect::setId would keep it.
    m_clientId = isItemTypeId(id) ? static_cast<uint16_t>(id) : 0;
}

ThingType* Item::getThingType() const
{
    const ThingTypeTable& types = g_things.getThingTypes(ThingCategoryItem);
    return m_clientId < types.size() ? types[m_clientId] : nullptr;
}

// Only the layer is taken from the caller; patterns and phase are the item's own. In stepping mode
// the call can advance the animation, as a draw does.
int Item::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    (void)xPattern;
    (void)yPattern;
    (void)zPattern;
    (void)animationPhase;
    ThingType* type = getThingType();
    return type ? type->getExactSize(layer, m_patternX, m_patternY, m_patternZ, calculateAnimationPhase()) : 0;
}

void Item::onPositionChange(const Position& newPosition, const Position& oldPosition)
{
    (void)newPosition;
    (void)oldPosition;
    calculatePatterns();
}

void Item::setCount(int count)
{
    m_countOrSubType = static_cast<uint16_t>(count);
    calculatePatterns();
}

int Item::getCount() const
{
    return isStackable() ? m_countOrSubType : 1;
}

int Item::getSubType() const
{
    if (isSplash() || isFluidContainer())
        return m_countOrSubType;
    return g_gameVersion.getClientVersion() < kFirstVersionWithoutSubType ? 1 : 0;
}

int Item::getClothSlot() const
{
    const ThingType* type = getThingType();
    return type ? type->getClothSlot() : 0;
}

int Item::fluidColorIndex(int fluid)
{
    // A value outside the table gives 0 instead of reading past its end.
    return fluid >= 0 && fluid < static_cast<int>(kFluidColors.size()) ? kFluidColors[static_cast<size_t>(fluid)] : 0;
}

void Item::calculatePatterns()
{
    // The branches below return early and rely on this reset: a missing type, a stack count of 0
    // or a hangable item on a tile without hooks keeps pattern 0.
    m_patternX = m_patternY = m_patternZ = 0;
    const ThingType* type = getThingType();
    if (!type)
        return;
    const int patternsX = type->getNumPatternX();
    const int patternsY = type->getNumPatternY();

    if (type->isStackable() && patternsX == 4 && patternsY == 2) {
        for (const StackPattern& pattern : kStackPatterns) {
            if (m_countOrSubType >= pattern.fromCount) {
                // In the lowest row the count itself picks x: 1 to 4 give 0 to 3, and 5 to 9 never
                // get here, as the row of 5 matches first.
                m_patternX = pattern.fromCount == 1 ? static_cast<uint8_t>(std::min<int>(m_countOrSubType, 4) - 1) : pattern.x;
                m_patternY = pattern.y;
                break;
            }
        }
        return;
    }

    if (type->isHangable()) {
        const ThingsWorld::TileHooks hooks = thingsWorld().getTileHooks(m_position);
        // The south hook wins when a tile has both. A type with too few patterns for its hook
        // falls back to 0.
        if (hooks.hookSouth)
            m_patternX = patternsX >= 2 ? 1 : 0;
        else if (hooks.hookEast)
            m_patternX = patternsX >= 3 ? 2 : 0;
        return;
    }

    if (type->isSplash() || type->isFluidContainer()) {
        int fluid = m_countOrSubType;
        if (g_gameVersion.getFeature(Zmb::GameFluidColorTable))
            fluid = fluidColorIndex(fluid);
        // The fluid number runs through the patterns row by row, four to a row: 6 gives x 2 and y
        // 1 in a 4 x 2 type. Types with fewer patterns wrap around, and max keeps a count of 0
        // from dividing by zero.
        m_patternX = static_cast<uint8_t>((fluid % 4) % std::max(patternsX, 1));
        m_patternY = static_cast<uint8_t>((fluid / 4) % std::max(patternsY, 1));
        return;
    }

    // Positions out of the map are 65535 and up: no negative remainders.
    m_patternX = static_cast<uint8_t>(static_cast<uint32_t>(m_position.x) % static_cast<uint32_t>(std::max(patternsX, 1)));
    m_patternY = static_cast<uint8_t>(static_cast<uint32_t>(m_position.y) % static_cast<uint32_t>(std::max(patternsY, 1)));
    m_patternZ = static_cast<uint8_t>(m_position.z % std::max(type->getNumPatternZ(), 1));
}

int Item::calculateAnimationPhase()
{
    ThingType* type = getThingType();
    if (!type)
        return 0;
    const int phases = type->getAnimationPhases();
    if (phases <= 1 || !m_animate)
        return 0;
    if (PhaseAnimator* idle = type->getIdleAnimator())
        return idle->getPhase();

    const int64_t ticks = ticksPerFrame(g_gameConfig.getItemTicksPerFrame());
    const int64_t now = g_clock.millis();
    // The phase comes from the shared clock alone, so items with the same phase count change
    // together and nothing is written. With 3 phases of 500 ms, 1700 ms leaves 200 in the cycle
    // and gives phase 0.
    if (m_async)
        return static_cast<int>((now % (phases * ticks)) / ticks);

    // The check and the step must be under one lock: a second task that draws the item in the same
    // moment then finds the new change time and does not step again.
    const std::scoped_lock lock(m_phaseLock.lock);
    if (now - m_lastPhaseChange >= ticks) {
        // Moves by one phase however long the last change is ago, so an item that was not drawn
        // for a while goes on from where it stopped.
        m_phase = static_cast<uint8_t>((m_phase + 1) % phases);
        m_lastPhaseChange = now;
    }
    return m_phase;
}

void Item::setDurationTime(uint32_t seconds)
{
    if (seconds == 0) {
        m_durationSeconds = m_maxDurationSeconds = 0;
        // The clock still counts as running, but an end of 0 lies in the past, so getDurationTime
        // reads 0.
        if (m_durationRunning)
            m_durationEnd = 0;
        return;
    }
    m_durationSeconds = seconds;
    // The maximum only grows until a 0 resets it: 60 and then 30 leaves 30 of 60 seconds.
    m_maxDurationSeconds = std::max(m_maxDurationSeconds, seconds);
    if (m_durationRunning)
        m_durationEnd = g_clock.millis() + static_cast<int64_t>(seconds) * 1000;
}

void Item::setDurationRunning(bool running)
{
    if (running == m_durationRunning)
        return;
    m_durationRunning = running;
    const int64_t now = g_clock.millis();
    if (running) {
        m_durationEnd = now + static_cast<int64_t>(m_durationSeconds) * 1000;
        return;
    }
    // Adding 999 rounds up: 2300 ms left become 3299 / 1000 = 3 seconds, and 300 ms are kept as 1
    // instead of being lost. An end that has passed gives 0.
    m_durationSeconds = static_cast<uint32_t>(std::max<int64_t>(0, (m_durationEnd - now + 999) / 1000));
    m_durationEnd = 0;
}

uint32_t Item::getDurationTime() const
{
    if (!m_durationRunning)
        return m_durationSeconds;
    // While running, the time left is worked out from the end at each call and rounded down to
    // whole seconds.
    const int64_t left = m_durationEnd - g_clock.millis();
    return left > 0 ? static_cast<uint32_t>(left / 1000) : 0;
}

void Item::draw(const Point& dest, bool drawThings, LightView* lightView)
{
    if (!canDraw(m_color) || getOwnerHiddenCount() > 0)
        return;
    // Taken once for both passes, so that the mark covers the very phase that was drawn, even if
    // the stepping mode would move on in between.
    const int phase = calculateAnimationPhase();
    internalDraw(phase, dest, m_color, drawThings, false, lightView);

    Color markColor;
    if (isMarked())
        markColor = getMarkedColor();
    else if (isHighlighted())
        markColor = getHighlightColor();
    else
        return;
    // A mark wins over a highlight. The second pass gets no light view, so the item's light is not
    // added twice.
    internalDraw(phase, dest, markColor, drawThings, true, nullptr);
}

void Item::internalDraw(int phase, const Point& dest, const Color& color, bool drawThings, bool marked, LightView* lightView)
{
    DrawPool* const pool = g_drawPool.getCurrentPool();
    ThingType* type = getThingType();
    if (!pool || !type)
        return;
    if (marked) {
        // Without a painter or its shader, the marked pass still draws the sprite in the mark's
        // colour.
        if (PainterShaderProgram* silhouette = g_painter ? g_painter->getReplaceColorShader() : nullptr)
            pool->setShaderProgram(silhouette, true);
        type->draw(dest, 0, m_patternX, m_patternY, m_patternZ, phase, color, drawThings, lightView);
        pool->resetShaderProgram();
        return;
    }
    drawAttachedEffect(dest, dest, lightView, false);
    setShaderForNextDraw();
    type->draw(dest, 0, m_patternX, m_patternY, m_patternZ, phase, color, drawThings, lightView);
    // Reset before the attachments that follow, so that the item's shader does not carry over to
    // them.
    pool->resetShaderProgram();
    drawAttachedEffect(dest, dest, lightView, true);
    drawAttachedParticlesEffect(dest);
}

void Item::drawLight(const Point& dest, LightView* lightView)
{
    if (!lightView)
        return;
    // Phase 0 is enough here and leaves the stepping animation untouched; with drawThings false
    // the type is asked for its light and not its sprite.
    if (ThingType* type = getThingType())
        type->draw(dest, 0, m_patternX, m_patternY, m_patternZ, 0, Color::white, false, lightView);
    drawAttachedLightEffect(dest, lightView);
}
