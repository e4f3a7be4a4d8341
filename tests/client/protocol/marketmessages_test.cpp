// The market's messages in every form: entering the market, an item's
// details and statistics, and browses of every kind, as the scripts
// receive them.

#include "servermessagetest.h"

#include <client/protocol/marketmessages.h>
#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using MarketDepotInput = ServerMessageWriter::MarketDepotItem;
using MarketItemInput = ServerMessageWriter::MarketItemFields;
using MarketDetailInput = ServerMessageWriter::MarketDetailFields;
using MarketOfferInput = ServerMessageWriter::MarketOfferFields;
using MarketBrowseInput = ServerMessageWriter::MarketBrowseFields;

// The expected events below spell this id out as 101 and kPlain as 102, so a change of the
// synthetic world's ids breaks those strings too.
constexpr uint16_t kClassified = SyntheticGameWorld::kClassifiedItem;
// No test here gives this item a tier, so where a form has tiers its events show 0.
constexpr uint16_t kPlain = SyntheticGameWorld::kPlainItem;
// Past the synthetic world's item types.
constexpr uint16_t kUnknownItem = 999;
// 1099511627776 needs 41 bits, so a balance or price read with only 32 bits cannot come out right.
constexpr uint64_t kTwoToThe40 = uint64_t{1} << 40;
// 2023-11-15 01:39:05: the start of the day before is 1699920000.
constexpr int64_t kCalendarNow = 1700012345;

// Replaces the clock the market's statistics are dated by, so that their day is the constant
// 1699920000 whenever the test runs: 1700012345 lies in the day starting at 1700006400, and one
// day of 86400 seconds less gives that number.
int64_t fixedCalendar()
{
    return kCalendarNow;
}

// Builds a profile for a version just beside a change of form, where GameProfiles has no named
// one. The one version fills both version fields, and without a list the profile has no features,
// so a row shows what the version alone decides.
GameProfile marketAt(std::string_view name, uint16_t version, std::vector<Zmb::GameFeature> features = {})
{
    return {name, version, version, std::move(features)};
}

// Holds the calendar still around each market test. The clock is set without an object, so it is
// state that outlasts a single fixture and has to be put back after each test.
class MarketMessagesTest : public ServerMessageTest
{
protected:
    void SetUp() override
    {
        ServerMessageTest::SetUp();
        MarketMessages::setCalendarClock(fixedCalendar);
    }

    void TearDown() override
    {
        // Also takes away the clock that the statistics test sets for itself halfway through;
        // otherwise it would reach the tests that run after it.
        MarketMessages::setCalendarClock(nullptr);
        ServerMessageTest::TearDown();
    }
};

// The same depot, balance and vocation go to the writer for rows on both sides of each version
// change, so a difference between two events comes from the form: 949 against 950 for the
// vocation, 980 against 981 for the balance's width, 1280 against 1281 for the tiers.
TEST_F(MarketMessagesTest, enteringTheMarketTakesTheFormOfTheVersion)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        // Goes to the writer in every row, though the events from 1281 on show -1 in its place.
        uint64_t balance;
        const char* event;
    };
    // The arguments are the depot as {id, count}, the number of offers, the balance and the
    // vocation. The last one tells the source: 5 is the byte in the message, 7 the local player's
    // own.
    const char* const narrowOlder = "onMarketEnter({{101, 3}, {102, 4}, {999, 6}}, 2, 123456, 5)";
    const char* const fromPlayer = "onMarketEnter({{101, 3}, {102, 4}, {999, 6}}, 2, 123456, 7)";
    const char* const wideOlder = "onMarketEnter({{101, 3}, {102, 4}, {999, 6}}, 2, 1099511627776, 7)";
    // Here a depot entry is {id, tier, count}, with tier 0 for items that carry none, and both the
    // balance and the vocation arrive as -1.
    const char* const tiered = "onMarketEnter({{101, 9, 3}, {102, 0, 4}, {999, 0, 6}}, 2, -1, -1)";
    const Case rows[] = {
        {"old: the vocation byte", GameProfiles::named("old"), 123456, narrowOlder},
        {"949", marketAt("949", 949), 123456, narrowOlder},
        {"950: the player's vocation", marketAt("950", 950), 123456, fromPlayer},
        {"960", marketAt("960", 960), 123456, fromPlayer},
        {"980: a 32-bit balance", marketAt("980", 980), 123456, fromPlayer},
        {"981: a 64-bit balance", marketAt("981", 981), kTwoToThe40, wideOlder},
        {"1098", GameProfiles::named("1098"), kTwoToThe40, wideOlder},
        {"1280: no tiers", marketAt("1280", 1280), kTwoToThe40, wideOlder},
        {"1281: tiers of classified items, no balance", GameProfiles::named("1281"), kTwoToThe40, tiered},
        {"1412", GameProfiles::named("1412"), kTwoToThe40, tiered},
        {"latest", GameProfiles::named("latest"), kTwoToThe40, tiered},
    };
    // The third item has an id without an item type; it must still reach the scripts with its
    // count of 6, and must not shift what is read after it.
    const std::vector<MarketDepotInput> items = {{.item = {.id = kClassified, .classified = true, .tier = 9}, .count = 3},
        {.item = {.id = kPlain}, .count = 4}, {.item = {.id = kUnknownItem}, .count = 6}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        // Has to differ from the 5 written into the message, or the event could not show which of
        // the two was taken. It is set after speakInGame because the player belongs to that
        // session.
        g_game.getLocalPlayer()->setPlayerVocation(7);
        const std::string message = ServerMessageWriter(row.profile).marketEnter(row.balance, 5, 2, items).take();
        EXPECT_EQ(dispatchWhole(harness, message), Events{row.event});
        // An empty depot with no offers is still an entry to the market and raises its one event;
        // only the number of events is checked here.
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).marketEnter(row.balance, 5, 0, {}).take()).size(), 1U);
    }
    // Without a player the vocation is 0.
    const GameProfile at960 = marketAt("960", 960);
    // Version 960 is one that takes the vocation from the player, so the missing player matters;
    // the 5 in the message must not show up in its place.
    DispatchHarness& harness = speakInGame(at960);
    g_game.setLocalPlayer(nullptr);
    EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(at960).marketEnter(1, 5, 0, {}).take()), Events{"onMarketEnter({}, 0, 1, 0)"});
}

// One detail with texts up to slot 26 is written for every profile, and the event shows which
// slots that version knows. The rows sit on both sides of each change, such as 1099 and 1100 for
// slot 17 or 1509 and 1510 for slot 26.
TEST_F(MarketMessagesTest, anItemsDetailsHaveTheDescriptionSlotsOfTheVersion)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        const char* descriptions;
        // Of the classified item.
        int tier;
    };
    // The table is keyed by slot number: slot 1 prints without a key, as the start of a Lua
    // sequence, and the later ones with theirs. Slot 2 is written empty and gets no entry at all.
    const char* const upTo15 = "{\"one\", 15=\"fifteen\"}";
    const char* const upTo17 = "{\"one\", 15=\"fifteen\", 17=\"seventeen\"}";
    const char* const upTo22 = "{\"one\", 15=\"fifteen\", 17=\"seventeen\", 22=\"twenty-two\"}";
    const char* const upTo23 = "{\"one\", 15=\"fifteen\", 17=\"seventeen\", 22=\"twenty-two\", 23=\"twenty-three\"}";
    const char* const upTo25 =
        "{\"one\", 15=\"fifteen\", 17=\"seventeen\", 22=\"twenty-two\", 23=\"twenty-three\", 24=\"twenty-four\", 25=\"twenty-five\"}";
    const char* const upTo26 = "{\"one\", 15=\"fifteen\", 17=\"seventeen\", 22=\"twenty-two\", 23=\"twenty-three\", 24=\"twenty-four\", "
                               "25=\"twenty-five\", 26=\"twenty-six\"}";
    // Slot 16 hangs on the feature and not on the version: 1101 with it shows the slot, while 1300
    // without it goes from 15 straight to 17.
    const Case rows[] = {
        {"old", GameProfiles::named("old"), upTo15, 0},
        {"1099", marketAt("1099", 1099), upTo15, 0},
        {"1100", marketAt("1100", 1100), upTo17, 0},
        {"1101 with 110: slot 16", marketAt("1101", 1101, {Zmb::GameMarketSixteenthDescription}),
            "{\"one\", 15=\"fifteen\", 16=\"sixteen\", 17=\"seventeen\"}", 0},
        {"1269", marketAt("1269", 1269), upTo17, 0},
        {"1270", marketAt("1270", 1270), upTo22, 0},
        {"1280", marketAt("1280", 1280), upTo22, 0},
        {"1281: the tier", GameProfiles::named("1281"), upTo22, 4},
        {"1282", marketAt("1282", 1282), upTo23, 4},
        {"1300 without 110", marketAt("1300", 1300), upTo23, 4},
        {"1412", GameProfiles::named("1412"), upTo23, 4},
        {"1499", marketAt("1499", 1499), upTo23, 4},
        {"1500", marketAt("1500", 1500), upTo25, 4},
        {"1509", marketAt("1509", 1509), upTo25, 4},
        {"1510", marketAt("1510", 1510), upTo26, 4},
        {"latest", GameProfiles::named("latest"), upTo26, 4},
    };
    MarketDetailInput detail{.item = {.id = kClassified, .classified = true, .tier = 4}};
    detail.descriptions = {{1, "one"}, {2, ""}, {15, "fifteen"}, {16, "sixteen"}, {17, "seventeen"}, {22, "twenty-two"},
        {23, "twenty-three"}, {24, "twenty-four"}, {25, "twenty-five"}, {26, "twenty-six"}};
    // A single day of purchases and none of sales, so the event has one entry in the first list
    // and an empty second list.
    detail.purchases = {{.transactions = 3, .prices = {10, 20, 30}}};
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        // Doubled braces are literal ones in fmt, so for "old" this reads onMarketDetail(101,
        // {"one", 15="fifteen"}, {{1699920000, 0, 3, 10, 20, 30}}, {}, 0).
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).marketDetail(detail).take()),
            Events{fmt::format("onMarketDetail(101, {}, {{{{1699920000, 0, 3, 10, 20, 30}}}}, {{}}, {})", row.descriptions, row.tier)});
    }
}

// From 1281 the prices are 64-bit, and reach the scripts as the nearest
// Lua number; the time is the start of the day before the calendar's.
TEST_F(MarketMessagesTest, statisticsHoldTheirPricesAndTheDayBefore)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        uint64_t price;
        const char* shown;
    };
    // 4294967295 is the largest price 32 bits can hold. A Lua number that is a double holds whole
    // numbers exactly up to 2^53, so the last row's 9007199254740993 arrives one lower.
    const Case rows[] = {
        {"1280: 32-bit", marketAt("1280", 1280), 4294967295U, "4294967295"},
        {"1281: 64-bit", GameProfiles::named("1281"), kTwoToThe40, "1099511627776"},
        {"latest: 2^53 + 1 is 2^53", GameProfiles::named("latest"), (uint64_t{1} << 53) + 1, "9007199254740992"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        MarketDetailInput detail{.item = {.id = kPlain}};
        // The row's price takes the first, the third and, in the sale below, the second of the
        // three price places, so a wrong width in any of them shows, and so does a swapped order.
        detail.purchases = {{.transactions = 1, .prices = {row.price, 2, 3}}, {.transactions = 4, .prices = {5, 6, row.price}}};
        detail.sales = {{.transactions = 7, .prices = {8, row.price, 9}}};
        // An entry is {time, 0 for a purchase or 1 for a sale, transactions, three prices}. The
        // {0} is used three times for the one shown price.
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).marketDetail(detail).take()),
            Events{fmt::format("onMarketDetail(102, {{}}, {{{{1699920000, 0, 1, {0}, 2, 3}}, {{1699920000, 0, 4, 5, 6, {0}}}}}, "
                               "{{{{1699920000, 1, 7, 8, {0}, 9}}}}, 0)",
                row.shown)});
    }
    // A day's last second still counts from the start of that day.
    MarketMessages::setCalendarClock([]() -> int64_t { return 1699920000 + 86400 + 86399; });
    // The clock now gives 1700092799, the last second of the day starting at 1700006400, so the
    // day before is again 1699920000. Rounding to the nearest day instead of down would give
    // 1700006400.
    DispatchHarness& harness = speakInGame(GameProfiles::named("latest"));
    MarketDetailInput detail{.item = {.id = kPlain}};
    // Prices that are not given are written as 0.
    detail.sales = {{.transactions = 1}};
    EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(GameProfiles::named("latest")).marketDetail(detail).take()),
        Events{"onMarketDetail(102, {}, {}, {{1699920000, 1, 1, 0, 0, 0}}, 0)"});
}

// Every offer is told first, then the browse with all of them.
TEST_F(MarketMessagesTest, aBrowseReadsTheOfferFieldsOfItsId)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        MarketBrowseInput browse;
        Events events;
    };
    // The two offers differ in every field, so a value taken from the wrong offer or the wrong
    // place shows in the events. Only this one has a tier.
    const MarketOfferInput buy{.timestamp = 1700000001,
        .counter = 1,
        .item = {.id = kClassified, .classified = true, .tier = 4},
        .amount = 5,
        .price = 100,
        .state = 2,
        .playerName = "Eve"};
    const MarketOfferInput sell{
        .timestamp = 1700000002, .counter = 2, .item = {.id = kPlain}, .amount = 7, .price = 250, .state = 1, .playerName = "Bob"};
    // With an item, the browse is of that item's offers; with std::nullopt, the special number
    // stands as the id or kind itself. The same two offers go into either.
    const auto browseOf = [&](std::optional<MarketItemInput> item, uint16_t special) {
        return MarketBrowseInput{.item = item, .special = special, .buyOffers = {buy}, .sellOffers = {sell}};
    };
    // The offers' fields by what the id reads: the item, the state, the name.
    const auto told = [](uint16_t browseId, uint16_t buyItem, uint8_t buyTier, bool state, bool names) {
        // The offers name their items only where they name no player.
        const uint16_t sellItem = names ? buyItem : kPlain;
        // A browse whose offers carry no player still lists a name for each, an empty one, so the
        // list of names stays in step with the offers.
        const char* const buyName = names ? "\"Eve\"" : "\"\"";
        const char* const sellName = names ? "\"Bob\"" : "\"\"";
        // Each offer is told with its action (0 buy, 1 sell), amount, counter, item, name, price,
        // state, timestamp, browse id and tier. The browse repeats these fields without the name,
        // which goes into a second list in the same order. A state that the form does not carry is
        // 0, not the 2 or 1 of the offer.
        return Events{fmt::format("onMarketReadOffer(0, 5, 1, {}, {}, 100, {}, 1700000001, {}, {})", buyItem, buyName, state ? 2 : 0,
                          browseId, buyTier),
            fmt::format("onMarketReadOffer(1, 7, 2, {}, {}, 250, {}, 1700000002, {}, 0)", sellItem, sellName, state ? 1 : 0, browseId),
            fmt::format(
                "onMarketBrowse({{{{0, 5, 1, {0}, 100, {1}, 1700000001, {2}, {3}}}, {{1, 7, 2, {4}, 250, {5}, 1700000002, {2}, 0}}}}, "
                "{{{6}, {7}}})",
                buyItem, state ? 2 : 0, browseId, buyTier, sellItem, state ? 1 : 0, buyName, sellName)};
    };
    const GameProfile p1098 = GameProfiles::named("1098");
    const GameProfile p1281 = GameProfiles::named("1281");
    const GameProfile latest = GameProfiles::named("latest");
    // Up to 1280 the number itself decides the form, and 1 and 2 are read like 0xFFFF and 0xFFFE;
    // the scripts get the number as it was sent. From 1281 a kind decides, and the buy offer's
    // tier 4 appears for kinds 1 and 2. In the 1412 row neither the browsed item's tier 6 nor the
    // offer's 4 comes through.
    const Case rows[] = {
        {"1098: an item's offers name their player", p1098, browseOf(MarketItemInput{.id = kPlain}, 0),
            told(kPlain, kPlain, 0, false, true)},
        {"1098: id 0 is an item's", p1098, browseOf(std::nullopt, 0), told(0, 0, 0, false, true)},
        {"1098: 0xFFFF, the item and the state", p1098, browseOf(std::nullopt, 0xFFFF), told(0xFFFF, kClassified, 0, true, false)},
        {"1098: 0xFFFE, the item alone", p1098, browseOf(std::nullopt, 0xFFFE), told(0xFFFE, kClassified, 0, false, false)},
        {"old: 1 as 0xFFFF", GameProfiles::named("old"), browseOf(std::nullopt, 1), told(1, kClassified, 0, true, false)},
        {"1280: 2 as 0xFFFE, no tiers", marketAt("1280", 1280), browseOf(std::nullopt, 2), told(2, kClassified, 0, false, false)},
        {"1281: kind 1 with the tiers", p1281, browseOf(std::nullopt, 1), told(1, kClassified, 4, true, false)},
        {"1281: kind 2", p1281, browseOf(std::nullopt, 2), told(2, kClassified, 4, false, false)},
        {"1412: kind 3 of a classified item drops its tier", GameProfiles::named("1412"),
            browseOf(MarketItemInput{.id = kClassified, .classified = true, .tier = 6}, 0), told(kClassified, kClassified, 0, false, true)},
        {"latest: kind 3 of a plain item", latest, browseOf(MarketItemInput{.id = kPlain}, 0), told(kPlain, kPlain, 0, false, true)},
        {"latest: kind 0", latest, browseOf(std::nullopt, 0), told(0, 0, 0, false, true)},
        {"latest: two empty lists", latest, MarketBrowseInput{.special = 1}, {"onMarketBrowse({}, {})"}},
        {"1098: two empty lists", p1098, MarketBrowseInput{.special = 0xFFFF}, {"onMarketBrowse({}, {})"}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).marketBrowse(row.browse).take()), row.events);
    }
}

// Nothing is told of a browse that cannot be read whole, and a count no
// message can hold costs nothing before its end.
TEST_F(MarketMessagesTest, aBrowseCutShortRaisesNothing)
{
    const GameProfile latest = GameProfiles::named("latest");
    DispatchHarness& harness = speakInGame(latest);
    const MarketOfferInput offer{.timestamp = 1, .counter = 1, .amount = 1, .price = 1, .playerName = "Eve"};
    MarketBrowseInput browse{.item = MarketItemInput{.id = kPlain}, .buyOffers = {offer, offer, offer}};
    std::string message = ServerMessageWriter(latest).marketBrowse(browse).take();
    // Into the third offer's price: the sell count and the name follow.
    message.resize(message.size() - 4 - 5 - 4);
    // The cut takes 13 bytes: 4 of the sell count, 5 of the name (two of length and "Eve") and the
    // last 4 of the 8-byte price. Two offers are complete before it, yet they must not be told, so
    // the events have to wait until the whole browse is read.
    DispatchOutcome outcome = harness.dispatch(message);
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(outcome.log.size(), 1U);

    browse.buyOffers = {offer};
    message = ServerMessageWriter(latest).marketBrowse(browse).take();
    // The buy count, just after kind 3 and the item: four billion offers.
    message.replace(4, 4, "\xFF\xFF\xFF\xFF");
    // The count sits at offset 4, after the opcode, the kind and the two bytes of the item's id; a
    // plain item adds no tier byte. It now claims 4294967295 offers where one follows, so
    // reserving room for the claimed number up front would ask for far too much memory.
    outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, -1);
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(outcome.log.size(), 1U);
}

// The offers are collected without a handler for each, and the browse is
// still told.
TEST_F(MarketMessagesTest, aBrowseWithoutAnOfferHandlerIsStillTold)
{
    const GameProfile latest = GameProfiles::named("latest");
    DispatchHarness& harness = speakInGame(latest);
    // Without its metatable, g_game answers only for the functions it holds itself, so
    // onMarketReadOffer is nil and only the handler defined here records anything. It must run
    // after speakInGame, on the session's g_game.
    run("setmetatable(g_game, nil) "
        "function g_game.onMarketBrowse(offers, names) __dispatchRecord('browse ' .. #offers .. ' ' .. table.concat(names, ' ')) end");
    const MarketOfferInput offer{.timestamp = 1, .counter = 1, .amount = 1, .price = 1, .playerName = "Eve"};
    const std::string message =
        ServerMessageWriter(latest).marketBrowse({.item = MarketItemInput{.id = kPlain}, .buyOffers = {offer, offer}}).take();
    // Both offers and both names are in the lists though no handler took the single offers; the
    // same player appears once per offer, not once in all.
    EXPECT_EQ(dispatchWhole(harness, message), Events{"browse 2 Eve Eve"});
}

}
