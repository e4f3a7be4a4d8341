// The reward wall, the daily rewards and the reward history, and the
// server's error: the fields each variant carries, what the scripts
// receive, and the error's second callback whatever became of the first.

#include "callbackmessagetest.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using WallInput = ServerMessageWriter::RewardWall;
using DailyRewardsInput = ServerMessageWriter::DailyRewards;

// Builds tables of server messages, each row giving a profile, a function that writes the message,
// its size in bytes and the callbacks it must raise. rewardCases joins the three tables, and two
// tests run the result: once with whole messages and once with messages cut short. The last test
// dispatches a server error itself, because it first changes the script's handlers.
class RewardMessagesTest : public CallbackMessageTest
{};

// Of the writer's values, a variant sends only its own.
std::vector<CallbackMessageCase> rewardWallCases()
{
    // Every field is filled whatever the variant, so one that is read without having been sent
    // shows up in the event. With d at 0 the text is "not sent" and the event must still carry "".
    // The returned lambda copies the input, since the parameter is gone by the time it runs.
    const auto wall = [](WallInput written) {
        written.message = written.d != 0 ? "Come back." : "not sent";
        written.x = 9;
        written.y = 4294967295;
        written.w = 4;
        return [written](ServerMessageWriter& w) { w.rewardWall(written); };
    };
    // Sizes leave out the opcode. These seven bytes start every variant, and the text is a 16-bit
    // length with the ten characters of "Come back.". Variant 0 is thus 7 + 9 = 16 bytes and
    // variant 1 with flag 0 is 7 + 12 + 3 = 22.
    constexpr size_t kFirst = 1 + 4 + 1 + 1;
    constexpr size_t kText = 2 + 10;
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        rows.push_back({fmt::format("{}: variant 0", profile.name), profile, wall({.d = 0}), kFirst + 1 + 4 + 2 + 2,
            {R"(onOpenRewardWall(1, 3600, 2, 0, "", 9, 4294967295, 7, 4))"}});
        rows.push_back({fmt::format("{}: variant 1 with flag 0", profile.name), profile, wall({.d = 1, .flag = 0}), kFirst + kText + 1 + 2,
            {R"(onOpenRewardWall(1, 3600, 2, 1, "Come back.", 0, 0, 7, 0))"}});
    }
    // Two bytes longer than the rows with flag 0, and 9 arrives where they give 0.
    rows.push_back({"variant 3 with flag 1", GameProfiles::named("latest"), wall({.d = 3, .flag = 1}), kFirst + kText + 1 + 2 + 2,
        {R"(onOpenRewardWall(1, 3600, 2, 3, "Come back.", 9, 0, 7, 0))"}});
    return rows;
}

// A day's table with its two lists.
std::string dayDump(int redeemMode, int itemsToSelect = 0, const char* selectable = "", const char* bundle = "")
{
    // Doubled braces print as one, so dayDump(3) gives {bundleItems={}, itemsToSelect=0,
    // redeemMode=3, selectableItems={}}.
    return fmt::format(
        "{{bundleItems={{{}}}, itemsToSelect={}, redeemMode={}, selectableItems={{{}}}}}", bundle, itemsToSelect, redeemMode, selectable);
}

std::vector<CallbackMessageCase> dailyRewardCases()
{
    const auto rewards = [](DailyRewardsInput written) { return [written](ServerMessageWriter& w) { w.dailyRewards(written); }; };
    // The fields the client fills for bundle types 2 and 3 are sent in
    // nothing: the writer's values for them are never read.
    DailyRewardsInput week;
    // Each day is a pair, the free reward and then the premium one. Modes 3 and 0 send nothing
    // after the mode byte, so the 4 and the gold coin written for mode 3 must come out as
    // dayDump(3), with no items.
    week.days = {
        {{.redeemMode = 1, .itemsToSelect = 2, .choices = {{3031, "gold coin", 1000}}},
            {.redeemMode = 2,
                .bundle = {{.type = 1, .itemId = 3035, .name = "platinum coin", .count = 5},
                    {.type = 2, .itemId = 99, .name = "x", .count = 5}, {.type = 3, .itemId = 120, .name = "x", .count = 9},
                    {.type = 7, .itemId = 99, .name = "x", .count = 9}}}},
        {{.redeemMode = 3, .itemsToSelect = 4, .choices = {{3031, "gold coin", 1}}}, {.redeemMode = 0}},
    };
    week.bonuses = {{"Soul", 1}, {"Stamina", 2}};
    week.maxUnlockableDragons = 3;
    // Grouped as the message is: the day count, the first day's two rewards, one byte for each
    // reward of the second day, the bonuses and the last number. Of the bundle items, type 1 takes
    // 19 bytes, type 2 two, type 3 three and type 7 only its type byte, in all 69 bytes.
    const size_t weekSize =
        1 + (1 + 1 + 1 + (2 + 11 + 4)) + (1 + 1 + (1 + 2 + 15 + 1) + (1 + 1) + (1 + 2) + 1) + 1 + 1 + (1 + (2 + 4 + 1) + (2 + 7 + 1)) + 1;
    // Braces are doubled in the format string only; the inserted dumps are not parsed again, so
    // theirs stay single.
    const std::string weekDump =
        fmt::format(R"(onDailyReward({{bonuses={{{{id=1, name="Soul"}}, {{id=2, name="Stamina"}}}}, days=2, freeRewards={{{}, {}}}, )"
                    "maxUnlockableDragons=3, premiumRewards={{{}, {}}}}})",
            dayDump(1, 2, R"({itemId=3031, name="gold coin", weight=1000})"), dayDump(3),
            dayDump(2, 0, "",
                R"({bundleType=1, count=5, itemId=3035, name="platinum coin"}, {bundleType=2, count=5, itemId=0, name="Prey Wildcards"}, )"
                R"({bundleType=3, count=0, itemId=120, name="XP Boost"}, {bundleType=7, count=0, itemId=0, name=""})"),
            dayDump(0));
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        // The three bytes are the day count, the bonus count and maxUnlockableDragons, all zero.
        rows.push_back({fmt::format("{}: 0 days", profile.name), profile, rewards({}), 3,
            {"onDailyReward({bonuses={}, days=0, freeRewards={}, maxUnlockableDragons=0, premiumRewards={}})"}});
        rows.push_back(
            {fmt::format("{}: two days of every mode and bundle type", profile.name), profile, rewards(week), weekSize, {weekDump}});
    }
    return rows;
}

std::vector<CallbackMessageCase> historyAndErrorCases()
{
    std::vector<CallbackMessageCase> rows;
    for (const GameProfile& profile : GameProfiles::all()) {
        rows.push_back({fmt::format("{}: an empty history", profile.name), profile, [](ServerMessageWriter& w) { w.rewardHistory({}); }, 1,
            {"onRewardHistory({})"}});
        rows.push_back({fmt::format("{}: a history", profile.name), profile,
            [](ServerMessageWriter& w) {
                // The second field reaches the script as a boolean: 1 and 255 become true, 0
                // becomes false. The largest 32-bit and 16-bit values would turn negative if read
                // as signed.
                w.rewardHistory({{1700000000, 1, "Daily reward", 3}, {5, 255, "", 0}, {4294967295, 0, "x", 65535}});
            },
            1 + (4 + 1 + 14 + 2) + (4 + 1 + 2 + 2) + (4 + 1 + 3 + 2),
            {R"(onRewardHistory({{1700000000, true, "Daily reward", 3}, {5, true, "", 0}, {4294967295, false, "x", 65535}}))"}});
        // One message raises two callbacks with the same arguments, onServerError first.
        rows.push_back(
            {fmt::format("{}: a server error", profile.name), profile, [](ServerMessageWriter& w) { w.serverError(4, "Try later."); },
                1 + 12, {R"(onServerError(4, "Try later."))", R"(onMessageDialog(4, "Try later."))"}});
    }
    return rows;
}

std::vector<CallbackMessageCase> rewardCases()
{
    std::vector<CallbackMessageCase> rows;
    // The rows are moved out of the vector that cases() returns, which lives until the inner loop
    // ends. A row added to any of the three tables is run by both tests.
    for (auto cases : {rewardWallCases, dailyRewardCases, historyAndErrorCases}) {
        for (CallbackMessageCase& row : cases())
            rows.push_back(std::move(row));
    }
    return rows;
}

TEST_F(RewardMessagesTest, eachMessageIsReadWholeInItsProfilesLayout)
{
    expectReadWhole(rewardCases());
}

TEST_F(RewardMessagesTest, aMessageCutShortRaisesNothing)
{
    expectCutShortRaisesNothing(rewardCases());
}

// The dialog hears of every server error: with no onServerError, and with
// one that fails.
TEST_F(RewardMessagesTest, theServerErrorsDialogIsRaisedWhateverTheFirstHandlerDid)
{
    struct Case
    {
        const char* name;
        const char* script;
        size_t logged;
    };
    // The first script wraps the lookup behind g_game: onServerError yields nil, while other keys,
    // onMessageDialog among them, still reach the old function. The second defines a handler that
    // raises an error, which must leave one line in the log.
    const Case rows[] = {
        {"no onServerError",
            "local index = getmetatable(g_game).__index "
            "getmetatable(g_game).__index = function(t, key) if key ~= 'onServerError' then return index(t, key) end end",
            0},
        {"onServerError fails", "function g_game.onServerError() error('refused') end", 1},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(GameProfiles::named("latest"));
        run(row.script);
        const std::string message = ServerMessageWriter(GameProfiles::named("latest")).serverError(2, "Closed.").take();
        const DispatchOutcome outcome = harness.dispatchWithSentinel(message);
        // A failing handler must not stop the reading: the whole message still counts as consumed.
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.events, std::vector<std::string>{R"(onMessageDialog(2, "Closed."))"});
        // Fatal on purpose, since log[0] is read next.
        ASSERT_EQ(outcome.log.size(), row.logged);
        if (row.logged > 0) {
            EXPECT_NE(outcome.log[0].find("refused"), std::string::npos) << outcome.log[0];
        }
    }
}

} // namespace
