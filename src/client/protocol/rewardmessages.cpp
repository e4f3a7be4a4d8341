/*
 * Decodes the messages of the reward wall, the daily rewards and the reward history, and raises
 * one callback for each. The daily rewards nest deepest: each day holds a free and a premium
 * collection, and a collection holds either items to choose from or a fixed bundle. A mode or type
 * byte at each of these levels decides which fields follow, so the reads must keep their order.
 */
#include "rewardmessages.h"

#include "dailyrewarddata.h"
#include "dailyrewardrecordpushes.h"
#include "gamecallbacks.h"
#include "opcodetable.h"

#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum DailyRewardRedeemMode : uint8_t {
    RedeemSelectableItems = 1,
    RedeemItemBundle = 2,
};

enum DailyRewardBundleType : uint8_t {
    BundleOfItem = 1,
    BundleOfPreyWildcards = 2,
    BundleOfExperienceBoost = 3,
};

// The client names what the server sends only by its type.
constexpr const char* kPreyWildcardsName = "Prey Wildcards";
constexpr const char* kExperienceBoostName = "XP Boost";

// Reads one bundle entry, whose length depends on its type: an item has id, name and count,
// wildcards only a count, a boost only a 16-bit value, which is kept in itemId.
DailyRewardBundleItem readDailyRewardBundleItem(InputMessage& message)
{
    DailyRewardBundleItem item;
    item.bundleType = message.getU8();
    switch (item.bundleType) {
    case BundleOfItem:
        item.itemId = message.getU16();
        item.name = message.getString();
        item.count = message.getU8();
        break;
    case BundleOfPreyWildcards:
        item.name = kPreyWildcardsName;
        item.count = message.getU8();
        break;
    case BundleOfExperienceBoost:
        item.itemId = message.getU16();
        item.name = kExperienceBoostName;
        break;
    // An unknown type reads nothing beyond its type byte, and the entry still joins the bundle.
    default: break;
    }
    return item;
}

// Fills only the list that belongs to the redeem mode. With any other mode, just the mode byte is
// read and both lists stay empty.
DailyRewardItems readDailyRewardCollection(InputMessage& message)
{
    DailyRewardItems reward;
    reward.redeemMode = message.getU8();
    if (reward.redeemMode == RedeemSelectableItems) {
        reward.itemsToSelect = message.getU8();
        const uint8_t count = message.getU8();
        for (int entry = 0; entry < count; ++entry) {
            DailyRewardSelectableItem item;
            item.itemId = message.getU16();
            item.name = message.getString();
            item.weight = static_cast<int32_t>(message.getU32());
            reward.selectableItems.push_back(std::move(item));
        }
    } else if (reward.redeemMode == RedeemItemBundle) {
        const uint8_t count = message.getU8();
        for (int entry = 0; entry < count; ++entry)
            reward.bundleItems.push_back(readDailyRewardBundleItem(message));
    }
    return reward;
}

}

namespace RewardMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xE2, parseOpenRewardWall);
    table.set(0xE4, parseDailyReward);
    table.set(0xE5, parseRewardHistory);
}

void parseOpenRewardWall(ProtocolGame&, InputMessage& message)
{
    const uint8_t a = message.getU8();
    const uint32_t b = message.getU32();
    const uint8_t c = message.getU8();
    const uint8_t d = message.getU8();
    std::string text;
    uint16_t x = 0;
    uint32_t y = 0;
    uint8_t w = 0;
    // The two layouts share x but place it differently. With d set, x follows the text only if a
    // flag byte is not 0; otherwise it ends a fixed block of 7 bytes: w, y, x. Fields that are not
    // read stay 0 or empty.
    if (d != 0) {
        text = message.getString();
        if (message.getU8() != 0)
            x = message.getU16();
    } else {
        w = message.getU8();
        y = message.getU32();
        x = message.getU16();
    }
    // Both layouts end with z. The callback takes w last, although it is read before y and x.
    const uint16_t z = message.getU16();
    GameCallbacks::raise("onOpenRewardWall", a, b, c, d, text, x, y, z, w);
}

void parseDailyReward(ProtocolGame&, InputMessage& message)
{
    DailyRewardData rewards;
    rewards.days = message.getU8();
    // Free comes before premium for every day, so the same index in both lists means the same day;
    // 7 days make 14 collections.
    for (int day = 0; day < rewards.days; ++day) {
        rewards.freeRewards.push_back(readDailyRewardCollection(message));
        rewards.premiumRewards.push_back(readDailyRewardCollection(message));
    }
    const uint8_t bonusCount = message.getU8();
    for (int entry = 0; entry < bonusCount; ++entry) {
        DailyRewardBonus bonus;
        bonus.name = message.getString();
        bonus.id = message.getU8();
        rewards.bonuses.push_back(std::move(bonus));
    }
    rewards.maxUnlockableDragons = message.getU8();
    GameCallbacks::raise("onDailyReward", rewards);
}

void parseRewardHistory(ProtocolGame&, InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<std::tuple<uint32_t, bool, std::string, uint16_t>> history;
    // The tuple keeps the wire order, and any flag byte other than 0 counts as true.
    for (int entry = 0; entry < count; ++entry) {
        const uint32_t first = message.getU32();
        const bool flag = message.getU8() != 0;
        std::string text = message.getString();
        const uint16_t last = message.getU16();
        history.emplace_back(first, flag, std::move(text), last);
    }
    GameCallbacks::raise("onRewardHistory", history);
}

}
