// The fight modes the server sets and the VIP list it keeps: what the
// session holds after each message and what the scripts hear, across the
// profiles and the features of each field.

#include "servermessagetest.h"

#include <client/game/game.h>

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include <string>
#include <vector>

namespace modesandvipmessagestest {
namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using F = Zmb::GameFeature;

GameProfile withFeatures(GameProfile profile, const std::vector<Zmb::GameFeature>& features)
{
    for (const Zmb::GameFeature feature : features)
        profile = profile.with(feature);
    return profile;
}

// The session's entry of a player, or "none".
std::string vipOf(uint32_t playerId)
{
    const auto found = g_game.getVips().find(playerId);
    if (found == g_game.getVips().end())
        return "none";
    const VipEntry& entry = found->second;
    return fmt::format("{}|{}|{}|{}|{}|{}", entry.name, entry.status, entry.description, entry.iconId, entry.notifyLogin,
        std::vector<int>(entry.groupIds.begin(), entry.groupIds.end()));
}

class ModesAndVipMessagesTest : public ServerMessageTest
{
protected:
    // The message's callbacks, with the sentinel read right where it ends.
    Events read(const std::string& message)
    {
        const DispatchOutcome outcome = m_harness->dispatchWithSentinel(message);
        EXPECT_EQ(outcome.consumed, static_cast<int>(message.size()));
        EXPECT_EQ(outcome.log, Lines{});
        return outcome.events;
    }
};

// Without feature 50 the message is three bytes and the PvP mode 0; any
// byte but 0 is a safe fight; the four are told every time, in order, and
// nothing goes back to the server.
TEST_F(ModesAndVipMessagesTest, theFightModesAreKeptAndToldEveryTime)
{
    for (const GameProfile& named : GameProfiles::all()) {
        for (const bool pvp : {false, true}) {
            const GameProfile profile = named.with(F::GamePVPMode, pvp);
            SCOPED_TRACE(fmt::format("{} {} feature 50", profile.name, pvp ? "with" : "without"));
            speakInGame(profile);
            ServerMessageWriter server(profile);
            const std::string message = server.fightModes(1, 1, 2, 3).take();
            EXPECT_EQ(message.size(), pvp ? 5U : 4U);
            const Events told{
                "onFightModeChange(1)", "onChaseModeChange(1)", "onSafeFightChange(true)", fmt::format("onPVPModeChange({})", pvp ? 3 : 0)};
            EXPECT_EQ(read(message), told);
            EXPECT_EQ(read(message), told);
            EXPECT_EQ(g_game.getFightMode(), 1);
            EXPECT_EQ(g_game.getChaseMode(), 1);
            EXPECT_TRUE(g_game.isSafeFight());
            EXPECT_EQ(g_game.getPVPMode(), pvp ? 3 : 0);

            EXPECT_EQ(read(server.fightModes(3, 0, 0, 0).take()),
                (Events{"onFightModeChange(3)", "onChaseModeChange(0)", "onSafeFightChange(false)", "onPVPModeChange(0)"}));
            EXPECT_FALSE(g_game.isSafeFight());
        }
    }
}

TEST_F(ModesAndVipMessagesTest, aVipAddStoresTheFieldsOfItsFeatures)
{
    struct Case
    {
        const char* name;
        std::vector<Zmb::GameFeature> features;
        const char* event;
        const char* entry;
    };
    const Case rows[] = {
        {"the id, the name and the status alone", {}, R"(onAddVip(268435458, "old brenna", 2, "", 0, false, {}))",
            "old brenna|2||0|false|[]"},
        {"feature 52: the details", {F::GameAdditionalVipInfo}, R"(onAddVip(268435458, "old brenna", 2, "friend", 4294967295, true, {}))",
            "old brenna|2|friend|4294967295|true|[]"},
        {"feature 96: the groups", {F::GameVipGroups}, R"(onAddVip(268435458, "old brenna", 2, "", 0, false, {1, 255}))",
            "old brenna|2||0|false|[1, 255]"},
        {"both, and feature 22's name", {F::GameAdditionalVipInfo, F::GameVipGroups, F::GameFormatCreatureName},
            R"(onAddVip(268435458, "Old Brenna", 2, "friend", 4294967295, true, {1, 255}))",
            "Old Brenna|2|friend|4294967295|true|[1, 255]"},
    };
    for (const GameProfile& named : GameProfiles::all()) {
        for (const Case& row : rows) {
            SCOPED_TRACE(fmt::format("{}: {}", named.name, row.name));
            const GameProfile profile = withFeatures(named, row.features);
            speakInGame(profile);
            ServerMessageWriter server(profile);
            const ServerMessageWriter::Vip vip{.name = "old brenna",
                .description = "friend",
                .iconId = 4294967295,
                .notifyLogin = true,
                .status = 2,
                .groupIds = {1, 255}};
            EXPECT_EQ(read(server.vipAdd(vip).take()), Events{row.event});
            EXPECT_EQ(vipOf(vip.playerId), row.entry);
        }
    }
}

// A state sets the status and only the details the server filled in; an
// unknown id gets an entry of its own.
TEST_F(ModesAndVipMessagesTest, aVipStateMergesIntoTheEntryWithoutClearingIt)
{
    for (const GameProfile& named : GameProfiles::all()) {
        SCOPED_TRACE(named.name);
        const GameProfile profile = withFeatures(named, {F::GameLoginPending, F::GameAdditionalVipInfo, F::GameVipGroups});
        speakInGame(profile);
        ServerMessageWriter server(profile);

        EXPECT_EQ(read(server.vipState({.playerId = 9, .status = 2}).take()), Events{"onVipStateChange(9, 2, {})"});
        EXPECT_EQ(vipOf(9), "|2||0|false|[]");

        const ServerMessageWriter::Vip full{.description = "friend", .iconId = 4, .notifyLogin = true, .status = 1, .groupIds = {1, 2}};
        read(server.vipAdd(full).take());
        EXPECT_EQ(read(server.vipState({.status = 0}).take()), Events{"onVipStateChange(268435458, 0, {1, 2})"});
        EXPECT_EQ(vipOf(full.playerId), "Brenna|0|friend|4|true|[1, 2]");

        EXPECT_EQ(read(server.vipState({.description = "rival", .status = 3, .groupIds = {7}}).take()),
            Events{"onVipStateChange(268435458, 3, {7})"});
        EXPECT_EQ(vipOf(full.playerId), "Brenna|3|rival|4|true|[7]");
        EXPECT_EQ(vipOf(9), "|2||0|false|[]");
    }
}

// Without feature 35 the state carries no status: the player is online.
TEST_F(ModesAndVipMessagesTest, aVipStateWithoutFeature35SetsStatus1)
{
    for (const GameProfile& profile : GameProfiles::all()) {
        SCOPED_TRACE(profile.name);
        speakInGame(profile);
        ServerMessageWriter server(profile);
        read(server.vipAdd({.status = 0}).take());
        const std::string message = server.vipState({.status = 0}).take();
        EXPECT_EQ(message.size(), 5U);
        EXPECT_EQ(read(message), Events{"onVipStateChange(268435458, 1, {})"});
        EXPECT_EQ(vipOf(268435458), "Brenna|1||0|false|[]");
    }
}

// With feature 96 the groups go to the scripts and nothing is kept; without
// it the message is a player id, whose entry falls to status 0.
TEST_F(ModesAndVipMessagesTest, opcodeD4IsTheGroupListWithFeature96AndALogoutWithout)
{
    for (const GameProfile& named : GameProfiles::all()) {
        SCOPED_TRACE(named.name);
        const GameProfile grouped = named.with(F::GameVipGroups);
        speakInGame(grouped);
        ServerMessageWriter groups(grouped);
        read(groups.vipAdd({.status = 1, .groupIds = {1}}).take());
        EXPECT_EQ(read(groups.vipGroups({{1, "Friends", true}, {2, "", false}}, 3).take()),
            Events{R"(onVipGroupChange({{1, "Friends", true}, {2, "", false}}, 3))"});
        EXPECT_EQ(read(groups.vipGroups({}, 0).take()), Events{"onVipGroupChange({}, 0)"});
        EXPECT_EQ(vipOf(268435458), "Brenna|1||0|false|[1]");

        speakInGame(named);
        ServerMessageWriter logout(named);
        read(logout.vipAdd({.status = 1}).take());
        const std::string message = logout.vipLogout(268435458).take();
        EXPECT_EQ(message.size(), 5U);
        EXPECT_EQ(read(message), Events{"onVipStateChange(268435458, 0, {})"});
        EXPECT_EQ(vipOf(268435458), "Brenna|0||0|false|[]");
        EXPECT_EQ(read(logout.vipLogout(5).take()), Events{"onVipStateChange(5, 0, {})"});
        EXPECT_EQ(vipOf(5), "|0||0|false|[]");
    }
}

// Each parser raises after its last read: a cut message tells nothing, and
// a VIP state cut in its groups changes no entry.
TEST_F(ModesAndVipMessagesTest, aCutMessageRaisesAndKeepsNothing)
{
    const GameProfile profile = withFeatures(GameProfiles::named("latest"), {F::GameLoginPending, F::GameVipGroups});
    speakInGame(profile);
    ServerMessageWriter server(profile);
    const std::string messages[] = {
        server.fightModes(1, 1, 1, 1).take(),
        server.vipState({.playerId = 9, .status = 2, .groupIds = {1, 2}}).take(),
        server.vipGroups({{1, "Friends", true}}, 3).take(),
    };
    for (const std::string& message : messages) {
        SCOPED_TRACE(fmt::format("opcode 0x{:02X}", static_cast<uint8_t>(message[0])));
        const DispatchOutcome outcome = m_harness->dispatch(message.substr(0, message.size() - 1));
        EXPECT_EQ(outcome.events, Events{});
        ASSERT_EQ(outcome.log.size(), 1U);
        EXPECT_NE(outcome.log[0].find("InputMessage eof reached"), std::string::npos) << outcome.log[0];
    }
    EXPECT_EQ(g_game.getFightMode(), 2);
    EXPECT_EQ(vipOf(9), "none");
}

} // namespace
} // namespace modesandvipmessagestest
