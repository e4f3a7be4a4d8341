#pragma once

// The daily reward window in Lua:
//   DailyRewardItems: "redeemMode", "itemsToSelect", "selectableItems"
//       (array of {"itemId", "name", "weight"}), "bundleItems" (array of
//       {"bundleType", "itemId", "name", "count"});
//   DailyRewardData: "days", "freeRewards", "premiumRewards", "bonuses"
//       (array of {"name", "id"}), "maxUnlockableDragons".

struct DailyRewardSelectableItem;
struct DailyRewardBundleItem;
struct DailyRewardItems;
struct DailyRewardBonus;
struct DailyRewardData;

int luavalue_push(const DailyRewardSelectableItem& item);
int luavalue_push(const DailyRewardBundleItem& item);
int luavalue_push(const DailyRewardItems& items);
int luavalue_push(const DailyRewardBonus& bonus);
int luavalue_push(const DailyRewardData& data);
