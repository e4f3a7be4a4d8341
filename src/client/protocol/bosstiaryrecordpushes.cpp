/*
 * Turns each bosstiary record into one Lua table left on the stack, so that a whole record reaches
 * scripts as a single value. Each overload creates the table with recordtable::pushRecord, fills
 * it by key through setField and returns 1, the number of values pushed. The table has to be
 * pushed first, since setField is given only a key and a value and works on the table at hand.
 */
#include "bosstiaryrecordpushes.h"

#include "bosstiarydata.h"
#include "recordtable.h"

#include <optional>
#include <string_view>

using recordtable::setField;

namespace {

// An empty optional sets no key at all, so a script that reads it gets nil and can test for the
// data directly.
void setSlotDataField(std::string_view key, const std::optional<BosstiarySlotData>& data)
{
    if (data)
        setField(key, *data);
}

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
    // 15 is the count with all three slot data tables present; when all three are empty only 12
    // keys are set.
    recordtable::pushRecord(15);
    setField("playerPoints", slots.playerPoints);
    setField("totalPointsNextBonus", slots.totalPointsNextBonus);
    setField("currentBonus", slots.currentBonus);
    setField("nextBonus", slots.nextBonus);
    setField("isSlotOneUnlocked", slots.isSlotOneUnlocked);
    setField("bossIdSlotOne", slots.bossIdSlotOne);
    setSlotDataField("slotOneData", slots.slotOneData);
    setField("isSlotTwoUnlocked", slots.isSlotTwoUnlocked);
    setField("bossIdSlotTwo", slots.bossIdSlotTwo);
    setSlotDataField("slotTwoData", slots.slotTwoData);
    setField("isTodaySlotUnlocked", slots.isTodaySlotUnlocked);
    setField("boostedBossId", slots.boostedBossId);
    setSlotDataField("todaySlotData", slots.todaySlotData);
    setField("bossesUnlocked", slots.bossesUnlocked);
    setField("bossesUnlockedData", slots.bossesUnlockedData);
    return 1;
}

int luavalue_push(const BossCooldown& cooldown)
{
    recordtable::pushRecord(2);
    setField("bossRaceId", cooldown.bossRaceId);
    setField("cooldownTime", cooldown.cooldownTime);
    return 1;
}
