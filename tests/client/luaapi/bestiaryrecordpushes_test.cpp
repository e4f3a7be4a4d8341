/*
 * Fills bestiary and bosstiary records with fixed values and checks the Lua table that each one
 * turns into. Each test hands a record to shown() and its expected keys and values to table(),
 * then compares the two strings whole, so an extra or missing key fails just as a wrong value
 * does. The monster test builds its record through a helper that varies only the level, while the
 * others write theirs in place.
 */
#include "recordtest.h"

#include <client/protocol/bestiarydata.h>
#include <client/protocol/bestiaryrecordpushes.h>
#include <client/protocol/bosstiarydata.h>
#include <client/protocol/bosstiaryrecordpushes.h>

namespace {

using BestiaryRecordTest = RecordTest;

// Every field is filled whatever the level, even those that a low level must not show. A key
// absent from the result is therefore left out because of currentLevel, not because the record had
// no value for it.
BestiaryMonsterData monsterAtLevel(uint8_t level)
{
    BestiaryMonsterData data{.id = 35,
        .className = "Dragons",
        .currentLevel = level,
        .AnimusMasteryBonus = 7,
        .AnimusMasteryPoints = 8,
        .killCounter = 1200,
        .thirdDifficulty = 1000,
        .secondUnlock = 250,
        .lastProgressKillCount = 900,
        .difficulty = 3,
        .ocorrence = 1};
    data.loot = {{.itemId = 3031, .diffculty = 0, .specialEvent = 0, .name = "gold coin", .amount = 2}};
    data.charmValue = 25;
    data.attackMode = 1;
    data.maxHealth = 1000;
    data.experience = 700;
    data.speed = 86;
    data.armor = 25;
    data.mitigation = 1.25;
    data.combat = {{0, 100}, {2, 80}};
    data.location = "Darashia";
    return data;
}

TEST_F(BestiaryRecordTest, MonsterPagesGrowWithTheirLevel)
{
    // Values are the text that Lua would print, so strings need quoted(). The nested loot table is
    // written out by hand with its keys in alphabetical order, not in the order of the struct.
    const Fields always = {{"id", "35"}, {"class", quoted("Dragons")}, {"AnimusMasteryPoints", "8"}, {"AnimusMasteryBonus", "7"},
        {"killCounter", "1200"}, {"thirdDifficulty", "1000"}, {"secondUnlock", "250"}, {"lastProgressKillCount", "900"},
        {"difficulty", "3"}, {"ocorrence", "1"}, {"loot", R"({[1]={amount=2,diffculty=0,itemId=3031,name="gold coin",specialEvent=0}})"}};
    const Fields details = {{"charmValue", "25"}, {"attackMode", "1"}, {"maxHealth", "1000"}, {"experience", "700"}, {"speed", "86"},
        {"armor", "25"}, {"mitigation", "1.25"}};
    // The combat values of elements 0 and 2 at 1 and 3: a hole at 2.
    const Fields combat = {{"combat", "{[1]=100,[3]=80}"}, {"location", quoted("Darashia")}};

    // Levels 0 and 1 expect 12 keys, level 2 adds the 7 of details for 19, and levels 3 and 4 add
    // combat and location for 21. The counter is an int because a uint8_t would be printed as a
    // character in the trace.
    for (const int level : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(level);
        Fields expected = always;
        expected.emplace_back("currentLevel", std::to_string(level));
        if (level >= 2)
            expected.insert(expected.end(), details.begin(), details.end());
        if (level >= 3)
            expected.insert(expected.end(), combat.begin(), combat.end());
        EXPECT_EQ(shown(monsterAtLevel(static_cast<uint8_t>(level))), table(expected));
    }
}

TEST_F(BestiaryRecordTest, CharmsKeepTheirBooleansAndTheirPointsAndResetCostWhole)
{
    // Both numbers are chosen to expose narrowing: 2^40 + 1 cut to 32 bits would show as 1, and
    // 4294967293 read as a signed 32-bit value would show as -3.
    BestiaryCharmsData data{.resetAllCharmsCost = (1ull << 40) + 1, .availableCharmSlots = 2, .points = 4294967293};
    data.charms = {{.id = 9,
        .name = "Dodge",
        .description = "avoid",
        .unlockPrice = 600,
        .unlocked = true,
        .asignedStatus = false,
        .raceId = 35,
        .removeRuneCost = 123456,
        .availableCharmSlots = 1,
        .tier = 2}};
    data.finishedMonsters = {35, 36};
    EXPECT_EQ(shown(data),
        table({{"points", "4294967293"}, {"resetAllCharmsCost", "1099511627777"}, {"availableCharmSlots", "2"},
            {"charms",
                "{[1]={asignedStatus=false,availableCharmSlots=1,description=\"avoid\",id=9,name=\"Dodge\","
                "raceId=35,removeRuneCost=123456,tier=2,unlockPrice=600,unlocked=true}}"},
            {"finishedMonsters", "{[1]=35,[2]=36}"}}));
}

TEST_F(BestiaryRecordTest, BosstiaryEntry)
{
    // raceId and kills lie above 2147483647, so a signed 32-bit push would turn them negative;
    // 0xfffffffe would show as -2. isTrackerActived is expected as the number 1, not as true.
    const BosstiaryEntry entry{.raceId = 0xfffffffeu, .category = 2, .kills = 4000000000u, .isTrackerActived = 1};
    EXPECT_EQ(shown(entry), table({{"raceId", "4294967294"}, {"category", "2"}, {"kills", "4000000000"}, {"isTrackerActived", "1"}}));
}

TEST_F(BestiaryRecordTest, BosstiarySlotsWithoutABossHaveNoDataKey)
{
    const BosstiarySlotData boss{
        .bossRace = 1, .killCount = 25, .lootBonus = 150, .killBonus = 2, .bossRaceRepeat = 0, .removePrice = 120000, .inactive = 1};
    // Slot two is locked, has boss id 0 and is given no boss data, and the expected table
    // accordingly has no data key for it.
    BosstiarySlots slots{.playerPoints = 500,
        .totalPointsNextBonus = 1000,
        .currentBonus = 25,
        .nextBonus = 30,
        .isSlotOneUnlocked = true,
        .bossIdSlotOne = 1234,
        .slotOneData = boss,
        .isSlotTwoUnlocked = false,
        .bossIdSlotTwo = 0,
        .isTodaySlotUnlocked = true,
        .boostedBossId = 77,
        .todaySlotData = boss,
        .bossesUnlocked = true};
    slots.bossesUnlockedData = {{.bossId = 1234, .bossRace = 1}};
    // Slot one and today's slot hold the same boss, so one text serves both.
    const std::string bossTable = "{bossRace=1,bossRaceRepeat=0,inactive=1,killBonus=2,killCount=25,lootBonus=150,removePrice=120000}";
    EXPECT_EQ(shown(slots),
        table({{"playerPoints", "500"}, {"totalPointsNextBonus", "1000"}, {"currentBonus", "25"}, {"nextBonus", "30"},
            {"isSlotOneUnlocked", "true"}, {"bossIdSlotOne", "1234"}, {"slotOneData", bossTable}, {"isSlotTwoUnlocked", "false"},
            {"bossIdSlotTwo", "0"}, {"isTodaySlotUnlocked", "true"}, {"boostedBossId", "77"}, {"todaySlotData", bossTable},
            {"bossesUnlocked", "true"}, {"bossesUnlockedData", "{[1]={bossId=1234,bossRace=1}}"}}));
}

} // namespace
