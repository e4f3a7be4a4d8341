/*
 * Parses five server messages of the store: each parser reads its message in wire order, keeps the
 * values in local records and then raises script callbacks or updates the player's coin balances.
 * registerIn ties the parsers to their opcodes. The version and feature checks decide which fields
 * are read, and since the code finds no mark of the form in a message, one wrong check shifts the
 * fields after it. Version 1291 splits the page, history and purchase messages into an older and a
 * newer form. Fields whose value is dropped are still read, because the read moves on to the next
 * field.
 */
#include "storemessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"
#include "storedata.h"
#include "storerecordpushes.h"

#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/core/exception.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The store's rework: the newer form of the offers, the history and the
// purchase.
constexpr uint16_t kReworkedStoreVersion = 1291;
constexpr uint16_t kStoreHighlightsVersion = 1097;
constexpr uint16_t kHistoryPagesVersion = 1097;
constexpr uint16_t kLastCategoriesWithBalanceVersion = 1100;
constexpr uint16_t kThirdBalanceVersion = 1281;
constexpr uint16_t kCategoriesTailVersion = 1332;
constexpr uint16_t kReasonIdsVersion = 1300;
constexpr uint16_t kDisableReasonsVersion = 1310;
constexpr uint16_t kCollectionWordVersion = 1311;
constexpr uint8_t kCoinResource = 90;
constexpr uint8_t kTransferableCoinResource = 91;
constexpr uint8_t kThirdCoinResource = 92;
constexpr uint8_t kFourthCoinResource = 93;
constexpr uint8_t kOlderHistoryCoinKind = 1;
constexpr uint8_t kTimedState = 2;
constexpr uint8_t kFlagSet = 1;
constexpr std::string_view kHomePage = "Home";
constexpr std::string_view kSearchPage = "Search";

uint16_t storeClientVersion()
{
    return g_game.getClientVersion();
}

bool reworkedStore()
{
    return storeClientVersion() >= kReworkedStoreVersion;
}

// Ids, prices and times arrive as four unsigned bytes; the cast keeps their bits, so 0xFFFFFFFF
// becomes -1.
int32_t readSigned32(InputMessage& message)
{
    return static_cast<int32_t>(message.getU32());
}

std::vector<std::string> readStoreStrings(InputMessage& message, size_t count)
{
    std::vector<std::string> texts;
    for (size_t index = 0; index < count; ++index)
        texts.push_back(message.getString());
    return texts;
}

// The bytes are checked here: nothing checks a skip later when it is the
// message's last field.
void skipStoreBytes(InputMessage& message, uint16_t count)
{
    // A field that exactly uses up the message passes; a count of 5 with 3 bytes unread throws
    // before anything is skipped.
    if (count > message.getUnreadSize())
        throw stdext::exception(fmt::format("store message ends {} bytes into a field of {}", message.getUnreadSize(), count));
    message.skipBytes(count);
}

// The coin balances, each with its resource type.
using StoreCoinBalances = std::vector<std::pair<uint8_t, uint32_t>>;

// The order of the reads is the order on the wire, and the third and fourth balances depend on
// separate conditions. Version 1281 without the extra session fields gives resources 90, 91 and
// 92; an earlier version with that feature gives 90, 91 and 93.
StoreCoinBalances readCoinBalances(InputMessage& message)
{
    StoreCoinBalances balances;
    if (message.getU8() == 0)
        return balances;
    balances.emplace_back(kCoinResource, message.getU32());
    balances.emplace_back(kTransferableCoinResource, message.getU32());
    if (storeClientVersion() >= kThirdBalanceVersion)
        balances.emplace_back(kThirdCoinResource, message.getU32());
    if (g_game.getFeature(Zmb::GameExtraSessionFields))
        balances.emplace_back(kFourthCoinResource, message.getU32());
    return balances;
}

void applyCoinBalances(ProtocolGame& protocol, const StoreCoinBalances& balances)
{
    const LocalPlayerPtr& player = protocol.getLocalPlayer();
    // Without a player the balances are dropped; they have been read by now, so the message's
    // position is right either way.
    if (!player)
        return;
    for (const auto& [type, balance] : balances)
        player->setResourceBalance(static_cast<Zmb::ResourceTypes_t>(type), balance);
}

// The categories.

StoreCategory readStoreCategory(InputMessage& message)
{
    StoreCategory category;
    category.name = message.getString();
    if (!reworkedStore())
        message.getString();
    if (g_game.getFeature(Zmb::GameStoreHighlights))
        category.state = message.getU8();
    category.icons = readStoreStrings(message, message.getU8());
    category.parent = message.getString();
    return category;
}

// Every category once: each top-level one, its children in message order
// as its subcategories, then its descendants depth first. Each is taken by
// the first category of its parent's name, so a cycle of names ends.
std::vector<StoreCategory> storeCategoryList(const std::vector<StoreCategory>& categories)
{
    // The keys are views into the parent names held by categories, which stays unchanged while
    // this function runs. Top-level categories are left out, and a parent's children keep their
    // message order.
    std::unordered_map<std::string_view, std::vector<size_t>> childrenByParent;
    for (size_t index = 0; index < categories.size(); ++index) {
        if (!categories[index].parent.empty())
            childrenByParent[categories[index].parent].push_back(index);
    }
    std::vector<bool> taken(categories.size(), false);
    // The children of a category not taken yet, now taken.
    const auto takeChildren = [&](const StoreCategory& category) {
        std::vector<size_t> children;
        const auto found = childrenByParent.find(category.name);
        if (found == childrenByParent.end())
            return children;
        for (const size_t child : found->second) {
            // Marking a child before it is visited is what ends a cycle, and it also gives the
            // children of a repeated name to whichever category is visited first, leaving the
            // later one with none.
            if (!taken[child]) {
                taken[child] = true;
                children.push_back(child);
            }
        }
        return children;
    };

    std::vector<StoreCategory> list;
    std::vector<size_t> pending;
    for (const StoreCategory& category : categories) {
        // Only a top-level category starts a walk, so one whose chain of parents never reaches a
        // top-level name stays out of the list.
        if (!category.parent.empty())
            continue;
        // This reference is good only until the list grows, so the subcategories are filled in
        // before the walk below appends anything.
        StoreCategory& root = list.emplace_back(category);
        const std::vector<size_t> children = takeChildren(category);
        for (const size_t child : children)
            root.subCategories.push_back(categories[child]);
        // The stack is taken from its back, so the children go on reversed to come off in message
        // order. With A on top, B and C under A and D under B, the pending list is C, B, then C,
        // D, then C, and the result is A, B, D, C.
        pending.assign(children.rbegin(), children.rend());
        while (!pending.empty()) {
            const size_t next = pending.back();
            pending.pop_back();
            // These entries are copies without subcategories: just the top-level entry carries its
            // children, so a deeper level is found through its parent name.
            list.push_back(categories[next]);
            const std::vector<size_t> grandchildren = takeChildren(categories[next]);
            pending.insert(pending.end(), grandchildren.rbegin(), grandchildren.rend());
        }
    }
    return list;
}

// The offers.

StoreOfferType readStoreOfferType(InputMessage& message, StoreOfferType last)
{
    const uint8_t type = message.getU8();
    // A look's length depends on its type, so after an unknown one the following fields could not
    // be found. The limit differs by page: type 4 is accepted for an ordinary offer and refused
    // for a "Home" one.
    if (type > static_cast<uint8_t>(last))
        throw stdext::exception(fmt::format("unknown store offer type {}", type));
    return static_cast<StoreOfferType>(type);
}

void readOutfitColours(InputMessage& message, std::array<uint8_t, 4>& colours)
{
    for (uint8_t& colour : colours)
        colour = message.getU8();
}

void readStoreOfferLook(InputMessage& message, StoreOffer& offer)
{
    offer.type = readStoreOfferType(message, StoreOfferType::OutfitBySex);
    switch (offer.type) {
    case StoreOfferType::Icon: offer.icon = message.getString(); break;
    case StoreOfferType::Mount: offer.mountId = message.getU16(); break;
    case StoreOfferType::Outfit:
        offer.outfitId = message.getU16();
        readOutfitColours(message, offer.outfitColours);
        break;
    case StoreOfferType::Item: offer.itemId = message.getU16(); break;
    case StoreOfferType::OutfitBySex:
        offer.sex = message.getU8();
        offer.maleOutfitId = message.getU16();
        offer.femaleOutfitId = message.getU16();
        readOutfitColours(message, offer.outfitColours);
        break;
    }
}

StoreSubOffer readStoreSubOffer(InputMessage& message)
{
    StoreSubOffer subOffer;
    subOffer.id = readSigned32(message);
    subOffer.count = message.getU16();
    subOffer.price = readSigned32(message);
    subOffer.coinType = message.getU8();
    // Only the value 1 counts as disabled; after any other value no reasons are read.
    subOffer.disabled = message.getU8() == kFlagSet;
    if (subOffer.disabled) {
        const uint8_t reasons = message.getU8();
        for (uint8_t reason = 0; reason < reasons; ++reason) {
            if (storeClientVersion() < kReasonIdsVersion)
                message.getString();
            else
                subOffer.reasonIdDisable = message.getU16();
        }
    }
    subOffer.state = message.getU8();
    if (subOffer.state == kTimedState) {
        subOffer.validUntil = readSigned32(message);
        subOffer.basePrice = readSigned32(message);
    }
    // Versions 1291 to 1309 get the product keys with empty texts, as this form reads no such
    // texts; readOlderStoreOffer fills them below 1291.
    if (storeClientVersion() < kDisableReasonsVersion)
        subOffer.product.emplace();
    return subOffer;
}

StoreOffer readStoreOffer(InputMessage& message)
{
    StoreOffer offer;
    offer.name = message.getString();
    const uint8_t subOffers = message.getU8();
    for (uint8_t index = 0; index < subOffers; ++index)
        offer.subOffers.push_back(readStoreSubOffer(message));
    readStoreOfferLook(message, offer);
    offer.tryOnType = message.getU8();
    // Below version 1311 a text stands in this place, and it must be read for the popularity score
    // to be found.
    if (storeClientVersion() >= kCollectionWordVersion)
        offer.collection = message.getU16();
    else
        message.getString();
    offer.popularityScore = message.getU16();
    offer.stateNewUntil = readSigned32(message);
    const bool configurable = message.getU8() == kFlagSet;
    // The flag is in the message in both cases, so it is read before the version is looked at.
    // Below 1310 its value is dropped and the older keys are present with default values.
    if (storeClientVersion() >= kDisableReasonsVersion)
        offer.configurable = configurable;
    else
        offer.older.emplace();
    // The number is both passed on and the count of product records that follow, whose contents
    // are read and dropped.
    offer.productsCapacity = message.getU16();
    for (uint16_t product = 0; product < offer.productsCapacity; ++product) {
        message.getString();
        message.getU8();
        message.getU16();
    }
    return offer;
}

StoreHomeOffer readStoreHomeOffer(InputMessage& message)
{
    StoreHomeOffer offer;
    offer.name = message.getString();
    offer.unknownByte = message.getU8();
    offer.id = readSigned32(message);
    offer.unknownU16 = message.getU16();
    offer.price = readSigned32(message);
    offer.coinType = message.getU8();
    if (message.getU8() == kFlagSet) {
        message.getU8();
        if (storeClientVersion() < kReasonIdsVersion)
            message.getString();
        else
            offer.disabledReasonIndex = message.getU16();
    }
    offer.unknownByte2 = message.getU8();
    offer.type = readStoreOfferType(message, StoreOfferType::Item);
    switch (offer.type) {
    case StoreOfferType::Icon: offer.icon = message.getString(); break;
    case StoreOfferType::Mount: offer.mountClientId = message.getU16(); break;
    case StoreOfferType::Outfit:
        offer.sexId = message.getU16();
        readOutfitColours(message, offer.outfit);
        break;
    case StoreOfferType::Item: offer.itemType = message.getU16(); break;
    // This case is not reached, as readStoreOfferType has already refused types above Item; it
    // makes the switch cover the whole enum.
    case StoreOfferType::OutfitBySex: break;
    }
    offer.tryOnType = message.getU8();
    offer.collection = message.getU16();
    offer.popularityScore = message.getU16();
    offer.stateNewUntil = readSigned32(message);
    offer.userConfiguration = message.getU8();
    offer.productsCapacity = message.getU16();
    return offer;
}

StoreBanner readStoreBanner(InputMessage& message)
{
    StoreBanner banner;
    banner.image = message.getString();
    banner.bannerType = message.getU8();
    banner.offerId = readSigned32(message);
    banner.unknownByte1 = message.getU8();
    banner.unknownByte2 = message.getU8();
    return banner;
}

StorePageKind storePageKind(std::string_view name)
{
    if (name == kHomePage)
        return StorePageKind::Home;
    if (name == kSearchPage)
        return StorePageKind::Search;
    return StorePageKind::Category;
}

void readReworkedStorePage(InputMessage& message, StoreData& page)
{
    page.redirectId = readSigned32(message);
    message.getU8();
    page.menuFilter = readStoreStrings(message, message.getU8());
    skipStoreBytes(message, message.getU16());
    if (storeClientVersion() >= kDisableReasonsVersion)
        page.disableReasons = readStoreStrings(message, message.getU16());
    const uint16_t offers = message.getU16();
    // The kind must be set before this call, as it picks the offer's layout and what follows the
    // offers: banners and their delay for "Home", one flag for "Search" and nothing for a
    // category.
    if (page.kind == StorePageKind::Home) {
        for (uint16_t index = 0; index < offers; ++index)
            page.homeOffers.push_back(readStoreHomeOffer(message));
        const uint8_t banners = message.getU8();
        for (uint8_t index = 0; index < banners; ++index)
            page.banners.push_back(readStoreBanner(message));
        page.bannerDelay = message.getU8();
        return;
    }
    for (uint16_t index = 0; index < offers; ++index)
        page.offers.push_back(readStoreOffer(message));
    if (page.kind == StorePageKind::Search)
        page.tooManyResults = message.getU8() == kFlagSet;
}

StoreOffer readOlderStoreOffer(InputMessage& message)
{
    const bool highlights = g_game.getFeature(Zmb::GameStoreHighlights);
    StoreOffer offer;
    StoreOfferOlderFields& older = offer.older.emplace();
    older.id = readSigned32(message);
    offer.name = message.getString();
    older.description = message.getString();
    older.price = readSigned32(message);
    older.state = message.getU8();
    // The two values are read only if all three conditions hold. With state 2 but version 1096,
    // the next byte is already the disabled flag.
    if (older.state == kTimedState && highlights && storeClientVersion() >= kStoreHighlightsVersion) {
        offer.stateNewUntil = readSigned32(message);
        older.basePrice = readSigned32(message);
    }
    older.disabled = message.getU8() == kFlagSet;
    if (highlights && older.disabled)
        older.disabledReason = message.getString();
    const std::vector<std::string> icons = readStoreStrings(message, message.getU8());
    if (!icons.empty())
        offer.icon = icons.back();
    const uint16_t products = message.getU16();
    for (uint16_t index = 0; index < products; ++index) {
        // Each product becomes a sub-offer of its own that carries only the texts; its id, price
        // and count stay 0.
        StoreProductTexts& product = offer.subOffers.emplace_back().product.emplace();
        product.name = message.getString();
        product.description = message.getString();
        product.icons = readStoreStrings(message, message.getU8());
        product.parent = message.getString();
    }
    return offer;
}

void readOlderStorePage(InputMessage& message, StoreData& page)
{
    const uint16_t offers = message.getU16();
    for (uint16_t index = 0; index < offers; ++index)
        page.offers.push_back(readOlderStoreOffer(message));
}

// The history.

using StoreHistoryEntry = std::tuple<uint32_t, uint8_t, int32_t, uint8_t, std::string>;

StoreHistoryEntry readStoreHistoryEntry(InputMessage& message)
{
    if (!reworkedStore()) {
        // The older entry is shorter and names no coin kind, so it is given 1 and both forms yield
        // the same five values for the callback.
        const uint32_t value = message.getU32();
        const uint8_t kind = message.getU8();
        const int32_t amount = readSigned32(message);
        return {value, kind, amount, kOlderHistoryCoinKind, message.getString()};
    }
    message.getU32();
    const uint32_t value = message.getU32();
    const uint8_t kind = message.getU8();
    const int32_t amount = readSigned32(message);
    const uint8_t coinKind = message.getU8();
    std::string text = message.getString();
    message.getU8();
    return {value, kind, amount, coinKind, std::move(text)};
}

}

namespace StoreMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xDF, parseCoinBalance);
    table.set(0xFB, parseStoreGetCategories);
    table.set(0xFC, parseStoreCreateProducts);
    table.set(0xFD, parseStoreGetHistory);
    table.set(0xFE, parseStoreGetPurchaseStatus);
}

void parseCoinBalance(ProtocolGame& protocol, InputMessage& message)
{
    // The balances are read completely before the first is applied, so a read that throws changes
    // nothing on the player.
    applyCoinBalances(protocol, readCoinBalances(message));
}

void parseStoreGetCategories(ProtocolGame& protocol, InputMessage& message)
{
    StoreCoinBalances balances;
    if (storeClientVersion() <= kLastCategoriesWithBalanceVersion)
        balances = readCoinBalances(message);
    const uint16_t count = message.getU16();
    std::vector<StoreCategory> categories;
    for (uint16_t index = 0; index < count; ++index)
        categories.push_back(readStoreCategory(message));
    if (storeClientVersion() >= kCategoriesTailVersion) {
        message.getU8();
        message.getU8();
    }
    // Applied only now, after the last read, so a message that fails midway leaves the balances
    // alone, and before the callback, which thus runs once the player has them.
    applyCoinBalances(protocol, balances);
    GameCallbacks::raise("onParseStoreGetCategories", storeCategoryList(categories));
}

void parseStoreCreateProducts(ProtocolGame&, InputMessage& message)
{
    StoreData page;
    page.categoryName = message.getString();
    page.kind = storePageKind(page.categoryName);
    if (reworkedStore())
        readReworkedStorePage(message, page);
    else
        readOlderStorePage(message, page);
    // Below version 1291 a page named "Home" has the same form as the others, so it also goes to
    // the products callback.
    if (page.kind == StorePageKind::Home && reworkedStore())
        GameCallbacks::raise("onParseStoreCreateHome", page);
    else
        GameCallbacks::raise("onParseStoreCreateProducts", page);
}

void parseStoreGetHistory(ProtocolGame&, InputMessage& message)
{
    uint32_t page = 0;
    uint32_t pageCount = 0;
    if (storeClientVersion() >= kHistoryPagesVersion) {
        page = message.getU32();
        pageCount = message.getU32();
    } else {
        // The older form has three bytes here that are dropped, and both page numbers reach the
        // script as 0.
        message.getU16();
        message.getU8();
    }
    const uint8_t count = message.getU8();
    std::vector<StoreHistoryEntry> entries;
    for (uint8_t index = 0; index < count; ++index)
        entries.push_back(readStoreHistoryEntry(message));
    GameCallbacks::raise("onParseStoreGetHistory", page, pageCount, entries);
}

void parseStoreGetPurchaseStatus(ProtocolGame&, InputMessage& message)
{
    message.getU8();
    const std::string text = message.getString();
    if (reworkedStore()) {
        GameCallbacks::raise("onParseStoreGetPurchaseStatus", text);
        return;
    }
    const uint32_t coins = message.getU32();
    const uint32_t transferableCoins = message.getU32();
    // Scripts get the older form's coins before the purchase text; the counts go only to the
    // callback, not into the player's balances.
    GameCallbacks::raise("onParseStoreGetCoin", coins, transferableCoins);
    GameCallbacks::raise("onParseStoreGetPurchaseStatus", text);
}

}
