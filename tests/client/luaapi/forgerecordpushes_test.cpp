/*
 * Checks the Lua tables made from the forge records: the configuration, the data of the open
 * forge, a result and a history entry. A helper builds one configuration with or without
 * convergence, so that the two texts differ just in the keys that depend on it.
 */
#include "recordtest.h"

#include <client/protocol/forgedata.h>
#include <client/protocol/forgerecordpushes.h>

namespace {

using ForgeRecordTest = RecordTest;

// Both convergence dust values are set whatever the flag says, so their absence from the table can
// only come from the push. The running numbers 1 to 13 tell the plain fields apart.
ForgeConfigData configWithConvergence(bool hasConvergence)
{
    ForgeConfigData config{.dustPercent = 1,
        .dustToSliver = 2,
        .sliverToCore = 3,
        .dustPercentUpgrade = 4,
        .maxDustLevel = 5,
        .maxDustCap = 6,
        .normalDustFusion = 7,
        .convergenceDustFusion = 8,
        .normalDustTransfer = 9,
        .convergenceDustTransfer = 10,
        .fusionChanceBase = 11,
        .fusionChanceImproved = 12,
        .fusionReduceTierLoss = 13,
        .hasConvergence = hasConvergence};
    // 1 << 33 is 8589934592, a price that 32 bits would cut to 0.
    config.classPrices = {{.classId = 4, .tiers = {{.tier = 1, .price = 1ull << 33}}}};
    config.fusionGrades = {{.tier = 2, .exaltedCores = 1}};
    config.convergenceFusionPrices = {{.tier = 3, .price = 100}};
    return config;
}

TEST_F(ForgeRecordTest, ConvergenceDustKeysNeedConvergence)
{
    // These keys are expected in both cases. convergenceFusionPrices and convergenceTransferPrices
    // are among them: the flag does not remove the price lists, and the unfilled one is an empty
    // table.
    const Fields always = {{"classPrices", "{[1]={classId=4,tiers={[1]={price=8589934592,tier=1}}}}"},
        {"fusionGrades", "{[1]={exaltedCores=1,tier=2}}"}, {"convergenceFusionPrices", "{[1]={price=100,tier=3}}"},
        {"convergenceTransferPrices", "{}"}, {"dustPercent", "1"}, {"dustToSliver", "2"}, {"sliverToCore", "3"},
        {"dustPercentUpgrade", "4"}, {"maxDustLevel", "5"}, {"maxDustCap", "6"}, {"normalDustFusion", "7"}, {"normalDustTransfer", "9"},
        {"fusionChanceBase", "11"}, {"fusionChanceImproved", "12"}, {"fusionReduceTierLoss", "13"}};
    Fields without = always;
    // The flag itself is present even when false; 8 and 10 are left out.
    without.emplace_back("hasConvergence", "false");
    EXPECT_EQ(shown(configWithConvergence(false)), table(without));

    Fields with = always;
    with.insert(with.end(), {{"hasConvergence", "true"}, {"convergenceDustFusion", "8"}, {"convergenceDustTransfer", "10"}});
    EXPECT_EQ(shown(configWithConvergence(true)), table(with));
}

TEST_F(ForgeRecordTest, OpenForge)
{
    const ForgeItemInfo axe{.id = 3300, .tier = 1, .count = 2};
    const ForgeItemInfo bow{.id = 3350, .tier = 0, .count = 1};
    // The second convergence group is empty and must keep its place as [2]={}, since the groups
    // are told apart by index alone.
    const ForgeOpenData data{.fusionItems = {axe},
        .convergenceFusion = {{axe, bow}, {}},
        .transfers = {{.donors = {axe}, .receivers = {bow}}},
        .convergenceTransfers = {},
        .dustLevel = 100};
    const std::string axeTable = "{count=2,id=3300,tier=1}";
    const std::string bowTable = "{count=1,id=3350,tier=0}";
    EXPECT_EQ(shown(data),
        table({{"fusionItems", "{[1]=" + axeTable + "}"}, {"convergenceFusion", "{[1]={[1]=" + axeTable + ",[2]=" + bowTable + "},[2]={}}"},
            {"transfers", "{[1]={donors={[1]=" + axeTable + "},receivers={[1]=" + bowTable + "}}}"}, {"convergenceTransfers", "{}"},
            {"dustLevel", "100"}}));
}

TEST_F(ForgeRecordTest, ResultAndHistory)
{
    // Here convergence and success are real booleans, while actionType stays a number.
    const ForgeResultData result{.actionType = 0,
        .convergence = true,
        .success = false,
        .leftItemId = 3300,
        .leftTier = 1,
        .rightItemId = 3301,
        .rightTier = 2,
        .bonus = 2,
        .coreCount = 1};
    EXPECT_EQ(shown(result),
        table({{"actionType", "0"}, {"convergence", "true"}, {"success", "false"}, {"leftItemId", "3300"}, {"leftTier", "1"},
            {"rightItemId", "3301"}, {"rightTier", "2"}, {"bonus", "2"}, {"coreCount", "1"}}));
    // A negative createdAt shows that the time is pushed signed; unsigned, -2 would become a huge
    // number.
    const ForgeHistoryEntry entry{.createdAt = -2, .actionType = 1, .description = "fused", .bonus = 0};
    EXPECT_EQ(shown(entry), table({{"createdAt", "-2"}, {"actionType", "1"}, {"description", quoted("fused")}, {"bonus", "0"}}));
}

} // namespace
