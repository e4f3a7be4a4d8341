// The player's requests that only send (trade, reports, items, quick loot,
// inspection, the store and the market), over the protocol recorder and a
// small real map: what each sends under which state and features, and the
// values it takes from the items it is given.

#include "sessionmaptest.h"

#include <client/assets/thingtype.h>
#include <support/logcapture.h>

#include <gmock/gmock.h>

#include <fmt/format.h>

#include <functional>

namespace {

using sessionmaptest::Box;
using sessionmaptest::kBoxSquare;
using sessionmaptest::SessionMapTest;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using RequestCalls = std::vector<std::string>;

// The fixture items' count value: its low byte is 5.
constexpr int kCountOrSubType = 261;
constexpr uint8_t kTier = 2;

class RequestTest : public SessionMapTest
{
protected:
    void TearDown() override
    {
        classify(0);
        for (const Zmb::GameFeature feature :
            {Zmb::GameMounts, Zmb::GameContainerPagination, Zmb::GameBrowseField, Zmb::GameThingUpgradeClassification})
            g_game.disableFeature(feature);
        SessionMapTest::TearDown();
    }

    static void classify(uint16_t classification)
    {
        if (ThingType* type = g_things.getThingTypePtr(Box, ThingCategoryItem))
            type->setClassification(classification);
    }

    // Online on the map with three boxes of the same count value and tier:
    // "item" on the box's square (under the box: stack position 1), "carried" on no
    // square, and "contained" in the second slot of container 0.
    void goOnlineWithItems()
    {
        goOnlineOnMap();
        const auto made = [](const std::string& name) {
            const ItemPtr item = Item::create(Box);
            item->setCount(kCountOrSubType);
            item->setTier(kTier);
            setGlobal(name, item);
            return item;
        };
        g_map.addThing(made("item"), kBoxSquare);
        made("carried");
        made("contained")->setPosition(Position(65535, 64, 1));
        const auto bob = std::make_shared<Creature>();
        bob->setId(7);
        setGlobal("bob", bob);
    }
};

TEST_F(RequestTest, EachRequestSendsWhatItsFeaturesAndItemGive)
{
    const struct Case
    {
        const char* call;
        RequestCalls calls;
        std::vector<Zmb::GameFeature> features = {};
        bool classified = false;
    } cases[] = {
        // Trade: buying names the low byte of the count value, selling and
        // item details the sub-type (0 for a plain item from 863 on).
        {"g_game.inspectNpcTrade(item) g_game.inspectNpcTrade(nil)", {"sendInspectNpcTrade 103 1"}},
        {"g_game.buyItem(item, 3, true, false) g_game.buyItem(nil, 3, true, false)", {"sendBuyItem 103 5 3 true false"}},
        {"g_game.sellItem(item, 4, true) g_game.sellItem(nil, 4, true)", {"sendSellItem 103 0 4 true"}},
        {"g_game.requestItemInfo(item, 2) g_game.requestItemInfo(nil, 2)", {"sendRequestItemInfo 103 0 2"}},
        {"g_game.closeNpcTrade()", {"sendCloseNpcTrade"}},
        {"g_game.requestTrade(item, bob) g_game.requestTrade(nil, bob) g_game.requestTrade(item, nil)",
            {"sendRequestTrade 100,99,7 103 1 7"}},
        {"g_game.inspectTrade(true, 4) g_game.acceptTrade() g_game.rejectTrade()",
            {"sendInspectTrade true 4", "sendAcceptTrade", "sendRejectTrade"}},
        // Texts, reports and quests go as given.
        {"g_game.editText(9, 'a note') g_game.editList(9, 3, 'a list')", {"sendEditText 9 'a note'", "sendEditList 9 3 'a list'"}},
        {"g_game.openRuleViolation('Eve') g_game.closeRuleViolation('Eve') g_game.cancelRuleViolation()",
            {"sendOpenRuleViolation 'Eve'", "sendCloseRuleViolation 'Eve'", "sendCancelRuleViolation"}},
        {"g_game.reportBug('it fell') g_game.reportRuleViolation('Eve', 1, 2, 'what', 'where', 300, true)",
            {"sendBugReport 'it fell'", "sendRuleViolation 'Eve' 1 2 'what' 'where' 300 true"}},
        {"g_game.requestQuestLog() g_game.requestQuestLine(12)", {"sendRequestQuestLog", "sendRequestQuestLine 12"}},
        // Equipping: by tier only a classified type with feature 86.
        {"g_game.equipItem(item) g_game.equipItem(nil)", {"sendEquipItemWithTier 103 2"}, {Zmb::GameThingUpgradeClassification}, true},
        {"g_game.equipItem(item)", {"sendEquipItem 103 261"}, {Zmb::GameThingUpgradeClassification}},
        {"g_game.equipItem(item)", {"sendEquipItem 103 261"}, {}, true},
        {"g_game.equipItemId(103, 3)", {"sendEquipItemWithTier 103 3"}, {Zmb::GameThingUpgradeClassification}, true},
        {"g_game.equipItemId(103, 3)", {"sendEquipItem 103 3"}, {Zmb::GameThingUpgradeClassification}},
        // Features 12, 40 and 58.
        {"g_game.mount(true) g_game.mount(false)", {"sendMountStatus true", "sendMountStatus false"}, {Zmb::GameMounts}},
        {"g_game.seekInContainer(1, 300)", {}},
        {"g_game.seekInContainer(1, 300)", {"sendSeekInContainer 1 300"}, {Zmb::GameContainerPagination}},
        {"g_game.browseField({x = 100, y = 99, z = 7})", {}},
        {"g_game.browseField({x = 100, y = 99, z = 7})", {"sendBrowseField 100,99,7"}, {Zmb::GameBrowseField}},
        {"g_game.answerModalDialog(70000, 1, 2)", {"sendAnswerModalDialog 70000 1 2"}},
        // The supply stash and quick loot: an item off the map (carried or
        // in a window) keeps its id and stack position, its position is
        // zeros.
        {"g_game.stashWithdraw(103, 100000, 1) g_game.stashStowItem({x = 100, y = 99, z = 7}, 103, 5, 2, 0)",
            {"sendStashWithdraw 103 100000 1", "sendStashAction 0 100,99,7 103 2 5"}},
        {"g_game.sendQuickLoot(1, item) g_game.sendQuickLoot(1, carried) g_game.sendQuickLoot(2, contained) g_game.sendQuickLoot(3, nil)",
            {"sendQuickLoot 1 100,99,7 103 1", "sendQuickLoot 1 0,0,0 103 255", "sendQuickLoot 2 0,0,0 103 1",
                "sendQuickLoot 3 0,0,0 0 0"}},
        {"g_game.requestQuickLootBlackWhiteList(1, 5, {103, 104})", {"sendQuickLootBlackWhiteList 1 5 {103 104}"}},
        {"g_game.openContainerQuickLoot(0, 2, {x = 100, y = 99, z = 7}, 103, 2, true)",
            {"sendOpenContainerQuickLoot 0 2 100,99,7 103 2 true"}},
        {"g_game.sendGmTeleport({x = 1, y = 2, z = 3})", {"sendGmTeleport 1,2,3"}},
        // Inspection: objects of types 1, 3 and 4; a character not by id 0,
        // a player by any id.
        {"for type = 0, 5 do g_game.inspectionObject(type, 103, 1) end",
            {"sendInspectionObject 1 103 1", "sendInspectionObject 3 103 1", "sendInspectionObject 4 103 1"}},
        {"g_game.inspectionNormalObject({x = 100, y = 99, z = 7})", {"sendInspectionNormalObject 100,99,7"}},
        {"g_game.inspectCharacter(0, 1) g_game.inspectCharacter(9, 1) g_game.inspectPlayer(1, 0)",
            {"sendInspectPlayer 1 9", "sendInspectPlayer 1 0"}},
        // The store and the market.
        {"g_game.openStore(1, 'home') g_game.sendRequestStoreHome() g_game.sendRequestStorePremiumBoost()",
            {"sendOpenStore 1 'home'", "sendRequestStoreHome", "sendRequestStorePremiumBoost"}},
        {"g_game.requestStoreOffers('outfits', 'mage', 1, 2) g_game.sendRequestUsefulThings(4)",
            {"sendRequestStoreOffers 'outfits' 'mage' 1 2", "sendRequestUsefulThings 4"}},
        {"g_game.sendRequestStoreOfferById(70000, 1, 2) g_game.sendRequestStoreSearch('rune', 3, 4)",
            {"sendRequestStoreOfferById 70000 1 2", "sendRequestStoreSearch 'rune' 3 4"}},
        {"g_game.buyStoreOffer(70000, 5, 'Bob', 1, 'gift')", {"sendBuyStoreOffer 70000 5 'Bob' 1 'gift'"}},
        {"g_game.openTransactionHistory(20) g_game.requestTransactionHistory(1, 300)",
            {"sendOpenTransactionHistory 20", "sendRequestTransactionHistory 1 300"}},
        {"g_game.transferCoins('Bob', 70000)", {"sendTransferCoins 'Bob' 70000"}},
        {"g_game.browseMarket(3, 103, 2) g_game.createMarketOffer(1, 103, 2, 10, 5000000000, 1)",
            {"sendMarketBrowse 3 103 2", "sendMarketCreateOffer 1 103 2 10 5000000000 1"}},
        {"g_game.cancelMarketOffer(70000, 2) g_game.acceptMarketOffer(70000, 2, 3)",
            {"sendMarketCancelOffer 70000 2", "sendMarketAcceptOffer 70000 2 3"}},
    };
    for (const gametest::ActionState& state : gametest::actionStates()) {
        for (const Case& row : cases) {
            SCOPED_TRACE(fmt::format("{} {}", state.name, row.call));
            for (const Zmb::GameFeature feature : row.features)
                g_game.enableFeature(feature);
            classify(row.classified ? 1 : 0);
            goOnlineWithItems();
            ProtocolRecorder& protocol = protocols.last();
            state.set(protocol);
            protocol.calls.clear();
            run(row.call);
            EXPECT_EQ(protocol.calls, state.acts ? row.calls : RequestCalls{});
            g_game.processGameEnd();
            for (const Zmb::GameFeature feature : row.features)
                g_game.disableFeature(feature);
        }
    }
}

TEST_F(RequestTest, AMountWithoutItsFeatureIsLoggedAndNotSent)
{
    ProtocolRecorder& protocol = goOnline();
    LogCapture log;
    run("g_game.mount(true)");
    EXPECT_THAT(protocol.calls, IsEmpty());
    EXPECT_THAT(log.text(), HasSubstr("ProtocolGame::sendMountStatus does not support the current protocol."));
}

TEST_F(RequestTest, ADebugReportNeedsAProtocolAlone)
{
    run("g_game.debugReport('a', 'b', 'c', 'd')");
    EXPECT_THAT(protocols.made, IsEmpty());
    // Logging in: not online, no player, not connected.
    ProtocolRecorder& protocol = logIn();
    protocol.calls.clear();
    run("g_game.debugReport('a', 'b', 'c', 'd') g_game.reportBug('it fell')");
    EXPECT_THAT(protocol.calls, ElementsAre("sendDebugReport 'a' 'b' 'c' 'd'"));
}

TEST_F(RequestTest, CoinsAreTransferredWholeOrRefused)
{
    ProtocolRecorder& protocol = goOnline();
    run("g_game.transferCoins('Bob', 70000) g_game.transferCoins('Bob', 4294967295)");
    for (const char* amount : {"-1", "4294967296"}) {
        SCOPED_TRACE(amount);
        EXPECT_THAT(errorOf(fmt::format("g_game.transferCoins('Bob', {})", amount)), HasSubstr("coins is no amount from 0 to 4294967295"));
    }
    EXPECT_THAT(protocol.calls, ElementsAre("sendTransferCoins 'Bob' 70000", "sendTransferCoins 'Bob' 4294967295"));
}

// Amounts and counts reach the protocol whole, which refuses the ones its
// fields cannot hold; cut to 16 or 8 bits on the way they would buy, sell or
// offer the wrong amount.
TEST_F(RequestTest, AmountsReachTheProtocolWhole)
{
    goOnlineWithItems();
    ProtocolRecorder& protocol = protocols.last();
    protocol.calls.clear();
    run("g_game.buyItem(item, 70000, false, false) g_game.sellItem(item, 70000, false) g_game.openTransactionHistory(300) "
        "g_game.createMarketOffer(1, 103, 0, 70000, 5, 0) g_game.acceptMarketOffer(9, 2, 70000)");
    EXPECT_THAT(protocol.calls,
        ElementsAre("sendBuyItem 103 5 70000 false false", "sendSellItem 103 0 70000 false", "sendOpenTransactionHistory 300",
            "sendMarketCreateOffer 1 103 0 70000 5 0", "sendMarketAcceptOffer 9 2 70000"));
}

TEST_F(RequestTest, LeavingTheMarketIsHeardAfterItsMessageAndOnlyOnline)
{
    hear({"onMarketLeave"});
    ProtocolRecorder& protocol = goOnline();
    protocol.onCall = [](const std::string& call) { run(fmt::format("noteHeard('{}')", call)); };
    run("g_game.leaveMarket()");
    EXPECT_THAT(heard(), ElementsAre("sendMarketLeave", "onMarketLeave"));
    protocol.onCall = nullptr;
    g_game.processGameEnd();
    protocol.calls.clear();
    heard();
    run("g_game.leaveMarket()");
    EXPECT_THAT(protocol.calls, IsEmpty());
    EXPECT_THAT(heard(), IsEmpty());
}

} // namespace
