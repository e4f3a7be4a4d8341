/*
 * Turns bestiary, charm and bosstiary records into Lua tables. Each luavalue_push opens one table,
 * fills it key by key and returns 1, the number of values it leaves on the stack. The number given
 * to pushRecord is the most keys the record can have; a record whose optional parts are absent
 * sets fewer. A monster's level and the presence of slot data decide which keys exist, and
 * BosstiarySlots nests BosstiarySlotData tables under its slot keys.
 */
#include <client/luaapi/bestiaryrecordpushes.h>

#include <client/luaapi/recordtable.h>
#include <client/protocol/bestiarydata.h>
#include <client/protocol/bosstiarydata.h>

#include <optional>
#include <string_view>

using recordtable::setField;

namespace {

// The server tells more of a creature the further its entry is unlocked.
constexpr uint8_t kLevelWithDetails = 2;
// Both thresholds are lower bounds tested with >=, so a level that passes this one passes the
// details one too, and combat never comes without the details.
constexpr uint8_t kLevelWithCombat = 3;

// Leaves the key unset when there is no data, so a script reads nil rather than a table of zeros.
void setOptionalField(std::string_view key, const std::optional<BosstiarySlotData>& data)
{
    if (data)
        setField(key, *data);
}

}

int luavalue_push(const BestiaryLootItem& item)
{
    // The key here is "diffculty", while the monster record uses "difficulty"; a change to either
    // breaks the scripts that read it.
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
    // Room for the fullest entry: 12 keys at any level, 7 more from level 2 and 2 more from level
    // 3. An entry at level 1 sets 12, at level 2 it sets 19.
    recordtable::pushRecord(21);
    setField("id", data.id);
    // The member cannot share the key's name, as class is a C++ keyword.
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
        // The callback drops the element and pushes just its value; it must push exactly one value
        // for each entry. The finished array stays on top of the stack, above the record.
        recordtable::pushMapArray(data.combat, [](uint8_t, uint16_t value) { luavalue_push(value); });
        // Stores that array in the record, so nothing may be pushed between the two calls.
        g_lua.setField("combat");
        setField("location", data.location);
    }
    return 1;
}

// All ten keys are set for a locked charm as well, so scripts must test "unlocked" and not look
// for a missing key.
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

// A charm's own table also has an "availableCharmSlots" key, filled from a different member;
// scripts must mind which of the two tables they read.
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

int luavalue_push(const BosstiaryEntry& entry)
{
    recordtable::pushRecord(4);
    setField("raceId", entry.raceId);
    setField("category", entry.category);
    setField("kills", entry.kills);
    setField("isTrackerActived", entry.isTrackerActived);
    return 1;
}

// The keys are all set even when "inactive" is true.
int luavalue_push(const BosstiarySlotData& data)
{
    recordtable::pushRecord(7);
    setField("bossRace", data.bossRace);
    setField("killCount", data.killCount);
    setField("lootBonus", data.lootBonus);
    setField("killBonus", data.killBonus);
    setField("bossRaceRepeat", data.bossRaceRepeat);
    setField("removePrice", data.removePrice);
    setField("inactive", data.inactive);
    return 1;
}

int luavalue_push(const UnlockedBoss& boss)
{
    recordtable::pushRecord(2);
    setField("bossId", boss.bossId);
    setField("bossRace", boss.bossRace);
    return 1;
}

int luavalue_push(const BosstiarySlots& slots)
{
    // 15 keys when all three slots have data, 12 when none has.
    recordtable::pushRecord(15);
    setField("playerPoints", slots.playerPoints);
    setField("totalPointsNextBonus", slots.totalPointsNextBonus);
    setField("currentBonus", slots.currentBonus);
    setField("nextBonus", slots.nextBonus);
    setField("isSlotOneUnlocked", slots.isSlotOneUnlocked);
    setField("bossIdSlotOne", slots.bossIdSlotOne);
    // The presence of the data alone decides this key; isSlotOneUnlocked is not consulted, so
    // scripts should check the table itself before reading from it. The other two slots work
    // alike.
    setOptionalField("slotOneData", slots.slotOneData);
    setField("isSlotTwoUnlocked", slots.isSlotTwoUnlocked);
    setField("bossIdSlotTwo", slots.bossIdSlotTwo);
    setOptionalField("slotTwoData", slots.slotTwoData);
    setField("isTodaySlotUnlocked", slots.isTodaySlotUnlocked);
    setField("boostedBossId", slots.boostedBossId);
    setOptionalField("todaySlotData", slots.todaySlotData);
    setField("bossesUnlocked", slots.bossesUnlocked);
    // Pushed whatever bossesUnlocked says, so the flag and the list reach scripts independently.
    setField("bossesUnlockedData", slots.bossesUnlockedData);
    return 1;
}
