/*
 * Turns each bestiary record into one Lua table left on top of the stack, and returns 1, the
 * number of values pushed. The creature page and the charms window pass whole vectors of other
 * records to setField, so their tables contain nested ones. Most records set every key whatever
 * its value; only the creature page leaves keys out, depending on its level.
 */
#include "bestiaryrecordpushes.h"

#include "bestiarydata.h"
#include "recordtable.h"

using recordtable::setField;

namespace {

// The server tells more of a creature the further its entry is unlocked.
constexpr uint8_t kLevelWithDetails = 2;
// These levels must match the ones the parser in bestiarymessages.cpp uses; a lower one here would
// show the scripts default zeros as if the server had sent them.
constexpr uint8_t kLevelWithCombat = 3;

}

int luavalue_push(const BestiaryRace& race)
{
    recordtable::pushRecord(4);
    setField("race", race.race);
    setField("bestClass", race.bestClass);
    setField("count", race.count);
    setField("unlockedCount", race.unlockedCount);
    return 1;
}

// All four keys are set even when the server sent no value: occurrence is 0 at level 0, the bonus
// 0 below version 1340.
int luavalue_push(const BestiaryOverviewMonster& monster)
{
    recordtable::pushRecord(4);
    setField("id", monster.id);
    setField("currentLevel", monster.currentLevel);
    setField("occurrence", monster.occurrence);
    setField("creatureAnimusMasteryBonus", monster.creatureAnimusMasteryBonus);
    return 1;
}

int luavalue_push(const BestiaryLootItem& item)
{
    recordtable::pushRecord(5);
    setField("itemId", item.itemId);
    setField("diffculty", item.diffculty);
    setField("specialEvent", item.specialEvent);
    setField("name", item.name);
    setField("amount", item.amount);
    return 1;
}

int luavalue_push(const BestiaryMonsterData& data)
{
    // 21 counts the keys of a full page: 12 at every level, 7 more from level 2 and 2 more from
    // level 3.
    recordtable::pushRecord(21);
    setField("id", data.id);
    setField("class", data.className);
    setField("currentLevel", data.currentLevel);
    setField("AnimusMasteryPoints", data.AnimusMasteryPoints);
    setField("AnimusMasteryBonus", data.AnimusMasteryBonus);
    setField("killCounter", data.killCounter);
    setField("thirdDifficulty", data.thirdDifficulty);
    setField("secondUnlock", data.secondUnlock);
    setField("lastProgressKillCount", data.lastProgressKillCount);
    setField("difficulty", data.difficulty);
    setField("ocorrence", data.ocorrence);
    setField("loot", data.loot);
    // Below this level the keys are missing rather than 0, so a script can tell an unknown value
    // from a real zero.
    if (data.currentLevel >= kLevelWithDetails) {
        setField("charmValue", data.charmValue);
        setField("attackMode", data.attackMode);
        setField("maxHealth", data.maxHealth);
        setField("experience", data.experience);
        setField("speed", data.speed);
        setField("armor", data.armor);
        setField("mitigation", data.mitigation);
    }
    if (data.currentLevel >= kLevelWithCombat) {
        // The callback pushes the value alone, since the element is already expressed by the
        // index: element 2 lands at index 3.
        recordtable::pushMapArray(data.combat, [](uint8_t, uint16_t value) { luavalue_push(value); });
        // Stores the array just pushed into the record beneath it, so nothing may be pushed
        // between these two calls.
        g_lua.setField("combat");
        setField("location", data.location);
    }
    return 1;
}

int luavalue_push(const CharmData& charm)
{
    recordtable::pushRecord(10);
    setField("id", charm.id);
    setField("name", charm.name);
    setField("description", charm.description);
    setField("unlockPrice", charm.unlockPrice);
    setField("unlocked", charm.unlocked);
    setField("asignedStatus", charm.asignedStatus);
    setField("raceId", charm.raceId);
    setField("removeRuneCost", charm.removeRuneCost);
    setField("availableCharmSlots", charm.availableCharmSlots);
    setField("tier", charm.tier);
    return 1;
}

int luavalue_push(const BestiaryCharmsData& data)
{
    recordtable::pushRecord(5);
    setField("points", data.points);
    setField("resetAllCharmsCost", data.resetAllCharmsCost);
    setField("availableCharmSlots", data.availableCharmSlots);
    setField("charms", data.charms);
    setField("finishedMonsters", data.finishedMonsters);
    return 1;
}
