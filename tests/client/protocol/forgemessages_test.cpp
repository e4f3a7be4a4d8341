// The forge's messages: the configuration in the layouts of features 93
// and 119 and of the versions around 1316, the window, the history and the
// result with its bonus kinds, and what 0x86, 0x87 and 0x8A are below
// client version 1281.

#include "callbackmessagetest.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using ForgeConfigInput = ServerMessageWriter::ForgeConfig;
using ForgeResultInput = ServerMessageWriter::ForgeResult;

class ForgeMessagesTest : public CallbackMessageTest
{
protected:
    // The configuration's and the result's callbacks have no "on", which is
    // all the harness answers.
    void setUpSession() override
    {
        run("function g_game.forgeData(...) __dispatch.record('forgeData', ...) end "
            "function g_game.forgeResultData(...) __dispatch.record('forgeResultData', ...) end");
    }
};

// The class prices of the writer's configuration, which every form reads.
constexpr const char* kClassPrices =
    "classPrices={{classId=1, tiers={{price=5000000, tier=1}, {price=12000000000, tier=2}}}, {classId=2, tiers={}}}";
// Their bytes: the count, then per class its id and tier count and nine
// bytes a tier.
constexpr size_t kClassPricesSize = 1 + 2 + 2 * 9 + 2;
// From the grade count to the last chance, without the convergence: grades
// {1, 1} and {2, 3}, then eleven bytes of rules (the dust limits one byte).
constexpr size_t kRulesSize = 1 + 2 * 2 + 11;
// The convergence's two price lists, of one and two tiers, and its two
// dust values.
constexpr size_t kConvergenceSize = (1 + 9) + (1 + 2 * 9) + 2;

std::string configDump(const std::string& fields)
{
    return fmt::format("forgeData({{{}, {}}})", kClassPrices, fields);
}

// The writer's rules as read, the dust limits as given.
std::string rulesDump(bool convergence, int maxDustLevel)
{
    return fmt::format("{}{}dustPercent=50, dustPercentUpgrade=75, dustToSliver=3, fusionChanceBase=50, fusionChanceImproved=15, "
                       "fusionGrades={{{{exaltedCores=1, tier=1}}, {{exaltedCores=3, tier=2}}}}, fusionReduceTierLoss=45, "
                       "hasConvergence={}, maxDustCap=225, maxDustLevel={}, normalDustFusion=110, normalDustTransfer=120, "
                       "sliverToCore=50",
        convergence ? "convergenceDustFusion=130, convergenceDustTransfer=160, " : "",
        convergence ? "convergenceFusionPrices={{price=20000000, tier=1}}, "
                      "convergenceTransferPrices={{price=30000000, tier=2}, {price=40000000, tier=3}}, "
                    : "convergenceFusionPrices={}, convergenceTransferPrices={}, ",
        convergence, maxDustLevel);
}

// Without feature 93 nothing after the class prices is read: the
// convergence's two values only show (as 0) with 119.
std::string skippedRulesDump(bool convergence)
{
    return fmt::format("{}convergenceFusionPrices={{}}, convergenceTransferPrices={{}}, dustPercent=0, dustPercentUpgrade=0, "
                       "dustToSliver=0, fusionChanceBase=0, fusionChanceImproved=0, fusionGrades={{}}, fusionReduceTierLoss=0, "
                       "hasConvergence={}, maxDustCap=0, maxDustLevel=0, normalDustFusion=0, normalDustTransfer=0, sliverToCore=0",
        convergence ? "convergenceDustFusion=0, convergenceDustTransfer=0, " : "", convergence);
}

std::vector<CallbackMessageCase> configCases()
{
    const auto config = [](uint16_t maxDustLevel) {
        return [maxDustLevel](ServerMessageWriter& w) {
            ForgeConfigInput written;
            written.maxDustLevel = maxDustLevel;
            w.forgeData(written);
        };
    };
    const GameProfile graded1281 = GameProfiles::named("1281").with(Zmb::GameForgeFusionGrades);
    std::vector<CallbackMessageCase> rows = {
        {"1281 with 93", graded1281, config(100), kClassPricesSize + kRulesSize, {configDump(rulesDump(false, 100))}},
        {"1281 with 93 and 119", graded1281.with(Zmb::GameForgeConvergence), config(100), kClassPricesSize + kRulesSize + kConvergenceSize,
            {configDump(rulesDump(true, 100))}},
        {"1315 with 93: one byte each dust limit", profileAt(1315).with(Zmb::GameForgeFusionGrades), config(100),
            kClassPricesSize + kRulesSize, {configDump(rulesDump(false, 100))}},
        {"1316 with 93: a word each dust limit", profileAt(1316).with(Zmb::GameForgeFusionGrades), config(300),
            kClassPricesSize + kRulesSize + 2, {configDump(rulesDump(false, 300))}},
        {"1300 without 93: eleven bytes skipped", profileAt(1300), config(100), kClassPricesSize + 11,
            {configDump(skippedRulesDump(false))}},
        {"1315 without 93", profileAt(1315), config(100), kClassPricesSize + 11, {configDump(skippedRulesDump(false))}},
        {"1316 without 93: thirteen", profileAt(1316), config(100), kClassPricesSize + 13, {configDump(skippedRulesDump(false))}},
        {"1300 without 93, with 119: two more", profileAt(1300).with(Zmb::GameForgeConvergence), config(100), kClassPricesSize + 13,
            {configDump(skippedRulesDump(true))}},
        {"1316 without 93, with 119", profileAt(1316).with(Zmb::GameForgeConvergence), config(100), kClassPricesSize + 15,
            {configDump(skippedRulesDump(true))}},
        {"no classes", graded1281,
            [](ServerMessageWriter& w) {
                ForgeConfigInput written;
                written.classPrices.clear();
                written.fusionGrades.clear();
                w.forgeData(written);
            },
            1 + 1 + 11,
            {"forgeData({classPrices={}, convergenceFusionPrices={}, convergenceTransferPrices={}, dustPercent=50, "
             "dustPercentUpgrade=75, dustToSliver=3, fusionChanceBase=50, fusionChanceImproved=15, fusionGrades={}, "
             "fusionReduceTierLoss=45, hasConvergence=false, maxDustCap=225, maxDustLevel=100, normalDustFusion=110, "
             "normalDustTransfer=120, sliverToCore=50})"}},
    };
    // The named profiles from 1281, in their own widths.
    for (const char* name : {"1412", "latest"}) {
        rows.push_back({fmt::format("{} with 93 and 119", name),
            GameProfiles::named(name).with(Zmb::GameForgeFusionGrades).with(Zmb::GameForgeConvergence), config(300),
            kClassPricesSize + kRulesSize + 2 + kConvergenceSize, {configDump(rulesDump(true, 300))}});
    }
    return rows;
}

std::vector<CallbackMessageCase> windowCases()
{
    using Window = ServerMessageWriter::ForgeWindow;
    const GameProfile p1281 = GameProfiles::named("1281");
    return {
        {"an empty window", p1281, [](ServerMessageWriter& w) { w.openForge({}); }, 2 + 2 + 1 + 1 + 2,
            {"onOpenForge({convergenceFusion={}, convergenceTransfers={}, dustLevel=0, fusionItems={}, transfers={}})"}},
        // A receiver's tier is not sent: it reads as 0.
        {"every list", GameProfiles::named("latest"),
            [](ServerMessageWriter& w) {
                Window window;
                window.fusionItems = {{3079, 1, 2}, {3080, 0, 1}};
                window.convergenceFusion = {{{3079, 2, 1}}, {}};
                window.transfers = {{.donors = {{3079, 3, 1}}, .receivers = {{3081, 9, 1}}}};
                window.convergenceTransfers = {{.donors = {}, .receivers = {{3082, 0, 4}, {3083, 0, 5}}}};
                window.dustLevel = 250;
                w.openForge(window);
            },
            (2 + 2 * 6) + (2 + 6 + 1) + (1 + 2 + 5 + 2 + 4) + (1 + 2 + 2 + 2 * 4) + 2,
            {"onOpenForge({convergenceFusion={{{count=1, id=3079, tier=2}}, {}}, "
             "convergenceTransfers={{donors={}, receivers={{count=4, id=3082, tier=0}, {count=5, id=3083, tier=0}}}}, dustLevel=250, "
             "fusionItems={{count=2, id=3079, tier=1}, {count=1, id=3080, tier=0}}, "
             "transfers={{donors={{count=1, id=3079, tier=3}}, receivers={{count=1, id=3081, tier=0}}}}})"}},
    };
}

// Every version reads the history the same.
std::vector<CallbackMessageCase> historyCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        rows.push_back({fmt::format("{}: an empty page", profile.name), profile, [](ServerMessageWriter& w) { w.forgeHistory(1, 1, {}); },
            5, {"onBrowseForgeHistory(1, 1, 0, {})"}});
        // A time from 2^31 on is negative.
        rows.push_back({fmt::format("{}: two lines", profile.name), profile,
            [](ServerMessageWriter& w) {
                w.forgeHistory(2, 5, {{2147483648, 1, "Fusion", 0}, {4294967295, 0, "Transfer", 2}});
            },
            5 + (4 + 1 + 8 + 1) + (4 + 1 + 10 + 1),
            {R"(onBrowseForgeHistory(2, 5, 2, {{actionType=1, bonus=0, createdAt=-2147483648, description="Fusion"}, )"
             R"({actionType=0, bonus=2, createdAt=-1, description="Transfer"}}))"}});
    }
    return rows;
}

std::string resultDump(
    int actionType, int bonus, int coreCount, int leftItemId, int leftTier, bool convergence = false, bool success = true)
{
    return fmt::format("forgeResultData({{actionType={}, bonus={}, convergence={}, coreCount={}, leftItemId={}, leftTier={}, "
                       "rightItemId=3079, rightTier=1, success={}}})",
        actionType, bonus, convergence, coreCount, leftItemId, leftTier, success);
}

std::vector<CallbackMessageCase> resultCases()
{
    const auto result = [](ForgeResultInput written) { return [written](ServerMessageWriter& w) { w.forgeResult(written); }; };
    const GameProfile p1281 = GameProfiles::named("1281");
    // The fields up to the bonus byte.
    constexpr size_t kFixed = 10;
    return {
        // The byte after the right tier is dropped, though it reads as the
        // bonus of cores.
        {"action 1 drops its last byte", p1281, result({.actionType = 1, .bonus = 2, .coreCount = 9}), kFixed,
            {resultDump(1, 0, 0, 3079, 1)}},
        {"bonus 2: the core count", p1281, result({.bonus = 2, .coreCount = 3}), kFixed + 1, {resultDump(0, 2, 3, 3079, 1)}},
        {"bonus 5 with item 3000 tier 2 replaces the left item", p1281, result({.bonus = 5, .bonusItemId = 3000, .bonusTier = 2}),
            kFixed + 3, {resultDump(0, 5, 0, 3000, 2)}},
        {"bonus 4", GameProfiles::named("1412"), result({.actionType = 2, .bonus = 4, .bonusItemId = 3001, .bonusTier = 3}), kFixed + 3,
            {resultDump(2, 4, 0, 3001, 3)}},
        {"bonus 8", GameProfiles::named("latest"), result({.bonus = 8, .bonusItemId = 3002, .bonusTier = 10}), kFixed + 3,
            {resultDump(0, 8, 0, 3002, 10)}},
        {"bonus 3: nothing after it", p1281, result({.bonus = 3}), kFixed, {resultDump(0, 3, 0, 3079, 1)}},
        {"bonus 9: nothing after it", p1281, result({.bonus = 9}), kFixed, {resultDump(0, 9, 0, 3079, 1)}},
        {"flags are true only when 1", p1281, result({.convergence = 1, .success = 2}), kFixed,
            {resultDump(0, 0, 0, 3079, 1, true, false)}},
        {"a convergence of 2 is false", p1281, result({.convergence = 2, .success = 1}), kFixed, {resultDump(0, 0, 0, 3079, 1)}},
    };
}

// Below 1281 the opcodes belong to the creature mark and the trappers, of
// which no creature is known here, and 0x8A reads nothing.
std::vector<CallbackMessageCase> olderFormCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : {GameProfiles::named("old"), GameProfiles::named("1098"), profileAt(1280)}) {
        rows.push_back({fmt::format("{}: 0x86 the creature mark", profile.clientVersion), profile,
            [](ServerMessageWriter& w) { w.creatureMark(7, 2); }, 5, {}});
        rows.push_back({fmt::format("{}: 0x87 the trappers", profile.clientVersion), profile,
            [](ServerMessageWriter& w) {
                w.trappers({7, 8});
            },
            9, {}});
        rows.push_back(
            {fmt::format("{}: 0x8A nothing", profile.clientVersion), profile, [](ServerMessageWriter& w) { w.u8(0x8A); }, 0, {}});
    }
    return rows;
}

std::vector<CallbackMessageCase> forgeCases()
{
    std::vector<CallbackMessageCase> rows;
    for (auto cases : {configCases, windowCases, historyCases, resultCases, olderFormCases}) {
        for (CallbackMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(ForgeMessagesTest, eachMessageIsReadWholeInItsProfilesLayout)
{
    expectReadWhole(forgeCases());
}

TEST_F(ForgeMessagesTest, aMessageCutShortRaisesNothing)
{
    expectCutShortRaisesNothing(forgeCases());
}

} // namespace
