// LocalPlayer: the own character's state, inventory and counts, and its
// walking.

#include "item.h"
#include "localplayer.h"
#include "luabindings.h"
#include "luatypenames.h"

#include <framework/lua/luabinder.h>
#include <framework/lua/luageometrycasts.h>

namespace {

// Skill and slot numbers are read whole before they become a byte: a
// script's 256 is refused as out of range, not taken for 0. A number outside
// the tables arrives as the first invalid one, which the player logs.
Zmb::Skill checkedSkill(int64_t number)
{
    // Zmb::LastSkill is both the size of the player's skill table and the marker for a bad number,
    // so each index below it exists. The lower bound is needed because the number is signed: -1
    // would pass the upper test alone and turn into some other value in the cast.
    return number >= 0 && number < Zmb::LastSkill ? static_cast<Zmb::Skill>(number) : Zmb::LastSkill;
}

// The same rule for slots, with Zmb::LastInventorySlot as the size of the inventory array. The
// test comes before the cast; after it, the number's upper bits would already be lost.
Zmb::InventorySlot checkedSlot(int64_t number)
{
    return number >= 0 && number < Zmb::LastInventorySlot ? static_cast<Zmb::InventorySlot>(number) : Zmb::LastInventorySlot;
}

// As every member bound to a class: without an object, a warning.
bool isPresent(const LocalPlayerPtr& player)
{
    // The functions below take the player as a plain first argument, so a nil object reaches them
    // as a null pointer and each must ask here before using it. The warning is given here, so
    // callers only pick what to return.
    if (!player)
        luabinder::detail::warnNilObject();
    return player != nullptr;
}

// Only the skill number is widened to int64_t; level and percent keep the types of the player's
// own setter.
void setSkill(const LocalPlayerPtr& player, int64_t skill, uint16_t level, uint16_t levelPercent)
{
    if (isPresent(player))
        player->setSkill(checkedSkill(skill), level, levelPercent);
}

uint16_t getSkillLevel(const LocalPlayerPtr& player, int64_t skill)
{
    // A 0 can mean a missing player, a skill outside the table or a level that really is 0. Only
    // what was logged tells them apart.
    return isPresent(player) ? player->getSkillLevel(checkedSkill(skill)) : 0;
}

uint16_t getSkillBaseLevel(const LocalPlayerPtr& player, int64_t skill)
{
    return isPresent(player) ? player->getSkillBaseLevel(checkedSkill(skill)) : 0;
}

uint16_t getSkillLevelPercent(const LocalPlayerPtr& player, int64_t skill)
{
    return isPresent(player) ? player->getSkillLevelPercent(checkedSkill(skill)) : 0;
}

void setInventoryItem(const LocalPlayerPtr& player, int64_t slot, const ItemPtr& item)
{
    // Only the player is checked for null. The item is passed on as it comes, null included.
    if (isPresent(player))
        player->setInventoryItem(checkedSlot(slot), item);
}

ItemPtr getInventoryItem(const LocalPlayerPtr& player, int64_t slot)
{
    // Nil stands for a missing player and for a slot outside the table as well as for a slot that
    // holds nothing.
    return isPresent(player) ? player->getInventoryItem(checkedSlot(slot)) : nullptr;
}

// Player's own vocation, so any player object passed explicitly answers.
uint8_t getVocation(const PlayerPtr& player)
{
    // The null check is repeated because isPresent takes a LocalPlayerPtr, and a pointer to the
    // base class does not convert to one by itself.
    if (!player) {
        luabinder::detail::warnNilObject();
        return 0;
    }
    return player->getVocation();
}

}

// Publishes the player to scripts under the names given here, so renaming a string breaks every
// script that calls it. Most entries bind the member directly, and a script's call then runs the
// same setter, with the same callbacks, as any other caller. Those that take a skill or slot
// number go through the checking functions above and must keep doing so.
void registerLocalPlayerBindings()
{
    // Names Player as the base class, ahead of the members bound to LocalPlayer below.
    g_lua.registerClass<LocalPlayer, Player>();
    // Sets the expiration to 0 whoever set the lock, so it also ends the one taken by an
    // auto-walk's start or by death.
    g_lua.bindClassMemberFunction<LocalPlayer>("unlockWalk", &LocalPlayer::unlockWalk);
    // Cannot shorten a lock: with 1000 ms left, a call with 250 changes nothing. The argument is
    // 16 bits wide, so one call locks for 65535 ms at most.
    g_lua.bindClassMemberFunction<LocalPlayer>("lockWalk", &LocalPlayer::lockWalk);
    g_lua.bindClassMemberFunction<LocalPlayer>("isWalkLocked", &LocalPlayer::isWalkLocked);
    // A member pointer carries no default arguments, so the binder sees ignoreLock as an ordinary
    // parameter.
    g_lua.bindClassMemberFunction<LocalPlayer>("canWalk", &LocalPlayer::canWalk);
    g_lua.bindClassMemberFunction<LocalPlayer>("setStates", &LocalPlayer::setStates);
    // The checking function, not the member: bound directly, the number would be converted to the
    // enum before anyone could test its range.
    g_lua.bindClassMemberFunction<LocalPlayer>("setSkill", setSkill);
    g_lua.bindClassMemberFunction<LocalPlayer>("setHealth", &LocalPlayer::setHealth);
    g_lua.bindClassMemberFunction<LocalPlayer>("setTotalCapacity", &LocalPlayer::setTotalCapacity);
    g_lua.bindClassMemberFunction<LocalPlayer>("setFreeCapacity", &LocalPlayer::setFreeCapacity);
    g_lua.bindClassMemberFunction<LocalPlayer>("setExperience", &LocalPlayer::setExperience);
    g_lua.bindClassMemberFunction<LocalPlayer>("setLevel", &LocalPlayer::setLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("setMana", &LocalPlayer::setMana);
    g_lua.bindClassMemberFunction<LocalPlayer>("setManaShield", &LocalPlayer::setManaShield);
    g_lua.bindClassMemberFunction<LocalPlayer>("setMagicLevel", &LocalPlayer::setMagicLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("setSoul", &LocalPlayer::setSoul);
    g_lua.bindClassMemberFunction<LocalPlayer>("setStamina", &LocalPlayer::setStamina);
    // Unlike the setters around it, this one only stores the flag and raises no callback.
    g_lua.bindClassMemberFunction<LocalPlayer>("setKnown", &LocalPlayer::setKnown);
    g_lua.bindClassMemberFunction<LocalPlayer>("setInventoryItem", setInventoryItem);
    g_lua.bindClassMemberFunction<LocalPlayer>("getStates", &LocalPlayer::getStates);
    g_lua.bindClassMemberFunction<LocalPlayer>("getSkillLevel", getSkillLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("getSkillBaseLevel", getSkillBaseLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("getSkillLevelPercent", getSkillLevelPercent);
    g_lua.bindClassMemberFunction<LocalPlayer>("getHealth", &LocalPlayer::getHealth);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMaxHealth", &LocalPlayer::getMaxHealth);
    g_lua.bindClassMemberFunction<LocalPlayer>("getFreeCapacity", &LocalPlayer::getFreeCapacity);
    g_lua.bindClassMemberFunction<LocalPlayer>("getExperience", &LocalPlayer::getExperience);
    g_lua.bindClassMemberFunction<LocalPlayer>("getLevel", &LocalPlayer::getLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("getLevelPercent", &LocalPlayer::getLevelPercent);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMana", &LocalPlayer::getMana);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMaxMana", &LocalPlayer::getMaxMana);
    g_lua.bindClassMemberFunction<LocalPlayer>("getManaShield", &LocalPlayer::getManaShield);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMaxManaShield", &LocalPlayer::getMaxManaShield);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMagicLevel", &LocalPlayer::getMagicLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("getMagicLevelPercent", &LocalPlayer::getMagicLevelPercent);
    g_lua.bindClassMemberFunction<LocalPlayer>("getSoul", &LocalPlayer::getSoul);
    g_lua.bindClassMemberFunction<LocalPlayer>("getStamina", &LocalPlayer::getStamina);
    g_lua.bindClassMemberFunction<LocalPlayer>("getOfflineTrainingTime", &LocalPlayer::getOfflineTrainingTime);
    g_lua.bindClassMemberFunction<LocalPlayer>("getStoreExpBoostTime", &LocalPlayer::getStoreExpBoostTime);
    g_lua.bindClassMemberFunction<LocalPlayer>("getRegenerationTime", &LocalPlayer::getRegenerationTime);
    g_lua.bindClassMemberFunction<LocalPlayer>("getBaseMagicLevel", &LocalPlayer::getBaseMagicLevel);
    g_lua.bindClassMemberFunction<LocalPlayer>("getTotalCapacity", &LocalPlayer::getTotalCapacity);
    // Falls back to the total while the stored base is 0: base 0 and total 400 read as 400.
    // Setting the base to 0 therefore brings the total back.
    g_lua.bindClassMemberFunction<LocalPlayer>("getBaseCapacity", &LocalPlayer::getBaseCapacity);
    g_lua.bindClassMemberFunction<LocalPlayer>("setBaseCapacity", &LocalPlayer::setBaseCapacity);
    g_lua.bindClassMemberFunction<LocalPlayer>("canBuyExpBoost", &LocalPlayer::canBuyExpBoost);
    g_lua.bindClassMemberFunction<LocalPlayer>("setCanBuyExpBoost", &LocalPlayer::setCanBuyExpBoost);
    g_lua.bindClassMemberFunction<LocalPlayer>("getInventoryItem", getInventoryItem);
    g_lua.bindClassMemberFunction<LocalPlayer>("hasEquippedItemId", &LocalPlayer::hasEquippedItemId);
    // Dropping a cache entry does not make the count 0. If an entry of 5 is adjusted by -5 it
    // goes, and the next call counts the slots and open containers instead.
    g_lua.bindClassMemberFunction<LocalPlayer>("getInventoryCount", &LocalPlayer::getInventoryCount);
    g_lua.bindClassMemberFunction<LocalPlayer>("setInventoryCountCacheEntry", &LocalPlayer::setInventoryCountCacheEntry);
    g_lua.bindClassMemberFunction<LocalPlayer>("adjustInventoryCountCache", &LocalPlayer::adjustInventoryCountCache);
    g_lua.bindClassMemberFunction<LocalPlayer>("getVocation", getVocation);
    g_lua.bindClassMemberFunction<LocalPlayer>("getBlessings", &LocalPlayer::getBlessings);
    g_lua.bindClassMemberFunction<LocalPlayer>("isPremium", &LocalPlayer::isPremium);
    g_lua.bindClassMemberFunction<LocalPlayer>("isKnown", &LocalPlayer::isKnown);
    g_lua.bindClassMemberFunction<LocalPlayer>("preWalk", &LocalPlayer::preWalk);
    g_lua.bindClassMemberFunction<LocalPlayer>("hasSight", &LocalPlayer::hasSight);
    g_lua.bindClassMemberFunction<LocalPlayer>("isAutoWalking", &LocalPlayer::isAutoWalking);
    // Clears the destination, so a search still running finds no match when its result arrives and
    // is ignored. It does not tell the session to stop, so steps already handed over are not
    // called back here.
    g_lua.bindClassMemberFunction<LocalPlayer>("stopAutoWalk", &LocalPlayer::stopAutoWalk);
    // Never true together with isPreWalking, since it requires that no step is predicted.
    g_lua.bindClassMemberFunction<LocalPlayer>("isServerWalking", &LocalPlayer::isServerWalking);
    g_lua.bindClassMemberFunction<LocalPlayer>("isPreWalking", &LocalPlayer::isPreWalking);
    g_lua.bindClassMemberFunction<LocalPlayer>("isSupplyStashAvailable", &LocalPlayer::isSupplyStashAvailable);
    // The result is true even when no walk starts, so scripts learn of a failed search from
    // onAutoWalkFail. Passing true for retry keeps the retry counter and takes no walk lock.
    g_lua.bindClassMemberFunction<LocalPlayer>("autoWalk", &LocalPlayer::autoWalk);
    g_lua.bindClassMemberFunction<LocalPlayer>("getResourceBalance", &LocalPlayer::getResourceBalance);
    // Balances are kept in a map by type, not in a fixed table, so the type needs no range check
    // like that of skills and slots.
    g_lua.bindClassMemberFunction<LocalPlayer>("setResourceBalance", &LocalPlayer::setResourceBalance);
    g_lua.bindClassMemberFunction<LocalPlayer>("getTotalMoney", &LocalPlayer::getTotalMoney);
    g_lua.bindClassMemberFunction<LocalPlayer>("getHarmony", &LocalPlayer::getHarmony);
    g_lua.bindClassMemberFunction<LocalPlayer>("setHarmony", &LocalPlayer::setHarmony);
    g_lua.bindClassMemberFunction<LocalPlayer>("isSerene", &LocalPlayer::isSerene);
    g_lua.bindClassMemberFunction<LocalPlayer>("setSerene", &LocalPlayer::setSerene);
}
