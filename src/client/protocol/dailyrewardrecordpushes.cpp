/*
 * Converts the daily reward window to Lua from the inside out: the window's table holds lists of
 * day rewards, these hold lists of items, and each element type has an overload here that makes
 * its table.
 */
#include "dailyrewardrecordpushes.h"

#include "dailyrewarddata.h"
#include "recordtable.h"

using recordtable::setField;

int luavalue_push(const DailyRewardSelectableItem& item)
{
    recordtable::pushRecord(3);
    setField("itemId", item.itemId);
    setField("name", item.name);
    setField("weight", item.weight);
    return 1;
}

int luavalue_push(const DailyRewardBundleItem& item)
{
    recordtable::pushRecord(4);
    setField("bundleType", item.bundleType);
    setField("itemId", item.itemId);
    setField("name", item.name);
    setField("count", item.count);
    return 1;
}

// Both lists are set whatever redeemMode holds, so scripts find both keys even if one list has no
// entries.
int luavalue_push(const DailyRewardItems& items)
{
    recordtable::pushRecord(4);
    setField("redeemMode", items.redeemMode);
    setField("itemsToSelect", items.itemsToSelect);
    setField("selectableItems", items.selectableItems);
    setField("bundleItems", items.bundleItems);
    return 1;
}

int luavalue_push(const DailyRewardBonus& bonus)
{
    recordtable::pushRecord(2);
    setField("name", bonus.name);
    setField("id", bonus.id);
    return 1;
}

// Free and premium rewards share one element type, so a change to the DailyRewardItems table shows
// up in both lists.
int luavalue_push(const DailyRewardData& data)
{
    recordtable::pushRecord(5);
    setField("days", data.days);
    setField("freeRewards", data.freeRewards);
    setField("premiumRewards", data.premiumRewards);
    setField("bonuses", data.bonuses);
    setField("maxUnlockableDragons", data.maxUnlockableDragons);
    return 1;
}
