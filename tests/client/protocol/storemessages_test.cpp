// The in-game store's messages in both of their forms: the coin balances,
// the category tree, the pages of offers, the history and the purchase, as
// the scripts receive them.

#include "servermessagetest.h"

#include <client/things/localplayer.h>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>
#include <vector>

namespace {

using Events = std::vector<std::string>;
using Lines = std::vector<std::string>;
using StoreBalancesInput = ServerMessageWriter::StoreBalances;
using StoreCategoryInput = ServerMessageWriter::StoreCategoryFields;
using StorePageInput = ServerMessageWriter::StorePageFields;
using StoreOfferInput = ServerMessageWriter::StoreOfferFields;
using StoreSubOfferInput = ServerMessageWriter::StoreSubOfferFields;
using StoreHomeOfferInput = ServerMessageWriter::StoreHomeOfferFields;
using StoreHistoryInput = ServerMessageWriter::StoreHistoryFields;

// A profile of one version and the features, for the versions between the
// named ones.
GameProfile storeAt(std::string_view name, uint16_t version, std::vector<Zmb::GameFeature> features = {})
{
    // The one number serves as client and as protocol version, so a row can stand right on either
    // side of a change of layout.
    return {name, version, version, std::move(features)};
}

// The handlers below take the place of the script callbacks and pass a short text to
// __dispatchRecord, which comes back among the outcome's events. The tests install them after
// speakInGame, once for each row's session, and then compare that text in place of the whole
// table.
class StoreMessagesTest : public ServerMessageTest
{
protected:
    // The category list in short: each name, "<parent" for a subcategory,
    // "[children]" for a category that carries some.
    static void recordCategoriesInShort()
    {
        // Keeps the order in which the client lists the categories, which is what the tree test is
        // about. A root A with the children A1 and A2 reads "A[A1 A2]", and its child reads
        // "A1<A".
        run(R"(function g_game.onParseStoreGetCategories(list)
            local parts = {}
            for _, category in ipairs(list) do
                local children = {}
                for _, child in ipairs(category.subCategories) do children[#children + 1] = child.name end
                parts[#parts + 1] = category.name .. (category.parent and ('<' .. category.parent) or '') ..
                    (#children > 0 and ('[' .. table.concat(children, ' ') .. ']') or '')
            end
            __dispatchRecord('categories ' .. table.concat(parts, ', '))
        end)");
    }

    // The page's keys, and each offer's and sub-offer's, sorted, with the
    // first offer's collection.
    static void recordPageShape()
    {
        // Names the keys and not their values, so a key that is nil is missing from the text. The
        // sort is needed because pairs has no fixed order. The collection's value is added at the
        // end, since between 1310 and 1311 it changes while the keys stay the same.
        run(R"(local function keys(t)
                local list = {}
                for key in pairs(t) do list[#list + 1] = key end
                table.sort(list)
                return table.concat(list, ' ')
            end
            local function shape(kind, page)
                local parts = {kind .. ': ' .. keys(page)}
                for i, offer in ipairs(page.offers) do
                    parts[#parts + 1] = 'offer ' .. i .. ': ' .. keys(offer)
                    for j, sub in ipairs(offer.subOffers or {}) do
                        parts[#parts + 1] = 'sub ' .. i .. '.' .. j .. ': ' .. keys(sub)
                    end
                end
                if page.offers[1] then parts[#parts + 1] = 'collection ' .. page.offers[1].collection end
                __dispatchRecord(table.concat(parts, ' | '))
            end
            function g_game.onParseStoreCreateProducts(page) shape('products', page) end
            function g_game.onParseStoreCreateHome(page) shape('home', page) end)");
    }
};

// What the balance changes raise, in order: (balance, old, type).
Events storeBalanceChanges(std::initializer_list<std::pair<uint32_t, int>> changes)
{
    // The old balance is written as 0, so this fits a session in which no balance was set before:
    // {100, 90} becomes "onResourcesBalanceChange(100, 0, 90)". The order of the pairs is the
    // order expected of the events.
    Events events;
    for (const auto& [balance, type] : changes)
        events.push_back(fmt::format("onResourcesBalanceChange({}, 0, {})", balance, type));
    return events;
}

TEST_F(StoreMessagesTest, coinBalancesGoToTheLocalPlayerByResourceType)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        // Without a value the writer sends just the opcode and a zero flag, the two bytes checked
        // at the end of the loop.
        std::optional<StoreBalancesInput> balances;
        Events events;
    };
    // The writer gets four different balances for each version and leaves out those the version
    // lacks. A balance read into the wrong type would therefore show its number.
    const StoreBalancesInput four = {100, 200, 300, 400};
    const GameProfile old = GameProfiles::named("old");
    const GameProfile latest = GameProfiles::named("latest");
    // Type 92 depends on the version, from 1281, and type 93 on the feature alone. That is why
    // "old" with the feature goes from 91 straight to 93, with 400 and not 300 as the amount.
    const Case rows[] = {
        {"old: 90 and 91", old, four, storeBalanceChanges({{100, 90}, {200, 91}})},
        {"1098", GameProfiles::named("1098"), four, storeBalanceChanges({{100, 90}, {200, 91}})},
        {"1280", storeAt("1280", 1280), four, storeBalanceChanges({{100, 90}, {200, 91}})},
        {"1281: and 92", GameProfiles::named("1281"), four, storeBalanceChanges({{100, 90}, {200, 91}, {300, 92}})},
        {"1412", GameProfiles::named("1412"), four, storeBalanceChanges({{100, 90}, {200, 91}, {300, 92}})},
        {"latest", latest, four, storeBalanceChanges({{100, 90}, {200, 91}, {300, 92}})},
        {"latest with 92: and 93", latest.with(Zmb::GameExtraSessionFields), four,
            storeBalanceChanges({{100, 90}, {200, 91}, {300, 92}, {400, 93}})},
        {"old with 92: 93 after 91", old.with(Zmb::GameExtraSessionFields), four, storeBalanceChanges({{100, 90}, {200, 91}, {400, 93}})},
        {"a zero flag is one byte", latest, std::nullopt, {}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        // A new session for each row; the expected events count on the old balances being 0.
        DispatchHarness& harness = speakInGame(row.profile);
        const std::string message = ServerMessageWriter(row.profile).storeCoinBalance(row.balances).take();
        EXPECT_EQ(dispatchWhole(harness, message), row.events);
        if (!row.balances) {
            EXPECT_EQ(message.size(), 2U);
        }
    }
}

// The balances are read without a player, and a short message sets none.
TEST_F(StoreMessagesTest, coinBalancesNeedTheWholeMessageAndAPlayer)
{
    const GameProfile latest = GameProfiles::named("latest");
    DispatchHarness& harness = speakInGame(latest);
    const std::string message = ServerMessageWriter(latest).storeCoinBalance(StoreBalancesInput{1, 2, 3, 4}).take();
    // Only the last byte is missing, so the first balance could be read whole. That no event comes
    // and type 90 stays at 0 shows that the balances are set after the last one is read, not one
    // by one.
    const DispatchOutcome cut = harness.dispatch(message.substr(0, message.size() - 1));
    EXPECT_EQ(cut.events, Events{});
    EXPECT_EQ(cut.log.size(), 1U);
    EXPECT_EQ(g_game.getLocalPlayer()->getResourceBalance(static_cast<Zmb::ResourceTypes_t>(90)), 0U);

    // Comes last because the check above needs the player. Without one the message must still be
    // read up to its end, or the message behind it in the buffer would be read from the wrong
    // place.
    g_game.setLocalPlayer(nullptr);
    EXPECT_EQ(dispatchWhole(harness, message), Events{});
}

// The list goes depth first from the categories without a parent, and brothers keep the order of
// the message. In the grandchild row A2 is sent after B but listed before it, because A's whole
// branch comes first.
TEST_F(StoreMessagesTest, theCategoryTreeListsEachCategoryAfterItsParent)
{
    struct Case
    {
        const char* name;
        std::vector<StoreCategoryInput> categories;
        const char* list;
    };
    // The last rows hold the walk's limits. C1 and C2 name each other and Self names itself, so no
    // root leads to them and they are left out. The second A, below B, is listed once and not
    // opened again, which ends the walk. An empty message still raises the event, with nothing
    // after "categories ".
    const Case rows[] = {
        {"a parent that names no category leaves its child out",
            {{.name = "Alpha"}, {.name = "Beta", .parent = "Alpha"}, {.name = "Gamma", .parent = "Alpha"},
                {.name = "Delta", .parent = "Omega"}},
            "categories Alpha[Beta Gamma], Beta<Alpha, Gamma<Alpha"},
        {"children follow their root whatever their place",
            {{.name = "A1", .parent = "A"}, {.name = "B"}, {.name = "A"}, {.name = "Y", .parent = "X"}}, "categories B, A[A1], A1<A"},
        {"a grandchild follows its parent",
            {{.name = "A"}, {.name = "A1", .parent = "A"}, {.name = "A1a", .parent = "A1"}, {.name = "B"}, {.name = "A2", .parent = "A"}},
            "categories A[A1 A2], A1<A, A1a<A1, A2<A, B"},
        {"a cycle of parents reaches no root",
            {{.name = "C1", .parent = "C2"}, {.name = "C2", .parent = "C1"}, {.name = "Self", .parent = "Self"}, {.name = "Root"}},
            "categories Root"},
        {"a name that comes back lower down is listed once", {{.name = "A"}, {.name = "B", .parent = "A"}, {.name = "A", .parent = "B"}},
            "categories A[B], B<A, A<B"},
        {"no categories", {}, "categories "},
    };
    const GameProfile latest = GameProfiles::named("latest");
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(latest);
        // Has to follow speakInGame, so that the short form is in place for this row's session
        // when the message is dispatched.
        recordCategoriesInShort();
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(latest).storeCategories(row.categories).take()), Events{row.list});
    }
}

// The balance body up to 1100, the dropped text below 1291, the state with
// feature 74 and the two bytes from 1332, with the categories' keys.
TEST_F(StoreMessagesTest, theCategoriesMessageTakesTheFieldsOfItsVersion)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        Events events;
    };
    // Two icons check that the list keeps its order, and the states 2 and 1 differ from the 0 that
    // scripts get when the version sends no state.
    const std::vector<StoreCategoryInput> categories = {{.name = "Extras", .state = 2, .icons = {"a.png", "b.png"}},
        {.name = "Mounts", .state = 1, .icons = {"m.png"}, .parent = "Extras"}};
    // A child appears twice, inside its parent's subCategories and again as an entry of its own
    // with its parent's name. The state key is there in both forms; without the feature it is 0,
    // whatever the writer was given.
    const std::string stateless = "onParseStoreGetCategories({{icons={\"a.png\", \"b.png\"}, name=\"Extras\", state=0, "
                                  "subCategories={{icons={\"m.png\"}, name=\"Mounts\", parent=\"Extras\", state=0, subCategories={}}}}, "
                                  "{icons={\"m.png\"}, name=\"Mounts\", parent=\"Extras\", state=0, subCategories={}}})";
    const std::string stated = "onParseStoreGetCategories({{icons={\"a.png\", \"b.png\"}, name=\"Extras\", state=2, "
                               "subCategories={{icons={\"m.png\"}, name=\"Mounts\", parent=\"Extras\", state=1, subCategories={}}}}, "
                               "{icons={\"m.png\"}, name=\"Mounts\", parent=\"Extras\", state=1, subCategories={}}})";
    // Up to 1100 the balances are raised before the category list, from the same message. The
    // writer is given four, and these versions send the first two, 7 and 8.
    Events withBalances = storeBalanceChanges({{7, 90}, {8, 91}});
    withBalances.push_back(stateless);
    // The versions stand in pairs around each change: 1100 and 1101, 1290 and 1291, 1331 and 1332.
    // Most expect the same event, since the dropped text and the two bytes at the end reach no
    // script. There it is the count of bytes read in dispatchWhole that tells whether they were
    // taken.
    const Case rows[] = {
        {"old: the balances first", GameProfiles::named("old"), withBalances},
        {"1098", GameProfiles::named("1098"), withBalances},
        {"1100", storeAt("1100", 1100), withBalances},
        {"1101: no balances", storeAt("1101", 1101), {stateless}},
        {"1101 with 74: the states", storeAt("1101", 1101, {Zmb::GameStoreHighlights}), {stated}},
        {"1281", GameProfiles::named("1281"), {stateless}},
        {"1290", storeAt("1290", 1290), {stateless}},
        {"1291: no dropped text", storeAt("1291", 1291), {stateless}},
        {"1331", storeAt("1331", 1331), {stateless}},
        {"1332: two bytes after the list", storeAt("1332", 1332), {stateless}},
        {"1412", GameProfiles::named("1412"), {stateless}},
        {"latest with 74", GameProfiles::named("latest").with(Zmb::GameStoreHighlights), {stated}},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        const std::string message = ServerMessageWriter(row.profile).storeCategories(categories, StoreBalancesInput{7, 8, 9, 10}).take();
        EXPECT_EQ(dispatchWhole(harness, message), row.events);
    }
}

// Fills the fields of every look at once, and the type decides which of them reach the script: 0
// the icon, 1 the mount, 2 the outfit, 3 the item, 4 the outfits by sex. A field of another look
// in the event would thus be noticed. Type 5 serves as the unknown one.
StoreOfferInput storeOfferOfType(uint8_t type)
{
    StoreOfferInput offer{
        .name = fmt::format("offer {}", type), .type = type, .icon = "gem.png", .mountId = 368, .outfitId = 128, .itemId = 3031};
    offer.sex = 1;
    offer.maleOutfitId = 130;
    offer.femaleOutfitId = 140;
    // In the order head, body, legs, feet; four different numbers, so that a swap shows.
    offer.colours = {78, 69, 58, 76};
    offer.tryOnType = 1;
    // Offers carry this from 1311; before that scripts get 0, so 4 marks that the word was really
    // read.
    offer.collection = 4;
    offer.popularityScore = 9;
    offer.newUntil = 1700000000;
    offer.configurable = true;
    // Scripts get this number as productsCapacity.
    offer.products = 2;
    return offer;
}

// The pages of the reworked store, whole as the scripts get them.
TEST_F(StoreMessagesTest, aPageOfTheReworkedStoreHasTheKeysOfItsVersion)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        StorePageInput page;
        const char* event;
    };
    // State 2 goes with an end time and a base price. The other sub-offer has state 0, and its
    // table has neither key.
    const StoreSubOfferInput timed{
        .id = 11, .count = 5, .price = 250, .coinType = 1, .state = 2, .validUntil = 1700000500, .basePrice = 300};
    // Of the two reason ids the last one stays, so "latest" gives reasonIdDisable=9. At 1299
    // reasons are texts, and the same key is 0.
    const StoreSubOfferInput disabled{.id = 12, .count = 1, .price = 40, .disabled = 1, .reasonIds = {5, 9}, .state = 0};
    StoreOfferInput item = storeOfferOfType(3);
    item.subOffers = {timed, disabled};
    // The redirect 0xFFFFFFFF reaches scripts as -1, read as a signed number. The skipped text
    // appears in no event; it is there to show that the offers after it are still read from the
    // right place.
    const StorePageInput category{.categoryName = "Items",
        .redirectId = 0xFFFFFFFF,
        .menuFilter = {"all"},
        .skipped = "xyz",
        .disableReasons = {"too poor"},
        .offers = {item}};
    const GameProfile latest = GameProfiles::named("latest");
    // At 1299 the list of reasons is empty and each offer still has the older keys, such as id,
    // price and description, with zero or empty values, because the newer form sends nothing for
    // them. The offer's collection is 0 and configurable is missing, as both come later.
    const Case rows[] = {
        {"latest", latest, category,
            "onParseStoreCreateProducts({categoryName=\"Items\", disableReasons={\"too poor\"}, menuFilter={\"all\"}, "
            "offers={{collection=4, "
            "configurable=true, itemId=3031, name=\"offer 3\", popularityScore=9, productsCapacity=2, stateNewUntil=1700000000, "
            "subOffers={{basePrice=300, coinType=1, count=5, disabled=false, id=11, price=250, state=2, validUntil=1700000500}, "
            "{coinType=0, count=1, disabled=true, disabledReason=0, id=12, price=40, reasonIdDisable=9, state=0}}, tryOnType=1, type=3}}, "
            "redirectId=-1})"},
        {"1299: reasons are texts, the older keys stay", storeAt("1299", 1299), category,
            "onParseStoreCreateProducts({categoryName=\"Items\", disableReasons={}, menuFilter={\"all\"}, offers={{basePrice=0, "
            "collection=0, "
            "description=\"\", disabled=false, id=0, itemId=3031, name=\"offer 3\", popularityScore=9, price=0, productsCapacity=2, "
            "state=0, "
            "stateNewUntil=1700000000, subOffers={{basePrice=300, coinType=1, count=5, description=\"\", disabled=false, icons={}, id=11, "
            "name=\"\", parent=\"\", price=250, state=2, validUntil=1700000500}, {coinType=0, count=1, description=\"\", disabled=true, "
            "disabledReason=0, icons={}, id=12, name=\"\", parent=\"\", price=40, reasonIdDisable=0, state=0}}, tryOnType=1, type=3}}, "
            "redirectId=-1})"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeOffers(row.page).take()), Events{row.event});
    }
}

// Which keys each form gives, at the versions where they change.
TEST_F(StoreMessagesTest, theKeysOfOffersChangeAt1291And1310)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        std::string shape;
    };
    // Both the offer and its sub-offer are disabled, because a reason key appears only on
    // something disabled. With the sub-offer's state left at its default, neither validUntil nor
    // basePrice joins its keys.
    StoreOfferInput offer = storeOfferOfType(0);
    offer.subOffers = {StoreSubOfferInput{.id = 1, .disabled = 1, .reasonIds = {5, 9}}};
    // Matters at 1290, where a disabled offer has a reasonIdDisable of its own. From 1291 the key
    // is found on the sub-offer alone.
    offer.disabled = 1;
    const StorePageInput page{.categoryName = "Gems", .disableReasons = {"r"}, .offers = {offer}};
    // Ends before the collection, since 1310 and 1311 share these keys and differ in that number:
    // 0 at 1310, and 4 once the word is sent.
    const char* const page1310 =
        "products: categoryName disableReasons menuFilter offers redirectId | offer 1: collection configurable icon name "
        "popularityScore productsCapacity stateNewUntil subOffers tryOnType type | sub 1.1: coinType count disabled disabledReason id "
        "price reasonIdDisable state";
    // 1291 and 1309 expect the same shape, which shows that nothing changes between them; the
    // steps are from 1290 to 1291 and from 1309 to 1310.
    const Case rows[] = {
        {"1290: the older form", storeAt("1290", 1290),
            "products: categoryName disableReasons menuFilter offers redirectId | offer 1: basePrice collection description disabled icon "
            "id name popularityScore price productsCapacity reasonIdDisable state stateNewUntil subOffers tryOnType type | sub 1.1: "
            "coinType count description disabled icons id name parent price state | collection 0"},
        {"1291: the newer form with the older keys", storeAt("1291", 1291),
            "products: categoryName disableReasons menuFilter offers redirectId | offer 1: basePrice collection description disabled icon "
            "id name popularityScore price productsCapacity state stateNewUntil subOffers tryOnType type | sub 1.1: coinType count "
            "description disabled disabledReason icons id name parent price reasonIdDisable state | collection 0"},
        {"1309", storeAt("1309", 1309),
            "products: categoryName disableReasons menuFilter offers redirectId | offer 1: basePrice collection description disabled icon "
            "id name popularityScore price productsCapacity state stateNewUntil subOffers tryOnType type | sub 1.1: coinType count "
            "description disabled disabledReason icons id name parent price reasonIdDisable state | collection 0"},
        {"1310: configurable, no older keys", storeAt("1310", 1310), std::string(page1310) + " | collection 0"},
        {"1311: the collection word", storeAt("1311", 1311), std::string(page1310) + " | collection 4"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        recordPageShape();
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeOffers(page).take()), Events{row.shape});
    }
}

// "Home" and "Search" are exact names: "home" is a page like any other.
TEST_F(StoreMessagesTest, homeAndSearchPagesHaveKeysOfTheirOwn)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        StorePageInput page;
        const char* event;
    };
    // The one home offer with a value in nearly every field. It is disabled so that its reason
    // index is sent; 6 reaches scripts from 1300.
    StoreHomeOfferInput outfit{.name = "Knight", .unknownByte = 7, .id = 31, .unknownU16 = 2, .price = 750, .coinType = 1, .disabled = 1};
    outfit.disabledReasonIndex = 6;
    outfit.unknownByte2 = 8;
    outfit.type = 2;
    outfit.sexId = 131;
    // Becomes lookHead=1, lookBody=2, lookLegs=3 and lookFeet=4.
    outfit.outfit = {1, 2, 3, 4};
    outfit.tryOnType = 1;
    outfit.collection = 3;
    outfit.popularityScore = 5;
    outfit.newUntil = 99;
    outfit.userConfiguration = 1;
    outfit.productsCapacity = 2;
    // One offer for each other look, with the rest left at its defaults: the type picks whether
    // scripts get icon, mountClientId or itemType, and the other keys are there with 0.
    StoreHomeOfferInput icon{.name = "Gem", .icon = "gem.png"};
    StoreHomeOfferInput mount{.name = "Horse", .type = 1, .mountClientId = 368};
    StoreHomeOfferInput item{.name = "Rod", .type = 3, .itemType = 3031};
    // Holds an ordinary offer as well as the home offers, so that the category name alone decides
    // which of the two lists is sent and read.
    const StorePageInput home{.categoryName = "Home",
        .offers = {storeOfferOfType(1)},
        .homeOffers = {outfit, icon, mount, item},
        .banners = {{.image = "sale.png", .bannerType = 2, .offerId = 31, .unknownByte1 = 4, .unknownByte2 = 5}},
        .bannerDelay = 9};
    const char* const homeOffers =
        "offers={{coinType=1, collection=3, disabledReasonIndex=6, id=31, name=\"Knight\", outfit={lookBody=2, lookFeet=4, lookHead=1, "
        "lookLegs=3}, popularityScore=5, price=750, productsCapacity=2, sexId=131, stateNewUntil=99, tryOnType=1, type=2, "
        "unknownByte=7, unknownByte2=8, unknownU16=2, userConfiguration=1}, {coinType=0, collection=0, disabledReasonIndex=0, "
        "icon=\"gem.png\", id=0, name=\"Gem\", popularityScore=0, price=0, productsCapacity=0, stateNewUntil=0, tryOnType=0, type=0, "
        "unknownByte=0, unknownByte2=0, unknownU16=0, userConfiguration=0}, {coinType=0, collection=0, disabledReasonIndex=0, id=0, "
        "mountClientId=368, name=\"Horse\", popularityScore=0, price=0, productsCapacity=0, stateNewUntil=0, tryOnType=0, type=1, "
        "unknownByte=0, unknownByte2=0, unknownU16=0, userConfiguration=0}, {coinType=0, collection=0, disabledReasonIndex=0, id=0, "
        "itemType=3031, name=\"Rod\", popularityScore=0, price=0, productsCapacity=0, stateNewUntil=0, tryOnType=0, type=3, "
        "unknownByte=0, unknownByte2=0, unknownU16=0, userConfiguration=0}}";
    // Kept in a string of its own that lives as long as the rows, which store only a pointer into
    // it.
    const std::string latestHome = std::string("onParseStoreCreateHome({bannerDelay=9, banners={{bannerType=2, image=\"sale.png\", "
                                               "offerId=31, unknownByte1=4, unknownByte2=5}}, categoryName=\"Home\", disableReasons={}, "
                                               "menuFilter={}, ") +
        homeOffers + ", redirectId=0})";
    // A copy with nothing but the name changed. The event then has the ordinary offer, and neither
    // home offers nor banners.
    StorePageInput lowerHome = home;
    lowerHome.categoryName = "home";
    // Still has the home offers and banners of the copy, and the expected event shows none of
    // them. The flag is set to true because the older form does not read it and gives false, so
    // the two forms can be told apart.
    StorePageInput search = home;
    search.categoryName = "Search";
    search.offers = {};
    search.tooManyResults = true;
    // In the older form "Home" raises the products event and not the home one. Its banner keys are
    // there, but the delay is 0 and both lists are empty, although the page given to the writer
    // has filled them.
    const Case rows[] = {
        {"latest", GameProfiles::named("latest"), home, latestHome.c_str()},
        {"1412", GameProfiles::named("1412"), home, latestHome.c_str()},
        {"1300: the reason index", storeAt("1300", 1300), home, latestHome.c_str()},
        {"1280: the older form, nothing of home", storeAt("1280", 1280), home,
            "onParseStoreCreateProducts({bannerDelay=0, banners={}, categoryName=\"Home\", disableReasons={}, menuFilter={}, offers={}, "
            "redirectId=0})"},
        {"\"home\" is a category", GameProfiles::named("latest"), lowerHome,
            "onParseStoreCreateProducts({categoryName=\"home\", disableReasons={}, menuFilter={}, offers={{collection=4, "
            "configurable=true, mountId=368, name=\"offer 1\", popularityScore=9, productsCapacity=2, stateNewUntil=1700000000, "
            "subOffers={}, tryOnType=1, type=1}}, redirectId=0})"},
        {"\"Search\" reads its flag", GameProfiles::named("latest"), search,
            "onParseStoreCreateProducts({categoryName=\"Search\", disableReasons={}, menuFilter={}, offers={}, redirectId=0, "
            "tooManyResults=true})"},
        {"\"Search\" of the older form", GameProfiles::named("1098"), search,
            "onParseStoreCreateProducts({categoryName=\"Search\", disableReasons={}, menuFilter={}, offers={}, redirectId=0, "
            "tooManyResults=false})"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeOffers(row.page).take()), Events{row.event});
    }
    // Below 1300 a disabled home offer's reason is a text: no index.
    DispatchHarness& harness = speakInGame(storeAt("1299", 1299));
    // Records the one value in question, that of the first home offer, which the writer was given
    // as 6. The text sent in its place must be read as well, or the whole message would not be
    // consumed.
    run("function g_game.onParseStoreCreateHome(page) __dispatchRecord('index ' .. page.offers[1].disabledReasonIndex) end");
    EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(storeAt("1299", 1299)).storeOffers(home).take()), Events{"index 0"});
}

// Every look of an offer, and the older form's fields by feature 74.
TEST_F(StoreMessagesTest, offersCarryTheFieldsOfTheirLookAndForm)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        StoreOfferInput offer;
        // Just the table of the one offer; the page around it is the same for each row and is
        // added in the loop.
        const char* offerTable;
    };
    // For the older form, with a base price and an end of the highlight that arrive only at some
    // versions: with feature 74 they come through at 1098 and are 0 at 1096. The state 2 reaches
    // scripts in all four of its rows.
    StoreOfferInput older{.name = "Bundle", .id = 44, .description = "three things", .price = 90, .state = 2, .basePrice = 120};
    older.newUntil = 1234;
    older.disabled = 1;
    // Sent with feature 74 only. Without it the offer is still disabled, but its reasonIdDisable
    // is an empty text.
    older.disabledReason = "sold out";
    // An offer has one icon key, and the last of its icons wins. The sub-offer below keeps its
    // icons as a list.
    older.icons = {"first.png", "last.png"};
    StoreSubOfferInput product{.name = "Thing", .description = "one of three", .icons = {"t.png"}, .parent = "Bundle"};
    older.subOffers = {product};
    const GameProfile latest = GameProfiles::named("latest");
    // Shared by "1098" and "old": without the feature both give the same table, with 0 for the
    // base price and for the highlight's end.
    const char* const olderWithout =
        "{basePrice=0, collection=0, description=\"three things\", disabled=true, icon=\"last.png\", id=44, name=\"Bundle\", "
        "popularityScore=0, price=90, productsCapacity=0, reasonIdDisable=\"\", state=2, stateNewUntil=0, subOffers={{coinType=0, "
        "count=0, description=\"one of three\", disabled=false, icons={\"t.png\"}, id=0, name=\"Thing\", parent=\"Bundle\", price=0, "
        "state=0}}, tryOnType=0, type=0}";
    const Case rows[] = {
        {"an icon", latest, storeOfferOfType(0),
            "{collection=4, configurable=true, icon=\"gem.png\", name=\"offer 0\", popularityScore=9, productsCapacity=2, "
            "stateNewUntil=1700000000, subOffers={}, tryOnType=1, type=0}"},
        {"an outfit", latest, storeOfferOfType(2),
            "{collection=4, configurable=true, name=\"offer 2\", outfitBody=69, outfitFeet=76, outfitHead=78, outfitId=128, "
            "outfitLegs=58, popularityScore=9, productsCapacity=2, stateNewUntil=1700000000, subOffers={}, tryOnType=1, type=2}"},
        {"an outfit by sex", latest, storeOfferOfType(4),
            "{collection=4, configurable=true, femaleOutfitId=140, maleOutfitId=130, name=\"offer 4\", outfitBody=69, outfitFeet=76, "
            "outfitHead=78, outfitLegs=58, popularityScore=9, productsCapacity=2, sex=1, stateNewUntil=1700000000, subOffers={}, "
            "tryOnType=1, type=4}"},
        {"1098 with 74: the highlights", GameProfiles::named("1098").with(Zmb::GameStoreHighlights), older,
            "{basePrice=120, collection=0, description=\"three things\", disabled=true, icon=\"last.png\", id=44, name=\"Bundle\", "
            "popularityScore=0, price=90, productsCapacity=0, reasonIdDisable=\"sold out\", state=2, stateNewUntil=1234, "
            "subOffers={{coinType=0, count=0, description=\"one of three\", disabled=false, icons={\"t.png\"}, id=0, name=\"Thing\", "
            "parent=\"Bundle\", price=0, state=0}}, tryOnType=0, type=0}"},
        {"1096 with 74: a reason, no highlights", storeAt("1096", 1096, {Zmb::GameStoreHighlights}), older,
            "{basePrice=0, collection=0, description=\"three things\", disabled=true, icon=\"last.png\", id=44, name=\"Bundle\", "
            "popularityScore=0, price=90, productsCapacity=0, reasonIdDisable=\"sold out\", state=2, stateNewUntil=0, "
            "subOffers={{coinType=0, count=0, description=\"one of three\", disabled=false, icons={\"t.png\"}, id=0, name=\"Thing\", "
            "parent=\"Bundle\", price=0, state=0}}, tryOnType=0, type=0}"},
        {"1098 without 74", GameProfiles::named("1098"), older, olderWithout},
        {"old without 74", GameProfiles::named("old"), older, olderWithout},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        const StorePageInput page{.categoryName = "Things", .offers = {row.offer}};
        // In the format text a doubled brace stands for one brace, so the three in a row around
        // the placeholder put the offer's table inside the list of offers.
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeOffers(page).take()),
            Events{fmt::format("onParseStoreCreateProducts({{categoryName=\"Things\", disableReasons={{}}, menuFilter={{}}, offers={{{}}}, "
                               "redirectId=0}})",
                row.offerTable)});
    }
}

// An offer type nobody knows ends the buffer; so does a page cut short.
// Neither raises anything.
TEST_F(StoreMessagesTest, aPageThatCannotBeReadRaisesNothing)
{
    const GameProfile latest = GameProfiles::named("latest");
    // One session for all four messages: a page that fails must leave the client able to read the
    // next one from its start.
    DispatchHarness& harness = speakInGame(latest);
    // The writer puts out the type as given, so the refusal has to come from the client. It cannot
    // know how long the fields of such a look are, and so it cannot find what comes after them.
    std::string message = ServerMessageWriter(latest).storeOffers({.categoryName = "Odd", .offers = {storeOfferOfType(5)}}).take();
    DispatchOutcome outcome = harness.dispatchWithSentinel(message);
    EXPECT_EQ(outcome.consumed, -1);
    EXPECT_EQ(outcome.events, Events{});
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("unknown store offer type 5"), std::string::npos) << outcome.log[0];

    // Type 4 is a valid look on an ordinary page, where the outfits by sex are read, but a home
    // page has no such form and refuses it.
    StoreHomeOfferInput byHomeSex{.name = "Pair", .type = 4};
    message = ServerMessageWriter(latest).storeOffers({.categoryName = "Home", .homeOffers = {byHomeSex}}).take();
    outcome = harness.dispatchWithSentinel(message);
    ASSERT_EQ(outcome.log.size(), 1U);
    EXPECT_NE(outcome.log[0].find("unknown store offer type 4"), std::string::npos) << outcome.log[0];

    // A skipped field that runs past the end is no skip.
    message = ServerMessageWriter(latest).storeOffers({.categoryName = "Short", .skipped = "abcdef"}).take();
    // Keeps "abc" and cuts "def" with all that follows. The message then goes through dispatch
    // without a sentinel, so that no bytes stand behind the cut that could pass for the missing
    // ones.
    message.resize(message.find("abcdef") + 3);
    outcome = harness.dispatch(message);
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(outcome.log.size(), 1U);

    // Two offers, so that the first is whole when the missing last byte is reached. It must not be
    // handed to scripts on its own: the page is raised complete or not at all.
    message =
        ServerMessageWriter(latest).storeOffers({.categoryName = "Gems", .offers = {storeOfferOfType(0), storeOfferOfType(1)}}).take();
    message.pop_back();
    outcome = harness.dispatch(message);
    EXPECT_EQ(outcome.events, Events{});
    EXPECT_EQ(outcome.log.size(), 1U);
}

TEST_F(StoreMessagesTest, theHistoryHasPagesFrom1097AndCoinKindsFrom1291)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        const char* event;
    };
    // A negative amount checks that the sign is kept. The coin kinds are 2 and the default 0,
    // neither of them the 1 that scripts get where the kind is not sent.
    const std::vector<StoreHistoryInput> entries = {
        {.value = 1700000000, .kind = 1, .amount = -250, .coinKind = 2, .text = "Horse"}, {.value = 7, .amount = 30, .text = "Gift"}};
    // An entry is the value, the kind, the amount, the coin kind and the text. Below 1097 the two
    // page numbers are not sent, and 2 and 5 turn into 0 and 0. Below 1291 the coin kind is 1 for
    // both entries, whatever the writer was given.
    const Case rows[] = {
        {"old", GameProfiles::named("old"), "onParseStoreGetHistory(0, 0, {{1700000000, 1, -250, 1, \"Horse\"}, {7, 0, 30, 1, \"Gift\"}})"},
        {"1096", storeAt("1096", 1096), "onParseStoreGetHistory(0, 0, {{1700000000, 1, -250, 1, \"Horse\"}, {7, 0, 30, 1, \"Gift\"}})"},
        {"1097: the pages", storeAt("1097", 1097),
            "onParseStoreGetHistory(2, 5, {{1700000000, 1, -250, 1, \"Horse\"}, {7, 0, 30, 1, \"Gift\"}})"},
        {"1290", storeAt("1290", 1290), "onParseStoreGetHistory(2, 5, {{1700000000, 1, -250, 1, \"Horse\"}, {7, 0, 30, 1, \"Gift\"}})"},
        {"1291: the coin kinds", storeAt("1291", 1291),
            "onParseStoreGetHistory(2, 5, {{1700000000, 1, -250, 2, \"Horse\"}, {7, 0, 30, 0, \"Gift\"}})"},
        {"latest", GameProfiles::named("latest"),
            "onParseStoreGetHistory(2, 5, {{1700000000, 1, -250, 2, \"Horse\"}, {7, 0, 30, 0, \"Gift\"}})"},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeHistory(2, 5, entries).take()), Events{row.event});
        // A history without entries still raises the event, with an empty list, so that scripts
        // are told that there is nothing to show.
        EXPECT_EQ(dispatchWhole(harness, ServerMessageWriter(row.profile).storeHistory(0, 0, {}).take()),
            Events{"onParseStoreGetHistory(0, 0, {})"});
    }
}

TEST_F(StoreMessagesTest, aPurchaseBelow1291TellsTheCoinsFirst)
{
    struct Case
    {
        const char* name;
        GameProfile profile;
        Events events;
    };
    const Events statusOnly = {"onParseStoreGetPurchaseStatus(\"Thank you.\")"};
    // The largest 32-bit number checks that the coins are read as unsigned; a signed reading would
    // give -1. The event with the coins has to come before the one with the text.
    const Events coinsFirst = {"onParseStoreGetCoin(4294967295, 12)", "onParseStoreGetPurchaseStatus(\"Thank you.\")"};
    const Case rows[] = {
        {"old", GameProfiles::named("old"), coinsFirst},
        {"1281", GameProfiles::named("1281"), coinsFirst},
        {"1290", storeAt("1290", 1290), coinsFirst},
        {"1291", storeAt("1291", 1291), statusOnly},
        {"1412", GameProfiles::named("1412"), statusOnly},
        {"latest", GameProfiles::named("latest"), statusOnly},
    };
    for (const Case& row : rows) {
        SCOPED_TRACE(row.name);
        DispatchHarness& harness = speakInGame(row.profile);
        // The writer is given the coins at each version and leaves them out from 1291 on, where
        // the text alone is raised.
        const std::string message = ServerMessageWriter(row.profile).storePurchase("Thank you.", 4294967295U, 12).take();
        EXPECT_EQ(dispatchWhole(harness, message), row.events);
        // With the last byte missing, the older versions must not raise the coins either: both
        // events wait until the whole message has been read.
        const DispatchOutcome cut = harness.dispatch(message.substr(0, message.size() - 1));
        EXPECT_EQ(cut.events, Events{});
    }
}

}
