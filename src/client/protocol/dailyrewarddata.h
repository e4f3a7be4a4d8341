#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DailyRewardSelectableItem
{
    uint16_t itemId = 0;
    std::string name;
    int32_t weight = 0;
};

struct DailyRewardBundleItem
{
    uint8_t bundleType = 0;
    uint16_t itemId = 0;
    std::string name;
    uint8_t count = 0;
};

// The reward of one day: items to choose from, or a fixed bundle.
struct DailyRewardItems
{
    uint8_t redeemMode = 0;
    uint8_t itemsToSelect = 0;
    std::vector<DailyRewardSelectableItem> selectableItems;
    std::vector<DailyRewardBundleItem> bundleItems;
};

struct DailyRewardBonus
{
    std::string name;
    uint8_t id = 0;
};

// The daily reward window.
struct DailyRewardData
{
    uint8_t days = 0;
    std::vector<DailyRewardItems> freeRewards;
    std::vector<DailyRewardItems> premiumRewards;
    std::vector<DailyRewardBonus> bonuses;
    uint8_t maxUnlockableDragons = 0;
};
