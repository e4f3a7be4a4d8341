// Writes the seeds of the fuzz target fuzz_game_market_store, and the store
// and market messages' seeds of fuzz_game_dispatch, with the server message
// writer: run it alone (--gtest_also_run_disabled_tests
// --gtest_filter='GameMarketStoreSeeds.*') after the writer or the targets'
// input changed.

#include "fuzzseedfile.h"

#include <support/gameprofiles.h>
#include <support/luafixture.h>
#include <support/servermessagewriter.h>
#include <support/syntheticgameworld.h>

#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>

namespace {

// The target's header: profile, version (0: the profile's, else the entry
// plus one), feature switches, classified item types, the player.
constexpr uint8_t kProfilesVersion = 0;
// The version list's 1100, 1290 and 1310 (entries 6, 12 and 17, plus one).
constexpr uint8_t kVersion1100 = 7;
constexpr uint8_t kVersion1290 = 13;
constexpr uint8_t kVersion1310 = 18;
// Bits 0 (feature 74), 1 (92) and 2 (110).
constexpr uint8_t kAllSwitches = 0x07;
// The three features behind the bits of kAllSwitches. The writer's profile is flipped by this list
// and the reader's by the header byte, so the two must change together, or the header would
// announce another form than the bytes after it have.
constexpr Zmb::GameFeature kSwitchedList[] = {Zmb::GameStoreHighlights, Zmb::GameExtraSessionFields, Zmb::GameMarketSixteenthDescription};
// Bit 1: item type 101, as the synthetic world classifies it.
constexpr uint8_t kClassifiedTypes = 1 << (SyntheticGameWorld::kClassifiedItem - SyntheticGameWorld::kGround);
constexpr uint8_t kWithPlayer = 1;

// The braces build the string from a list of characters, so a zero version or zero switches stay
// in it as bytes and the header is five bytes long in every case. Index 2 with version 7 and no
// switches gives 02 07 00 02 01.
std::string marketStoreHeader(uint8_t index, uint8_t version, uint8_t switches)
{
    return {static_cast<char>(index), static_cast<char>(version), static_cast<char>(switches), static_cast<char>(kClassifiedTypes),
        static_cast<char>(kWithPlayer)};
}

// Only the type varies between offers. The mount id and the item id are both filled in whatever
// the type is, so one builder serves all the types from 0 to 4.
ServerMessageWriter::StoreOfferFields seedOffer(uint8_t type)
{
    ServerMessageWriter::StoreOfferFields offer{.name = "Offer", .type = type, .icon = "gem.png", .mountId = 368, .itemId = 3031};
    offer.subOffers = {{.id = 1, .count = 2, .price = 30, .disabled = 1, .reasonIds = {5, 9}, .state = 2, .name = "Thing"}};
    offer.products = 1;
    offer.state = 2;
    offer.disabled = 1;
    offer.icons = {"a.png", "b.png"};
    return offer;
}

// Ends with take(), which empties the writer, so marketMessages can go on with the same writer and
// return its own bytes alone.
std::string storeMessages(ServerMessageWriter& server)
{
    server.storeCoinBalance(ServerMessageWriter::StoreBalances{10, 20, 30, 40}).storeCoinBalance(std::nullopt);
    // A, A1 and A1a form a chain three deep, while C1 and C2 name each other as parent: a reader
    // that follows the parents meets a cycle here, and one that expects a parent before its child
    // meets C1 ahead of C2.
    server.storeCategories({{.name = "A", .state = 1, .icons = {"a.png"}}, {.name = "A1", .parent = "A"}, {.name = "A1a", .parent = "A1"},
                               {.name = "C1", .parent = "C2"}, {.name = "C2", .parent = "C1"}},
        ServerMessageWriter::StoreBalances{1, 2, 3, 4});
    server.storeOffers({.categoryName = "Gems",
        .menuFilter = {"all"},
        .skipped = "x",
        .disableReasons = {"r"},
        .offers = {seedOffer(0), seedOffer(1), seedOffer(2), seedOffer(3), seedOffer(4)}});
    ServerMessageWriter::StoreHomeOfferFields home{.name = "Knight", .disabled = 1, .type = 2, .sexId = 131};
    server.storeOffers({.categoryName = "Home",
        .homeOffers = {home, {.name = "Rod", .type = 3, .itemType = 3031}},
        .banners = {{.image = "sale.png", .offerId = 1}},
        .bannerDelay = 5});
    server.storeOffers({.categoryName = "Search", .offers = {seedOffer(3)}, .tooManyResults = true});
    server.storeHistory(1, 3, {{.value = 5, .kind = 1, .amount = -20, .coinKind = 2, .text = "Horse"}});
    server.storePurchase("Thank you.", 100, 50);
    return server.take();
}

std::string marketMessages(ServerMessageWriter& server)
{
    const ServerMessageWriter::MarketItemFields classified{.id = SyntheticGameWorld::kClassifiedItem, .classified = true, .tier = 3};
    const ServerMessageWriter::MarketItemFields plain{.id = SyntheticGameWorld::kPlainItem};
    // The first value is 2 to the 40th, which does not fit in 32 bits, so a reader that takes too
    // narrow a field goes wrong on this seed.
    server.marketEnter(uint64_t{1} << 40, 4, 2, {{.item = classified, .count = 3}, {.item = plain, .count = 4}});
    ServerMessageWriter::MarketDetailFields detail{.item = classified, .descriptions = {{1, "one"}, {16, "sixteen"}, {23, "x"}}};
    detail.purchases = {{.transactions = 2, .prices = {1, 2, 3}}};
    detail.sales = {{.transactions = 1, .prices = {4, 5, 6}}};
    server.marketDetail(detail);
    const ServerMessageWriter::MarketOfferFields buy{
        .timestamp = 1, .counter = 1, .item = classified, .amount = 2, .price = 100, .state = 1, .playerName = "Eve"};
    const ServerMessageWriter::MarketOfferFields sell{
        .timestamp = 2, .counter = 2, .item = plain, .amount = 3, .price = 90, .playerName = "Bob"};
    server.marketBrowse({.item = classified, .buyOffers = {buy}, .sellOffers = {sell}});
    // The special browses name no item of their own. Between them they cover offers on both sides,
    // purchases alone and an empty answer.
    server.marketBrowse({.special = 1, .buyOffers = {buy}, .sellOffers = {sell}});
    server.marketBrowse({.special = 2, .buyOffers = {buy}});
    server.marketBrowse({.special = 1});
    return server.take();
}

using GameMarketStoreSeeds = LuaFixture;

TEST_F(GameMarketStoreSeeds, DISABLED_writeTheFuzzSeeds)
{
    const auto writeTo = [&](const std::string& folder, const std::string& name, const std::string& bytes) {
        seedFile(folder, name) << bytes;
    };
    const std::span<const GameProfile> profiles = GameProfiles::all();
    // The index is a byte because the header stores it as one; the loop can end only while there
    // are at most 255 profiles.
    for (uint8_t index = 0; index < profiles.size(); ++index) {
        const GameProfile& profile = profiles[index];
        const std::string name(profile.name);
        ServerMessageWriter server(profile);
        const std::string store = storeMessages(server);
        const std::string market = marketMessages(server);
        writeTo("game_market_store", name + "-store", marketStoreHeader(index, kProfilesVersion, 0) + store);
        writeTo("game_market_store", name + "-market", marketStoreHeader(index, kProfilesVersion, 0) + market);
        // The dispatcher's target has a shorter header of two bytes, the profile's index and a
        // zero. The braces keep that zero, which a plain string literal would lose.
        writeTo("game_dispatch", name + "-market-store", std::string{static_cast<char>(index), '\0'} + store + market);

        // A copy with each listed feature inverted: a profile that has one loses it, the others
        // gain it. That is why a single switch byte fits every profile.
        GameProfile featured = profile;
        for (const Zmb::GameFeature feature : kSwitchedList)
            featured = featured.with(feature, !profile.has(feature));
        ServerMessageWriter switched(featured);
        // Each call takes its own bytes, so the store messages come before the market ones
        // whichever operand is evaluated first.
        writeTo("game_market_store", name + "-switched",
            marketStoreHeader(index, kProfilesVersion, kAllSwitches) + storeMessages(switched) + marketMessages(switched));
    }
    // The forms at the versions where they change, from the old profile.
    for (const auto& [entry, version] :
        {std::pair{kVersion1100, uint16_t{1100}}, std::pair{kVersion1290, uint16_t{1290}}, std::pair{kVersion1310, uint16_t{1310}}}) {
        // Client and protocol version are the same and no feature is set, so the forms written
        // here follow from the version alone.
        const GameProfile at{"at", version, version, {}};
        ServerMessageWriter server(at);
        writeTo("game_market_store", "version-" + std::to_string(version),
            marketStoreHeader(0, entry, 0) + storeMessages(server) + marketMessages(server));
    }
}

} // namespace
