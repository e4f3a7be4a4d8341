/*
 * Turns the values that scripts give into the compact state the drawing reads. Speed and opacity
 * become percentage bytes, and a shader name becomes a program. The direction setters share one
 * table of eight entries, where the mount versions only shift the index. Overlapping setters
 * overwrite each other, so the last call wins.
 */
#include "paperdoll.h"

#include <framework/graphics/gl/shadermanager.h>

#include <cmath>

namespace {

uint8_t percentByte(float value)
{
    const float percent = std::trunc(value * 100.0f);
    // Written as a negation so that NaN, which fails every comparison, also gives 0 and never
    // reaches the cast.
    if (!(percent > 0))
        return 0;
    return percent >= 255 ? 255 : static_cast<uint8_t>(percent);
}

}

Paperdoll::Paperdoll()
{
    setOnTop(true);
}

PaperdollPtr Paperdoll::clone() const
{
    auto copy = std::make_shared<Paperdoll>(*this);
    LuaObject::copyFields(*copy, *this);
    return copy;
}

void Paperdoll::reset()
{
    m_onlyAddon = false;
    m_canDrawOnUI = true;
    m_addons = 0;
    m_sizeFactor = 1.0f;
    m_dirControls.fill(DirControl{true, Point()});
}

void Paperdoll::setSpeed(float speed)
{
    m_speed = percentByte(speed);
}

void Paperdoll::setOpacity(float opacity)
{
    m_opacity = percentByte(opacity);
}

void Paperdoll::setColorByOutfit(const Outfit& outfit)
{
    m_headColor = static_cast<uint8_t>(outfit.getHead());
    m_bodyColor = static_cast<uint8_t>(outfit.getBody());
    m_legsColor = static_cast<uint8_t>(outfit.getLegs());
    m_feetColor = static_cast<uint8_t>(outfit.getFeet());
}

void Paperdoll::setShader(const std::string& name)
{
    // The name is looked up once, here; the paperdoll then keeps the program and not the name.
    m_shader = g_shaders.getShader(name);
}

void Paperdoll::setOnTop(bool onTop)
{
    for (DirControl& control : m_dirControls)
        control.onTop = onTop;
}

void Paperdoll::setOffset(int16_t x, int16_t y)
{
    for (size_t entry = 0; entry < kFirstMountEntry; ++entry)
        m_dirControls[entry].offset = Point(x, y);
}

void Paperdoll::setOnTopByDir(uint8_t direction, bool onTop)
{
    if (direction < kEntries)
        m_dirControls[direction].onTop = onTop;
}

void Paperdoll::setDirOffset(uint8_t direction, int8_t x, int8_t y, bool onTop)
{
    // Replaces the whole entry, so the pass is set along with the offset.
    if (direction < kEntries)
        m_dirControls[direction] = DirControl{onTop, Point(x, y)};
}

void Paperdoll::setMountOffset(int16_t x, int16_t y)
{
    for (size_t entry = kFirstMountEntry; entry < kEntries; ++entry)
        m_dirControls[entry].offset = Point(x, y);
}

void Paperdoll::setMountOnTopByDir(uint8_t direction, bool onTop)
{
    // Added as int and capped at 8, which setOnTopByDir ignores. Direction 2 gives entry 6;
    // without the cap, 252 would wrap to 0 and change a walking entry.
    setOnTopByDir(static_cast<uint8_t>(std::min<int>(direction + kFirstMountEntry, kEntries)), onTop);
}

void Paperdoll::setMountDirOffset(uint8_t direction, int8_t x, int8_t y, bool onTop)
{
    setDirOffset(static_cast<uint8_t>(std::min<int>(direction + kFirstMountEntry, kEntries)), x, y, onTop);
}
