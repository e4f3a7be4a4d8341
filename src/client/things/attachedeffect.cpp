/*
 * Creates, copies and configures the effects drawn on map objects. create makes a bare effect for
 * a valid thing, the setters shape it, and clone copies a configured one so that it plays from the
 * start. Setters that take a direction or a draw order ignore or limit values out of range.
 * getLoop, setLoop, move and getCurrentPhase take m_phaseLock around the animation state they
 * touch.
 */
#include "attachedeffect.h"

#include <client/assets/thingtypemanager.h>
#include <framework/core/logger.h>
#include <framework/core/position.h>
#include <framework/graphics/gl/animatedtexture.h>
#include <framework/graphics/gl/shadermanager.h>
#include <framework/graphics/gl/texturemanager.h>
#include <framework/resources/gameconfig.h>

#include <cmath>
#include <mutex>

AttachedEffectPtr AttachedEffect::create(uint16_t thingId, ThingCategory category)
{
    // The category is tested first because the next test uses it to fetch the list. With 100 types
    // in a category, the ids 1 to 99 pass.
    if (category >= ThingInvalidCategory || thingId == 0 || thingId >= g_things.getThingTypes(category).size()) {
        g_logger.error("AttachedEffectManager::getInstance({}, {}): invalid thing with id or category.", thingId, static_cast<int>(category));
        return nullptr;
    }
    auto effect = std::make_shared<AttachedEffect>();
    effect->m_thingId = thingId;
    effect->m_category = category;
    return effect;
}

AttachedEffectPtr AttachedEffect::clone()
{
    auto copy = std::make_shared<AttachedEffect>(*this);
    LuaObject::copyFields(*copy, *this);
    // The copy constructor brought over the playing state too; without these resets the copy would
    // go on from wherever the source was.
    copy->m_frame = 0;
    copy->m_phaseTick = -1;
    copy->m_phaseState = {};
    copy->m_animationTimer.restart();
    copy->m_bounce.timer.restart();
    copy->m_pulse.timer.restart();
    copy->m_fade.timer.restart();
    if (!m_texturePath.empty())
        copy->setTexture(m_texturePath, m_smooth);
    return copy;
}

uint8_t AttachedEffect::toPercentByte(float value)
{
    const float percent = std::trunc(value * 100.0f);
    // Written as a negated test so that NaN also gives 0, as converting it to a byte is undefined.
    // 0.5 gives 50, and 3.0 gives 300, held to 255.
    if (!(percent > 0))
        return 0;
    return percent >= 255 ? 255 : static_cast<uint8_t>(percent);
}

int8_t AttachedEffect::getLoop() const
{
    const std::scoped_lock lock(m_phaseLock.lock);
    return m_loop;
}

void AttachedEffect::setLoop(int8_t loop)
{
    const std::scoped_lock lock(m_phaseLock.lock);
    m_loop = loop;
}

void AttachedEffect::setOnTop(bool onTop)
{
    for (DirControl& control : m_dirControls)
        control.onTop = onTop;
}

void AttachedEffect::setOffset(int16_t x, int16_t y)
{
    for (DirControl& control : m_dirControls)
        control.offset = Point(x, y);
}

void AttachedEffect::setOnTopByDir(Zmb::Direction direction, bool onTop)
{
    if (direction < kDirections)
        m_dirControls[direction].onTop = onTop;
}

void AttachedEffect::setDirOffset(Zmb::Direction direction, int8_t x, int8_t y, bool onTop)
{
    if (direction < kDirections)
        m_dirControls[direction] = DirControl{onTop, Point(x, y)};
}

void AttachedEffect::setDirection(Zmb::Direction direction)
{
    // A value above NorthWest becomes NorthWest, whereas the setters for a single direction ignore
    // a bad one.
    m_direction = std::min(direction, Zmb::NorthWest);
}

void AttachedEffect::setDrawOrder(DrawOrder order)
{
    m_drawOrder = std::min(order, DrawOrder::Fifth);
}

void AttachedEffect::setShader(const std::string& name)
{
    m_shader = g_shaders.getShader(name);
}

void AttachedEffect::setWave(Bounce& wave, uint8_t bit, uint8_t minHeight, uint8_t height, uint16_t speed)
{
    wave.minHeight = minHeight;
    wave.height = height;
    wave.speed = speed;
    wave.timer.restart();
    // Sets or clears only this wave's bit: with 1 active, bit 2 gives 3 when the wave is active,
    // and clearing it gives 1 again.
    m_activeWaves = static_cast<uint8_t>(wave.isActive() ? m_activeWaves | bit : m_activeWaves & ~bit);
}

void AttachedEffect::attachEffect(const AttachedEffectPtr& effect)
{
    if (effect)
        m_attachedEffects.push_back(effect);
}

void AttachedEffect::move(const Position& from, const Position& to)
{
    const int spriteSize = g_gameConfig.getSpriteSize();
    // Two squares to the east with 32-pixel sprites give an offset of (64, 0); the floor is not
    // looked at.
    m_moveOffset = Point((to.x - from.x) * spriteSize, (to.y - from.y) * spriteSize);
    const std::scoped_lock lock(m_phaseLock.lock);
    m_animationTimer.restart();
}

void AttachedEffect::setTexture(std::string path, bool smooth)
{
    m_texturePath = std::move(path);
    m_smooth = smooth;
    m_texture = g_textures.getTexture(m_texturePath, smooth);
    // The cast relies on the isAnimatedTexture test before it.
    if (m_texture && m_texture->isAnimatedTexture())
        std::static_pointer_cast<AnimatedTexture>(m_texture)->restart();
}

int AttachedEffect::getCurrentPhase() const
{
    const std::scoped_lock lock(m_phaseLock.lock);
    return m_phaseState.phase;
}
