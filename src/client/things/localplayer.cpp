/*
 * Keeps the player's stats, worn items and balances and reports their changes to scripts. A
 * typical setter returns when nothing changed, stores the new value and only then calls the script
 * field, so that a script reading the player back sees the new state. Item counts are answered
 * from a cache by id and tier, which setInventoryItem clears for the two items it swaps; a miss is
 * counted afresh from the slots and the session's containers. Swapping an item can also start or
 * stop its decay clock.
 */
#include "localplayer.h"

#include "container.h"
#include "item.h"
#include "sessionstate.h"
#include "thingsworld.h"

#include <client/version/gameversion.h>
#include <framework/core/clock.h>
#include <framework/core/logger.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/resources/gameconfig.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The server's state bit that lets the next step start at once.
constexpr uint64_t kStateBitStepDone = 1u << 5;

// A maximum of 0 gives a full bar instead of a division by zero; 50 of 200 gives 25.
float barPercent(uint32_t value, uint32_t max)
{
    return max == 0 ? 100.0f : static_cast<float>(value) / static_cast<float>(max) * 100.0f;
}

}

void LocalPlayer::setStates(uint64_t states)
{
    if (states == m_states)
        return;
    const uint64_t oldStates = m_states;
    m_states = states;
    // Moving the timer's start back by a whole step makes that step look finished. This happens at
    // each change of the states that has the bit set, not only when the bit itself is new.
    if ((states & kStateBitStepDone) != 0)
        m_walkTimer.moveStartBack(getStepDuration(false, Zmb::InvalidDirection));
    callLuaField("onStatesChange", states, oldStates);
}

void LocalPlayer::setSkill(Zmb::Skill skill, uint16_t level, uint16_t levelPercent)
{
    SkillLevels* entry = skillEntry(skill);
    if (!entry || (entry->level == level && entry->levelPercent == levelPercent))
        return;
    // Copied before the entry is overwritten, because the script is told the old values as well.
    const SkillLevels old = *entry;
    entry->level = level;
    entry->levelPercent = levelPercent;
    callLuaField("onSkillChange", static_cast<int>(skill), level, levelPercent, old.level, old.levelPercent);
}

void LocalPlayer::setBaseSkill(Zmb::Skill skill, uint16_t baseLevel)
{
    SkillLevels* entry = skillEntry(skill);
    if (!entry || entry->baseLevel == baseLevel)
        return;
    const uint16_t old = entry->baseLevel;
    entry->baseLevel = baseLevel;
    callLuaField("onBaseSkillChange", static_cast<int>(skill), baseLevel, old);
}

void LocalPlayer::setHealth(uint32_t health, uint32_t maxHealth)
{
    if (health == m_health && maxHealth == m_maxHealth)
        return;
    const uint32_t oldHealth = m_health;
    const uint32_t oldMaxHealth = m_maxHealth;
    m_health = health;
    m_maxHealth = maxHealth;
    callLuaField("onHealthChange", health, maxHealth, oldHealth, oldMaxHealth);
    // What follows is for a dead player and depends on the health percent, not on the health value
    // passed in.
    if (getHealthPercent() != 0)
        return;
    if (m_preWalking)
        stopWalk();
    // Taking the later of the two times means that a lock already set to last longer is not cut
    // short.
    m_walkLockExpiration = std::max(m_walkLockExpiration, g_clock.millis() + kWalkLockAfterDeathMs);
}

void LocalPlayer::setFreeCapacity(uint32_t freeCapacity)
{
    changeAndNotify(m_freeCapacity, freeCapacity, "onFreeCapacityChange");
}

void LocalPlayer::setTotalCapacity(uint32_t totalCapacity)
{
    changeAndNotify(m_totalCapacity, totalCapacity, "onTotalCapacityChange");
}

void LocalPlayer::setExperience(uint64_t experience)
{
    changeAndNotify(m_experience, experience, "onExperienceChange");
}

void LocalPlayer::setLevel(uint16_t level, uint8_t levelPercent)
{
    if (level == m_level && levelPercent == m_levelPercent)
        return;
    const uint16_t oldLevel = m_level;
    const uint8_t oldPercent = m_levelPercent;
    m_level = level;
    m_levelPercent = levelPercent;
    callLuaField("onLevelChange", level, levelPercent, oldLevel, oldPercent);
}

void LocalPlayer::setMana(uint32_t mana, uint32_t maxMana)
{
    if (mana == m_mana && maxMana == m_maxMana)
        return;
    // The old maximum is needed for more than the script call: 0 marks the first values, for which
    // the bar jumps instead of sliding.
    const uint32_t oldMana = m_mana;
    const uint32_t oldMaxMana = m_maxMana;
    m_mana = mana;
    m_maxMana = maxMana;
    // The first maximum the server tells is no change to show.
    m_manaBar.setPercent(barPercent(mana, maxMana), isAnimatingMana() && oldMaxMana != 0);
    callLuaField("onManaChange", mana, maxMana, oldMana, oldMaxMana);
}

void LocalPlayer::setManaShield(uint32_t manaShield, uint32_t maxManaShield)
{
    if (manaShield == m_manaShield && maxManaShield == m_maxManaShield)
        return;
    const uint32_t oldShield = m_manaShield;
    const uint32_t oldMaxShield = m_maxManaShield;
    m_manaShield = manaShield;
    m_maxManaShield = maxManaShield;
    // A shield that just came up is shown at once.
    const bool shieldRaised = oldMaxShield == 0 && maxManaShield > 0;
    m_manaShieldBar.setPercent(barPercent(manaShield, maxManaShield), isAnimatingMana() && !shieldRaised);
    callLuaField("onManaShieldChange", manaShield, maxManaShield, oldShield, oldMaxShield);
}

void LocalPlayer::setMagicLevel(uint16_t magicLevel, uint16_t magicLevelPercent)
{
    if (magicLevel == m_magicLevel && magicLevelPercent == m_magicLevelPercent)
        return;
    const uint16_t oldLevel = m_magicLevel;
    const uint16_t oldPercent = m_magicLevelPercent;
    m_magicLevel = magicLevel;
    m_magicLevelPercent = magicLevelPercent;
    callLuaField("onMagicLevelChange", magicLevel, magicLevelPercent, oldLevel, oldPercent);
}

void LocalPlayer::setSoul(uint8_t soul)
{
    changeAndNotify(m_soul, soul, "onSoulChange");
}

void LocalPlayer::setStamina(uint16_t stamina)
{
    changeAndNotify(m_stamina, stamina, "onStaminaChange");
}

void LocalPlayer::setHarmony(uint8_t harmony)
{
    // No check for an unchanged value here or in setSerene: scripts are called each time, even
    // with old and new the same.
    const uint8_t old = m_harmony;
    m_harmony = harmony;
    callLuaField("onHarmonyChange", harmony, old);
}

void LocalPlayer::setSerene(bool serene)
{
    const bool old = m_serene;
    m_serene = serene;
    callLuaField("onSereneChange", serene, old);
}

void LocalPlayer::setInventoryItem(Zmb::InventorySlot slot, const ItemPtr& item)
{
    if (slot >= Zmb::LastInventorySlot) {
        g_logger.traceError("invalid slot");
        return;
    }
    // Compares the pointers, not the contents: another item object with the same id and tier still
    // counts as a change.
    if (item == m_inventory[slot])
        return;

    // A copy of the pointer, not a reference: the next line overwrites the slot, and the old item
    // must live on for the cache, its clock and the script call.
    const ItemPtr previous = m_inventory[slot];
    m_inventory[slot] = item;
    // Both kinds are dropped from the cache rather than adjusted, so the next getInventoryCount
    // without a new entry counts them again.
    eraseCountCacheEntry(previous);
    eraseCountCacheEntry(item);
    // Done before the script call, so that a script reading the item's clock finds it already
    // started or stopped.
    updateClocksOnEquip(slot, item, previous);
    callLuaField("onInventoryChange", static_cast<int>(slot), item, previous);
}

void LocalPlayer::setResourceBalance(Zmb::ResourceTypes_t type, uint64_t balance)
{
    // A type without an entry reads as 0, so a first balance of 0 is neither stored nor reported.
    const uint64_t old = getResourceBalance(type);
    if (balance == old)
        return;
    m_resourceBalances[type] = balance;
    g_lua.callGlobalField("g_game", "onResourcesBalanceChange", balance, old, static_cast<int>(type));
}

void LocalPlayer::setCombatAbsorbValues(const std::map<uint8_t, double>& values)
{
    if (values == m_combatAbsorbValues)
        return;
    m_combatAbsorbValues = values;
    callLuaField("onCombatAbsorbValuesChange", m_combatAbsorbValues);
}

void LocalPlayer::setExperienceRate(uint8_t type, uint16_t rate)
{
    uint16_t& stored = m_experienceRates[type];
    if (stored == rate)
        return;
    stored = rate;
    callLuaField("onExperienceRateChange", type, rate);
}

uint16_t LocalPlayer::getSkillLevel(Zmb::Skill skill) const
{
    const SkillLevels* entry = skillEntry(skill);
    return entry ? entry->level : 0;
}

uint16_t LocalPlayer::getSkillBaseLevel(Zmb::Skill skill) const
{
    const SkillLevels* entry = skillEntry(skill);
    return entry ? entry->baseLevel : 0;
}

uint16_t LocalPlayer::getSkillLevelPercent(Zmb::Skill skill) const
{
    const SkillLevels* entry = skillEntry(skill);
    return entry ? entry->levelPercent : 0;
}

ItemPtr LocalPlayer::getInventoryItem(Zmb::InventorySlot slot) const
{
    if (slot >= Zmb::LastInventorySlot) {
        g_logger.traceError("invalid slot");
        return nullptr;
    }
    return m_inventory[slot];
}

uint64_t LocalPlayer::getResourceBalance(Zmb::ResourceTypes_t type) const
{
    const auto found = m_resourceBalances.find(type);
    return found == m_resourceBalances.end() ? 0 : found->second;
}

uint64_t LocalPlayer::getTotalMoney() const
{
    return getResourceBalance(Zmb::ResourceBankBalance) + getResourceBalance(Zmb::ResourceGoldEquipped);
}

bool LocalPlayer::hasEquippedItemId(uint16_t id, uint8_t tier) const
{
    if (id == 0)
        return false;
    // Looks at the worn slots only; the same item inside a container does not count.
    for (const ItemPtr& item : m_inventory) {
        if (item && item->getId() == id && item->getTier() == tier)
            return true;
    }
    return false;
}

uint32_t LocalPlayer::getInventoryCount(uint16_t id, uint8_t tier) const
{
    if (id == 0)
        return 0;
    // A cached number wins over what the slots and containers hold, so it must be kept up or
    // erased whenever they change.
    if (const auto cached = m_inventoryCountCache.find({id, tier}); cached != m_inventoryCountCache.end())
        return cached->second;

    uint32_t count = 0;
    const auto countItem = [&](const ItemPtr& item) {
        // Adds the stack's count and not one per item: a stack of 30 in a slot and one of 5 in a
        // container give 35. Types that don't stack add 1 each.
        if (item && item->getId() == id && item->getTier() == tier)
            count += static_cast<uint32_t>(item->getCount());
    };
    for (const ItemPtr& item : m_inventory)
        countItem(item);
    for (const auto& [containerId, container] : g_sessionState.getContainers()) {
        if (!container)
            continue;
        for (const ItemPtr& item : container->getItems())
            countItem(item);
    }
    // The sum is not written to the cache, so each miss walks through the slots and containers
    // again.
    return count;
}

void LocalPlayer::setInventoryCountCacheEntry(uint16_t id, uint8_t tier, uint32_t count)
{
    if (id == 0)
        return;
    // A count of 0 is not stored as such: the entry goes, and the next query counts the items that
    // are there.
    if (count == 0)
        m_inventoryCountCache.erase({id, tier});
    else
        m_inventoryCountCache[{id, tier}] = count;
}

void LocalPlayer::adjustInventoryCountCache(uint16_t id, uint8_t tier, int32_t delta)
{
    if (id == 0 || delta == 0)
        return;
    const auto entry = m_inventoryCountCache.find({id, tier});
    if (entry == m_inventoryCountCache.end()) {
        if (delta > 0)
            m_inventoryCountCache.emplace(ItemKind{id, tier}, static_cast<uint32_t>(delta));
        return;
    }
    // Added in 64 bits so that the sum can go below zero: 5 and -7 give -2 and erase the entry,
    // where 32 unsigned bits would wrap to 4294967294.
    const int64_t count = static_cast<int64_t>(entry->second) + delta;
    if (count > 0)
        entry->second = static_cast<uint32_t>(count);
    else
        m_inventoryCountCache.erase(entry);
}

bool LocalPlayer::hasSight(const Position& position) const
{
    const ThingsWorld::AwareExtents range = thingsWorld().getAwareExtents();
    // Sight ends one square inside the aware range and needs the same floor: with a left extent of
    // 8, squares up to 7 away are seen. The left and top extents serve for both directions.
    return position.z == m_position.z && std::abs(position.x - m_position.x) <= range.left - 1 &&
           std::abs(position.y - m_position.y) <= range.top - 1;
}

LocalPlayer::SkillLevels* LocalPlayer::skillEntry(Zmb::Skill skill)
{
    // Shares the range check of the const overload. The cast only takes away the const that
    // as_const added, as this object is not const here.
    return const_cast<SkillLevels*>(std::as_const(*this).skillEntry(skill));
}

const LocalPlayer::SkillLevels* LocalPlayer::skillEntry(Zmb::Skill skill) const
{
    // The check comes before the index, and null tells the callers: the setters then change
    // nothing, and the getters return 0.
    if (skill >= Zmb::LastSkill) {
        g_logger.traceError("invalid skill");
        return nullptr;
    }
    return &m_skills[skill];
}

// Called by setInventoryItem after the slot has changed. With the server clock feature, the item
// taken out stops and the new one runs unless the server stopped it. Otherwise the worn-items
// feature starts a clock only in the slot that the item's type belongs to, and only for types that
// expire. With neither feature no clock is touched.
void LocalPlayer::updateClocksOnEquip(Zmb::InventorySlot slot, const ItemPtr& item, const ItemPtr& previous)
{
    const bool serverClock = g_gameVersion.getFeature(Zmb::GameServerItemClock);
    if (serverClock && previous && previous->isDurationRunning())
        previous->setDurationRunning(false);
    // An item without time left has no clock to start; its running state stays as it is.
    if (!item || item->getDurationTime() == 0)
        return;
    if (serverClock)
        item->setDurationRunning(!item->isClockStoppedByServer());
    else if (g_gameVersion.getFeature(Zmb::GameClockOfWornItems) && item->getClothSlot() == slot)
        item->setDurationRunning(item->hasExpire() || item->hasClockExpire());
}

void LocalPlayer::eraseCountCacheEntry(const ItemPtr& item)
{
    // The tier is part of the key, so counts of the same id in other tiers stay cached. Id 0 never
    // has an entry.
    if (item && item->getId() != 0)
        m_inventoryCountCache.erase({static_cast<uint16_t>(item->getId()), item->getTier()});
}

bool LocalPlayer::isAnimatingMana()
{
    return g_gameConfig.isAnimatingNameplateMana();
}
