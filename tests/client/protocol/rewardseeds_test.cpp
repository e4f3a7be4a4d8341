// Writes the seeds of the fuzz target fuzz_game_rewards, and the same
// messages as seeds of fuzz_game_dispatch, with the server message writer:
// run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameRewardsSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>

#include <gtest/gtest.h>

#include <array>
#include <span>
#include <string>

namespace {

// The rewards target's versions, as it lists them, and its feature switches
// all on (93, 97, 119).
constexpr std::array<uint16_t, 8> kRewardsVersions = {1280, 1281, 1309, 1310, 1315, 1316, 1319, 1320};
constexpr uint8_t kAllRewardsSwitches = 0x07;
constexpr uint8_t kRewardsProfileVersion = 0;

using GameRewardsSeeds = LuaFixture;

GameProfile withRewardsFeatures(GameProfile profile)
{
    return profile.with(Zmb::GameForgeFusionGrades).with(Zmb::GameWidePreyFields).with(Zmb::GameForgeConvergence);
}

// Every message of the families the profile speaks: the forge's own three
// only from client version 1281, and the highscores where they are not the
// rule-violation lock (from 1310, or with the flag of 0 ahead).
std::string rewardsMessages(const GameProfile& profile)
{
    ServerMessageWriter server(profile);
    if (profile.clientVersion >= 1281) {
        server.forgeData({}).openForge({.fusionItems = {{3079, 1, 2}},
            .convergenceFusion = {{{3079, 2, 1}}},
            .transfers = {{.donors = {{3079, 3, 1}}, .receivers = {{3081, 0, 1}}}},
            .convergenceTransfers = {},
            .dustLevel = 250});
        server.forgeResult({.actionType = 1}).forgeResult({.bonus = 2, .coreCount = 3}).forgeResult({.bonus = 5, .bonusItemId = 3000});
    }
    server.forgeHistory(1, 3, {{2147483648, 1, "Fusion", 2}});
    server.bosstiary({{7, 1, 250, 1}, {9, 2, 0, 0}}).droppedWordBlock();
    server.bosstiarySlots({.slotOne = {.unlocked = true, .bossId = 1500},
        .slotTwo = {.unlocked = true, .bossId = 12, .extraFlag = 1},
        .todaySlot = {.unlocked = true, .bossId = 1500},
        .bossesUnlocked = true,
        .unlockedBosses = {{12, 1}}});
    server.bossCooldowns({{7, 8589934592}, {9, 1700000000}}).highscores({});
    server.rewardWall({.d = 0, .x = 5, .y = 70000, .w = 4}).rewardWall({.d = 1, .message = "Come back.", .flag = 1, .x = 9});
    server.dailyRewards({.days = {{{.redeemMode = 1, .itemsToSelect = 1, .choices = {{3031, "gold coin", 1000}}},
                                      {.redeemMode = 2,
                                          .bundle = {{.type = 1, .itemId = 3035, .name = "platinum coin", .count = 5},
                                              {.type = 2, .count = 5}, {.type = 3, .itemId = 120}, {.type = 7}}}},
                             {{.redeemMode = 3}, {.redeemMode = 0}}},
        .bonuses = {{"Soul", 1}},
        .maxUnlockableDragons = 3});
    server.rewardHistory({{1700000000, 1, "Daily reward", 3}}).serverError(4, "Try later.");
    return server.take();
}

std::string rewardsHeader(uint8_t profile, uint8_t version, uint8_t switches)
{
    return {static_cast<char>(profile), static_cast<char>(version), static_cast<char>(switches)};
}

TEST_F(GameRewardsSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        const std::string messages = rewardsMessages(profile);
        writeTo("game_rewards", name + "-rewards", rewardsHeader(index, kRewardsProfileVersion, 0) + messages);
        writeTo("game_rewards", name + "-rewards-features",
            rewardsHeader(index, kRewardsProfileVersion, kAllRewardsSwitches) + rewardsMessages(withRewardsFeatures(profile)));
        writeTo("game_dispatch", name + "-rewards", std::string{static_cast<char>(index), '\0'} + messages);
    }
    // The versions around each change of layout, from the old profile.
    for (uint8_t entry = 0; entry < kRewardsVersions.size(); ++entry) {
        const uint16_t version = kRewardsVersions[entry];
        const GameProfile at{"at", version, version, {}};
        const std::string suffix = std::to_string(version);
        writeTo("game_rewards", "rewards-" + suffix, rewardsHeader(0, entry + 1, 0) + rewardsMessages(at));
        writeTo("game_rewards", "rewards-features-" + suffix,
            rewardsHeader(0, entry + 1, kAllRewardsSwitches) + rewardsMessages(withRewardsFeatures(at)));
    }
}

} // namespace
