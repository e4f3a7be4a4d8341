/*
 * Turns the general, combat and offence records and the combat pair into Lua values. For a record,
 * pushRecord comes first and a run of setField calls then fills the table; those calls name no
 * table, so they depend on it having been pushed just before. The key strings are written out by
 * hand, separately from the struct's fields, so renaming a field does not rename its key. The pair
 * takes another path and is pushed as a tuple, without keys. A record overload returns 1, for the
 * single table it leaves.
 */
#include "cyclopediastatspushes.h"

#include "cyclopediastats.h"
#include "recordtable.h"

#include <tuple>

using recordtable::setField;

// The number given to pushRecord equals the number of setField calls below, 26 here, so a new
// field changes both places.
int luavalue_push(const CyclopediaCharacterGeneralStats& stats)
{
    recordtable::pushRecord(26);
    // The one key that differs from its field; scripts looking up "experience" in this table would
    // get nil.
    setField("xperiencee", stats.experience);
    setField("level", stats.level);
    setField("levelPercent", stats.levelPercent);
    setField("baseExpGain", stats.baseExpGain);
    setField("lowLevelExpBonus", stats.lowLevelExpBonus);
    setField("XpBoostPercent", stats.XpBoostPercent);
    setField("staminaExpBonus", stats.staminaExpBonus);
    setField("XpBoostBonusRemainingTime", stats.XpBoostBonusRemainingTime);
    setField("canBuyXpBoost", stats.canBuyXpBoost);
    setField("health", stats.health);
    setField("maxHealth", stats.maxHealth);
    setField("mana", stats.mana);
    setField("maxMana", stats.maxMana);
    setField("soul", stats.soul);
    setField("staminaMinutes", stats.staminaMinutes);
    setField("regenerationCondition", stats.regenerationCondition);
    setField("offlineTrainingTime", stats.offlineTrainingTime);
    setField("speed", stats.speed);
    setField("baseSpeed", stats.baseSpeed);
    setField("capacity", stats.capacity);
    setField("baseCapacity", stats.baseCapacity);
    setField("freeCapacity", stats.freeCapacity);
    setField("magicLevel", stats.magicLevel);
    setField("baseMagicLevel", stats.baseMagicLevel);
    setField("loyaltyMagicLevel", stats.loyaltyMagicLevel);
    setField("magicLevelPercent", stats.magicLevelPercent);
    return 1;
}

// The keys follow the struct's order and not the order in which the page is read. Since scripts
// look values up by name, the order has no effect on them. Mitigation is absent because the record
// does not hold it.
int luavalue_push(const CyclopediaCharacterCombatStats& stats)
{
    recordtable::pushRecord(7);
    setField("weaponElement", stats.weaponElement);
    setField("weaponMaxHitChance", stats.weaponMaxHitChance);
    setField("weaponElementDamage", stats.weaponElementDamage);
    setField("weaponElementType", stats.weaponElementType);
    setField("defense", stats.defense);
    setField("armor", stats.armor);
    setField("haveBlessings", stats.haveBlessings);
    return 1;
}

// Undoes the swap made while reading: storedFirst 9 and storedSecond 5 give {5, 9}. The result
// count comes from the tuple's overload. Exchanging the two arguments would silently reverse each
// pair for scripts.
int luavalue_push(const CyclopediaCombatPair& pair)
{
    return luavalue_push(std::tuple(pair.storedSecond, pair.storedFirst));
}

// All 39 keys are set whatever the client version, so a script cannot tell from a missing key that
// the page was not extended; the flat figures are then simply 0.
int luavalue_push(const CyclopediaCharacterOffenceStats& stats)
{
    recordtable::pushRecord(39);
    setField("critChance", stats.critChance);
    setField("critChanceFlat", stats.critChanceFlat);
    setField("critChanceEquipament", stats.critChanceEquipament);
    setField("critChanceImbuement", stats.critChanceImbuement);
    setField("critChanceWheel", stats.critChanceWheel);
    setField("critChanceConcoction", stats.critChanceConcoction);
    setField("critDamage", stats.critDamage);
    setField("critDamageFlat", stats.critDamageFlat);
    setField("critDamageBase", stats.critDamageBase);
    setField("critDamageImbuement", stats.critDamageImbuement);
    setField("critDamageWheel", stats.critDamageWheel);
    setField("critDamageConcoction", stats.critDamageConcoction);
    setField("lifeLeech", stats.lifeLeech);
    setField("lifeLeechBase", stats.lifeLeechBase);
    setField("lifeLeechImbuement", stats.lifeLeechImbuement);
    setField("lifeLeechWheel", stats.lifeLeechWheel);
    setField("lifeLeechEventBonus", stats.lifeLeechEventBonus);
    setField("manaLeech", stats.manaLeech);
    setField("manaLeechBase", stats.manaLeechBase);
    setField("manaLeechImbuement", stats.manaLeechImbuement);
    setField("manaLeechWheel", stats.manaLeechWheel);
    setField("manaLeechEventBonus", stats.manaLeechEventBonus);
    setField("onslaught", stats.onslaught);
    setField("onslaughtBase", stats.onslaughtBase);
    setField("onslaughtBonus", stats.onslaughtBonus);
    setField("cleavePercent", stats.cleavePercent);
    // A list and not a single number, holding five or seven values depending on the page's form,
    // so scripts should go by its length.
    setField("perfectShotDamage", stats.perfectShotDamage);
    setField("flatDamage", stats.flatDamage);
    setField("flatDamageBase", stats.flatDamageBase);
    setField("weaponAttack", stats.weaponAttack);
    setField("weaponFlatModifier", stats.weaponFlatModifier);
    setField("weaponDamage", stats.weaponDamage);
    setField("weaponSkillType", stats.weaponSkillType);
    setField("weaponSkillLevel", stats.weaponSkillLevel);
    setField("weaponSkillModifier", stats.weaponSkillModifier);
    setField("weaponElement", stats.weaponElement);
    setField("weaponElementDamage", stats.weaponElementDamage);
    setField("weaponElementType", stats.weaponElementType);
    setField("weaponAccuracy", stats.weaponAccuracy);
    return 1;
}
