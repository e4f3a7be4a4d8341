/*
 * Places a projectile by elapsed time alone. Setting a path turns two squares into a pixel vector,
 * a duration and a start time, and each draw scales that vector by the share of the duration that
 * has passed, so no position is stepped between frames. The direction found on the way also picks
 * the sprite, through the two pattern numbers handed to the type.
 */
#include "missile.h"

#include "effect.h"
#include "effectalphasource.h"
#include "thingsworld.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/version/gameversion.h>
#include <framework/events/eventdispatcher.h>
#include <framework/graphics/drawpool/drawpool.h>
#include <framework/graphics/drawpool/drawpoolmanager.h>
#include <framework/resources/gameconfig.h>

#include <cmath>

ThingType* Missile::getThingType() const
{
    const ThingTypeTable& types = g_things.getThingTypes(ThingCategoryMissile);
    return m_clientId < types.size() ? types[m_clientId] : nullptr;
}

void Missile::setId(uint32_t id)
{
    // The range check runs on all 32 bits before the cast: 65537 would otherwise wrap to 1 and
    // name another type. Id 0 is never drawn.
    m_clientId = id > 0 && id < g_things.getThingTypes(ThingCategoryMissile).size() ? static_cast<uint16_t>(id) : 0;
}

void Missile::setDirection(Zmb::Direction direction)
{
    m_direction = direction;
    getDirectionOffset(m_direction, m_patternX, m_patternY);
}

void Missile::setPath(const Position& from, const Position& to)
{
    m_position = from;
    const int dx = to.x - from.x;
    const int dy = to.y - from.y;
    // Squared in 64 bits: the server may name the map's far corners.
    const float length = std::sqrt(static_cast<float>(int64_t{dx} * dx + int64_t{dy} * dy));
    if (length == 0) {
        // The event holds a shared pointer, so the missile lives until its removal runs.
        g_dispatcher.addEventEx("Event", [self = static_self_cast<Missile>()] { thingsWorld().removeThing(self); });
        return;
    }
    setDirection(getDirectionFromPos(from, to));
    const float ticks = static_cast<float>(std::max<uint16_t>(1, g_gameConfig.getMissileTicksPerFrame()));
    // Time grows with the square root of the distance: at 75 ticks, 4 squares take 300 ms and 16
    // squares take 600 ms.
    m_duration = std::sqrt(length) * (2 * ticks);
    const int spriteSize = g_gameConfig.getSpriteSize();
    m_delta = Point(dx * spriteSize, dy * spriteSize);
    m_startTimer.restart();
    m_distance = static_cast<uint8_t>(std::min(length, 255.0f));
}

void Missile::draw(const Point& dest, bool drawThings, LightView* lightView)
{
    ThingType* type = getThingType();
    if (!type || !m_drawable || m_clientId == 0 || type->getOpacity() <= kInvisibleAlpha || getOwnerHiddenCount() > 0)
        return;
    if (type->isNull() || type->getAnimationPhases() == 0)
        return;
    DrawPool* const pool = g_drawPool.getCurrentPool();
    if (!pool)
        return;

    // Passes 1 once the duration is over, which puts the missile beyond its target until the map
    // drops it.
    const float fraction = m_duration > 0 ? static_cast<float>(m_startTimer.ticksElapsed()) / m_duration : 1.0f;
    const bool onMap = g_drawPool.getCurrentType() == DrawPoolType::Map;
    if (onMap)
        pool->setDrawOrder(DrawOrder::Fourth);
    if (drawThings) {
        if (onMap) {
            const uint8_t source = g_gameVersion.getFeature(Zmb::GameEffectSource) ? m_sourceKind : Effect::kOwnSpell;
            // The two settings multiply: 0.5 for missiles and 0.5 for the source give 0.25.
            const float alpha = effectAlphaSource().getMissileAlpha() * effectAlphaSource().getEffectAlpha(source);
            if (alpha < 1.0f)
                pool->setOpacity(alpha, true);
        }
        setShaderForNextDraw();
    }
    const float scale = pool->getScaleFactor();
    // Cut to whole pixels before and after scaling: 33.6 pixels at scale 0.5 become 33, then 16.
    const Point offset(static_cast<int>(static_cast<int>(m_delta.x * fraction) * scale), static_cast<int>(static_cast<int>(m_delta.y * fraction) * scale));
    type->draw(dest + offset, 0, m_patternX, m_patternY, 0, 0, Color::white, drawThings, lightView);
    pool->setDrawOrder(DrawOrder::First);
}
