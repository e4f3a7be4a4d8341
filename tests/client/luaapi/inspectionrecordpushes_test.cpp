/*
 * Checks the Lua tables of character and item inspections and of the daily rewards, including
 * their nested lists and what is left out when there is no item.
 */
#include "recordtest.h"

#include <client/game/inspectiondata.h>
#include <client/game/inspectionrecordpushes.h>
#include <client/protocol/dailyrewarddata.h>
#include <client/protocol/dailyrewardrecordpushes.h>

namespace {

using InspectionRecordTest = RecordTest;

TEST_F(InspectionRecordTest, CharacterInspection)
{
    // 0x10000002 is 268435458. It lies below 2^31, so it stays positive; the next test covers an
    // id above that limit.
    CharacterInspection inspection{.inspectionType = 3, .creatureId = 0x10000002u, .playerName = "Ann"};
    inspection.inventoryItems = {
        {.slot = 1, .name = "helmet", .item = makeItem(), .imbuements = {12, 0}, .descriptions = {{"Armor", "8"}}}};
    inspection.outfit.setCategory(ThingCategoryCreature);
    inspection.outfit.setLookType(136);
    inspection.outfit.setAddons(1);
    inspection.playerDescriptions = {{"Level", "80"}, {"Vocation", "Knight"}};
    // SetUp has switched every feature off, so the test turns this one on before the push; the
    // expected outfit carries addons=1.
    g_game.enableFeature(Zmb::GameOutfitAddons);
    EXPECT_EQ(shown(inspection),
        table({{"inspectionType", "3"}, {"creatureId", "268435458"},
            {"inventoryItems",
                R"({[1]={descriptions={[1]={key="Armor",value="8"}},imbuements={[1]=12,[2]=0},)"
                R"(item=object,name="helmet",slot=1}})"},
            {"playerName", quoted("Ann")}, {"outfit", "{addons=1,auxType=0,body=0,category=1,feet=0,head=0,legs=0,type=136}"},
            {"playerDescriptions", R"({[1]={key="Level",value="80"},[2]={key="Vocation",value="Knight"}})"}}));
}

TEST_F(InspectionRecordTest, ItemDetailWithoutItem)
{
    // The id 0xffffffff arrives as -1, because creature ids are pushed as signed 32-bit numbers.
    // No item is set, so the item key is missing, while the two lists show as empty tables.
    const ItemDetail detail{.inspectionType = 0, .creatureId = 0xffffffffu, .name = "sword"};
    EXPECT_EQ(shown(detail),
        table({{"inspectionType", "0"}, {"creatureId", "-1"}, {"name", quoted("sword")}, {"imbuements", "{}"}, {"descriptions", "{}"}}));
}

TEST_F(InspectionRecordTest, DailyRewards)
{
    // The free reward fills selectableItems and the premium one bundleItems. Each table still
    // holds both keys, the unused one empty, so a script can read either without looking at
    // redeemMode first.
    DailyRewardItems free{.redeemMode = 1, .itemsToSelect = 2};
    free.selectableItems = {{.itemId = 268, .name = "mana potion", .weight = 180}};
    DailyRewardItems premium{.redeemMode = 2, .itemsToSelect = 0};
    premium.bundleItems = {{.bundleType = 1, .itemId = 0, .name = "prey bonus reroll", .count = 2}};
    const DailyRewardData data{.days = 7,
        .freeRewards = {free},
        .premiumRewards = {premium},
        .bonuses = {{.name = "Soul Bonus", .id = 3}},
        .maxUnlockableDragons = 4};
    EXPECT_EQ(shown(data),
        table({{"days", "7"},
            {"freeRewards",
                R"({[1]={bundleItems={},itemsToSelect=2,redeemMode=1,)"
                R"(selectableItems={[1]={itemId=268,name="mana potion",weight=180}}}})"},
            {"premiumRewards",
                R"({[1]={bundleItems={[1]={bundleType=1,count=2,itemId=0,name="prey bonus reroll"}},)"
                R"(itemsToSelect=0,redeemMode=2,selectableItems={}}})"},
            {"bonuses", R"({[1]={id=3,name="Soul Bonus"}})"}, {"maxUnlockableDragons", "4"}}));
}

} // namespace
