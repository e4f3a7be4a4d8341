#include "thingtype.h"

#include "phaseanimator.h"

#include <framework/core/clock.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

// Codes and bits are the same up to 8; from 9 on the bits of the later
// codes come one place higher, and a few codes have bits of their own.
constexpr std::array<uint64_t, 256> makeAttrFlags()
{
    std::array<uint64_t, 256> flags{};
    auto set = [&flags](uint8_t attr, ThingFlag flag) { flags[attr] = uint64_t{1} << flag; };
    for (uint8_t attr = ThingAttrGround; attr <= ThingAttrWritable; ++attr)
        set(attr, static_cast<ThingFlag>(attr));
    for (uint8_t attr = ThingAttrWritableOnce; attr <= ThingAttrUnwrapable; ++attr)
        set(attr, static_cast<ThingFlag>(attr + 1));
    for (uint8_t attr = ThingAttrWearOut; attr <= ThingAttrPodium; ++attr)
        set(attr, static_cast<ThingFlag>(attr - 1));
    set(ThingAttrTopEffect, ThingFlagTopEffect);
    set(ThingAttrUnknownBit45, ThingFlagUnknown45);
    set(ThingAttrDefaultAction, ThingFlagDefaultAction);
    set(ThingAttrFloorChange, ThingFlagFloorChange);
    set(ThingAttrChargeable, ThingFlagChargeable);
    return flags;
}

constexpr std::array<uint64_t, 256> kAttrFlags = makeAttrFlags();

constexpr std::array<uint16_t, 8> kQuiverIds = {35524, 35562, 35848, 35849, 36666, 39150, 39160, 45644};
constexpr uint8_t kQuiverMarketCategory = 25;

}

ThingType::ThingType() : m_lastUse(g_clock.millis()) {}
ThingType::~ThingType() = default;

uint64_t ThingType::attrToFlag(uint8_t attr)
{
    return kAttrFlags[attr];
}

Point ThingType::getDisplacement() const
{
    return m_displacement * static_cast<int>(g_gameConfig.getSpriteScale());
}

int ThingType::getAnimationPhases() const
{
    if (m_movingAnimator)
        return m_movingAnimator->getPhaseCount();
    return m_animationPhases;
}

uint32_t ThingType::getMeanPrice() const
{
    switch (m_id) {
    case 3043: return 10000;
    case 3031: return 1;
    case 3035: return 100;
    default: break;
    }
    if (m_npcSaleData.empty())
        return 0;
    const uint64_t sum = std::accumulate(
        m_npcSaleData.begin(), m_npcSaleData.end(), uint64_t{0}, [](uint64_t total, const NPCData& data) { return total + data.buyPrice; });
    return static_cast<uint32_t>(sum / m_npcSaleData.size());
}

bool ThingType::isQuiver() const
{
    return m_marketData.category == kQuiverMarketCategory || std::ranges::find(kQuiverIds, m_id) != kQuiverIds.end();
}

void ThingType::setPathable(bool pathable)
{
    setFlag(ThingFlagNotPathable, !pathable);
}

void ThingType::setFlag(ThingFlag flag, bool on)
{
    const uint64_t bit = uint64_t{1} << flag;
    m_flags = on ? m_flags | bit : m_flags & ~bit;
}
