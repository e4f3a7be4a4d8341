/*
 * Builds the client messages for store and market requests and returns them without sending them.
 * A function starts a message with its opcode through newClientMessage and appends the fields in
 * the order they go out; the store page requests share storePageMessage, which adds the page byte
 * too. Where a parameter is wider than its field, fitsField tests it before the message is made,
 * so callers of those functions must be ready for null. The client version, a feature and the
 * loaded item types decide some fields, so these must be in place before the call.
 */
#include "storerequests.h"

#include "clientmessage.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <framework/net/outputmessage.h>

namespace {

// These numbers count for messages from the client alone. The server uses some of the same values
// for other things: 0xFB asks for a store page here, but carries the categories when it comes from
// the server.
enum class StoreOpcode : uint8_t {
    TransferCoins = 0xEF,
    MarketLeave = 0xF4,
    MarketBrowse = 0xF5,
    MarketCreateOffer = 0xF6,
    MarketCancelOffer = 0xF7,
    MarketAcceptOffer = 0xF8,
    OpenStore = 0xFA,
    RequestStorePage = 0xFB,
    BuyStoreOffer = 0xFC,
    OpenTransactionHistory = 0xFD,
    RequestTransactionHistory = 0xFE,
};

// The first byte of each store page request.
enum class StorePage : uint8_t {
    Home = 0,
    PremiumBoost = 1,
    Offers = 2,
    UsefulThings = 3,
    OfferById = 4,
    Search = 5,
};

// From this client version the transaction history's page is 32-bit and its
// count one byte, the other way round before.
constexpr uint16_t kWideHistoryPageVersion = 1097;
// From this client version a market browse names its type first.
constexpr uint16_t kMarketBrowseTypeVersion = 1251;
// The browse type that names a tier.
constexpr uint8_t kMarketBrowseItem = 3;

// The page byte must come straight after the opcode, so callers append their own fields to the
// message returned here.
OutputMessagePtr storePageMessage(StorePage page)
{
    OutputMessagePtr message = newClientMessage(StoreOpcode::RequestStorePage);
    message->addU8(static_cast<uint8_t>(page));
    return message;
}

// Whether the item is offered and browsed by its tier. An id the assets do
// not know (0 for no item) is no classified item, and no error either.
bool isClassifiedItem(uint16_t itemId)
{
    const ThingTypeTable& items = g_things.getThingTypes(ThingCategoryItem);
    // The order of the tests matters: the size is checked before the table is indexed, and the
    // entry for null before it is dereferenced below.
    if (itemId >= items.size() || !items[itemId])
        return false;
    const ThingType& type = *items[itemId];
    return !type.isNull() && type.getClassification() > 0;
}

}

namespace StoreRequests {

using enum StoreOpcode;

// Without the feature the message is the opcode alone, and both arguments are ignored.
OutputMessagePtr openStore(uint8_t kind, std::string_view text)
{
    OutputMessagePtr message = newClientMessage(OpenStore);
    if (g_game.getFeature(Zmb::GameStoreServiceType)) {
        message->addU8(kind);
        message->addString(text);
    }
    return message;
}

OutputMessagePtr requestStoreHome()
{
    return storePageMessage(StorePage::Home);
}

OutputMessagePtr requestStorePremiumBoost()
{
    OutputMessagePtr message = storePageMessage(StorePage::PremiumBoost);
    message->addU8(1);
    return message;
}

OutputMessagePtr requestStoreOffers(std::string_view text, std::string_view secondText, uint8_t firstOption, uint8_t secondOption)
{
    OutputMessagePtr message = storePageMessage(StorePage::Offers);
    message->addString(text);
    message->addString(secondText);
    message->addU8(firstOption);
    message->addU8(secondOption);
    return message;
}

OutputMessagePtr requestUsefulThings(uint8_t value)
{
    OutputMessagePtr message = storePageMessage(StorePage::UsefulThings);
    message->addU8(value);
    return message;
}

// For offer 258 with options 1 and 0 the bytes after the opcode are 4 for the page, then 2, 1, 0,
// 0 for the id in little-endian order, then 1 and 0.
OutputMessagePtr requestStoreOfferById(uint32_t offerId, uint8_t firstOption, uint8_t secondOption)
{
    OutputMessagePtr message = storePageMessage(StorePage::OfferById);
    message->addU32(offerId);
    message->addU8(firstOption);
    message->addU8(secondOption);
    return message;
}

OutputMessagePtr requestStoreSearch(std::string_view text, uint8_t firstOption, uint8_t secondOption)
{
    OutputMessagePtr message = storePageMessage(StorePage::Search);
    message->addString(text);
    message->addU8(firstOption);
    message->addU8(secondOption);
    return message;
}

// The kind decides how much follows it, and arguments it does not use are dropped. Kind 1 adds the
// text; kind 3 the text and the option; kind 5 the text, the option and the second text; kind 0 or
// 6 adds nothing.
OutputMessagePtr buyStoreOffer(uint32_t offerId, uint8_t kind, std::string_view text, uint8_t option, std::string_view secondText)
{
    OutputMessagePtr message = newClientMessage(BuyStoreOffer);
    message->addU32(offerId);
    message->addU8(kind);
    if (kind >= 1 && kind <= 5)
        message->addString(text);
    if (kind == 3 || kind == 5)
        message->addU8(option);
    if (kind == 5)
        message->addString(secondText);
    return message;
}

OutputMessagePtr openTransactionHistory(uint32_t count)
{
    // The test must come before the cast to one byte, which would turn a count of 256 into 0.
    if (!fitsField<uint8_t>("ProtocolGame::sendOpenTransactionHistory", "count", count))
        return nullptr;
    OutputMessagePtr message = newClientMessage(OpenTransactionHistory);
    message->addU8(static_cast<uint8_t>(count));
    return message;
}

OutputMessagePtr requestTransactionHistory(uint32_t page, uint32_t count)
{
    constexpr std::string_view sender = "ProtocolGame::sendRequestTransactionHistory";
    const bool widePage = g_game.getClientVersion() >= kWideHistoryPageVersion;
    // Tests the one argument that is narrowed in this version's layout; the other goes out with
    // its full 32 bits. At version 1097 a count of 300 gives null while a page of 70000 is
    // accepted; at 1096 it is the other way round.
    if (widePage ? !fitsField<uint8_t>(sender, "count", count) : !fitsField<uint16_t>(sender, "page", page))
        return nullptr;
    OutputMessagePtr message = newClientMessage(RequestTransactionHistory);
    if (widePage) {
        message->addU32(page);
        message->addU8(static_cast<uint8_t>(count));
    } else {
        message->addU16(static_cast<uint16_t>(page));
        message->addU32(count);
    }
    return message;
}

// The amount fills a 32-bit field, so no value needs refusing and there is no range test as in the
// market offers.
OutputMessagePtr transferCoins(std::string_view recipient, uint32_t amount)
{
    OutputMessagePtr message = newClientMessage(TransferCoins);
    message->addString(recipient);
    message->addU32(amount);
    return message;
}

OutputMessagePtr marketLeave()
{
    return newClientMessage(MarketLeave);
}

// From version 1251, type 3 with a classified item sends type, id and tier; the same type with an
// unclassified item stops after the id. Below 1251 the type and the tier are dropped without
// notice.
OutputMessagePtr marketBrowse(uint8_t browseType, uint16_t itemId, uint8_t tier)
{
    OutputMessagePtr message = newClientMessage(MarketBrowse);
    if (g_game.getClientVersion() < kMarketBrowseTypeVersion) {
        message->addU16(itemId);
        return message;
    }
    message->addU8(browseType);
    if (itemId != 0)
        message->addU16(itemId);
    if (browseType == kMarketBrowseItem && isClassifiedItem(itemId))
        message->addU8(tier);
    return message;
}

OutputMessagePtr marketCreateOffer(uint8_t type, uint16_t itemId, uint8_t tier, uint32_t amount, uint64_t price, uint8_t flag)
{
    if (!fitsField<uint16_t>("ProtocolGame::sendMarketCreateOffer", "amount", amount))
        return nullptr;
    OutputMessagePtr message = newClientMessage(MarketCreateOffer);
    message->addU8(type);
    message->addU16(itemId);
    // Nothing in the message marks whether a tier is present, so the receiver must agree on the
    // item's classification to find the amount after it. The client version is not consulted here,
    // unlike in marketBrowse.
    if (isClassifiedItem(itemId))
        message->addU8(tier);
    message->addU16(static_cast<uint16_t>(amount));
    message->addU64(price);
    message->addU8(flag);
    return message;
}

// The timestamp and the counter together name the offer, as they do in marketAcceptOffer.
OutputMessagePtr marketCancelOffer(uint32_t timestamp, uint16_t counter)
{
    OutputMessagePtr message = newClientMessage(MarketCancelOffer);
    message->addU32(timestamp);
    message->addU16(counter);
    return message;
}

OutputMessagePtr marketAcceptOffer(uint32_t timestamp, uint16_t counter, uint32_t amount)
{
    // Without this test the cast below would wrap: an amount of 65537 would go out as 1.
    if (!fitsField<uint16_t>("ProtocolGame::sendMarketAcceptOffer", "amount", amount))
        return nullptr;
    OutputMessagePtr message = newClientMessage(MarketAcceptOffer);
    message->addU32(timestamp);
    message->addU16(counter);
    message->addU16(static_cast<uint16_t>(amount));
    return message;
}

}
