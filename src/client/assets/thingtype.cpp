#include "thingtype.h"

#include "loadarena.h"
#include "phaseanimator.h"
#include "thingtypeblock.h"

#include <framework/core/exception.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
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

ThingType::ThingType() = default;

namespace {

// Destroys a part that a load placed in its arena (its memory goes back with
// the arena's blocks) or deletes one made on the heap.
template<typename Part>
void destroyPart(Part* part)
{
    if (part && part->inArena)
        std::destroy_at(part);
    else
        delete part;
}

// Parts placed in a load's arena are made by the loading thread alone.
// Every member of a part has its initializer: a part is default-initialized,
// since value-initializing it would first clear all of its bytes, with a
// string store whose start-up costs more than the part's own stores.
template<typename Part>
Part* makePart(LoadArena* arena)
{
    if (!arena)
        return new Part;
    Part* part = new (arena->allocate(sizeof(Part), alignof(Part))) Part;
    part->inArena = true;
    return part;
}

}

ThingType::~ThingType()
{
    destroyPart(m_animators);
    destroyPart(m_details.load(std::memory_order_relaxed));
}

const ThingType::Details& ThingType::details() const
{
    static const Details kNoDetails;
    const Details* details = m_details.load(std::memory_order_acquire);
    return details ? *details : kNoDetails;
}

ThingType::Details& ThingType::editDetails(LoadArena* arena)
{
    if (Details* details = m_details.load(std::memory_order_relaxed))
        return *details;
    Details* made = makePart<Details>(arena);
    m_details.store(made, std::memory_order_release);
    return *made;
}

ThingType::Animators& ThingType::editAnimators(LoadArena* arena)
{
    if (!m_animators)
        m_animators = makePart<Animators>(arena);
    return *m_animators;
}

int ThingType::LazyAnimator::getPhaseCount() const
{
    if (const PhaseAnimator* animator = m_animator.load(std::memory_order_acquire))
        return animator->getPhaseCount();
    return m_record.phaseCount;
}

void ThingType::LazyAnimator::set(std::unique_ptr<PhaseAnimator> animator)
{
    delete m_animator.load(std::memory_order_relaxed);
    m_animator.store(animator.release(), std::memory_order_relaxed);
    m_record = {};
}

void ThingType::LazyAnimator::set(PhaseAnimator::Record record)
{
    const std::unique_ptr<PhaseAnimator> earlier(m_animator.load(std::memory_order_relaxed));
    m_animator.store(nullptr, std::memory_order_relaxed);
    // Copied whole, padding included, from the registers it came in: a
    // copy of its 13 bytes of values goes through memory, and reads its
    // last 8 bytes across the two stores that put them there.
    std::memcpy(&m_record, &record, sizeof record);
}

PhaseAnimator* ThingType::LazyAnimator::make() const
{
    // Made once, by whichever thread asks first; the others wait for it.
    static std::mutex making;
    const std::lock_guard lock(making);
    if (PhaseAnimator* animator = m_animator.load(std::memory_order_acquire))
        return animator;
    auto* animator = new PhaseAnimator(m_record);
    m_animator.store(animator, std::memory_order_release);
    return animator;
}

ThingTypePtr ThingType::share()
{
    if (m_block)
        return ThingTypePtr(m_block->shared_from_this(), this);
    return static_self_cast<ThingType>();
}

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
    if (const int movingPhases = m_animators ? m_animators->moving.getPhaseCount() : 0; movingPhases > 0)
        return movingPhases;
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
    const std::vector<NPCData>& sales = details().npcSaleData;
    if (sales.empty())
        return 0;
    const uint64_t sum =
        std::accumulate(sales.begin(), sales.end(), uint64_t{0}, [](uint64_t total, const NPCData& data) { return total + data.buyPrice; });
    return static_cast<uint32_t>(sum / sales.size());
}

bool ThingType::isQuiver() const
{
    return details().marketData.category == kQuiverMarketCategory || std::ranges::find(kQuiverIds, m_id) != kQuiverIds.end();
}

void ThingType::throwTooManyPhases() const
{
    throw stdext::exception("a thing type has more than 255 animation phases (id: {}, category: {})", m_id, static_cast<int>(m_category));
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
