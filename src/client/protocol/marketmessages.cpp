/*
 * Turns the market opcodes 0xF6, 0xF8 and 0xF9 into calls of g_game's Lua callbacks and keeps no
 * market data between messages. Optional fields are not marked in the bytes, so each reader must
 * consume exactly what the client version, the features and the item's classification call for;
 * one wrong choice shifts every later field. The parsers read a message to its last field before
 * they raise a callback, so scripts do not see a half-read one. The calendar clock is the one
 * piece of state a caller can change, and it only feeds the time stamped on the statistics.
 */
#include "marketmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"
#include "protocolgame.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/localplayer.h>
#include <framework/lua/luacontainercasts.h>
#include <framework/lua/luainterface.h>
#include <framework/net/inputmessage.h>

#include <atomic>
#include <chrono>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace {

// From this version a tier byte may follow an item id, and a browse id starts with a kind byte.
constexpr uint16_t kTieredMarketVersion = 1281;
constexpr uint16_t kWideBalanceVersion = 981;
constexpr uint16_t kVocationFromPlayerVersion = 950;
// Prices and statistics values are 64-bit from this version.
constexpr uint16_t kWidePricesVersion = 1281;
constexpr uint8_t kItemBrowseKind = 3;
constexpr int kSlotWithoutFeature = 16;
constexpr int64_t kSecondsPerDay = 86400;
// Passed for both the balance and the vocation, which the tiered enter message does not carry.
constexpr int kEnterWithoutBalance = -1;

// The browse ids whose offers name their item, and of those the ones whose
// offers carry a state; every other id is an item's, whose offers name
// their player.
constexpr uint16_t kOwnOffers = 1;
// Offers under this id and 0xFFFE name their item but carry neither a state nor a player name.
constexpr uint16_t kOwnHistory = 2;
constexpr uint16_t kHistoryOffers = 0xFFFE;
constexpr uint16_t kMyOffers = 0xFFFF;

bool offersNameTheirItem(uint16_t browseId)
{
    return browseId == kOwnOffers || browseId == kOwnHistory || browseId == kHistoryOffers || browseId == kMyOffers;
}

bool offersCarryState(uint16_t browseId)
{
    return browseId == kOwnOffers || browseId == kMyOffers;
}

// Null stands for the system clock. Atomic, so that setting the clock on one thread while another
// reads it is no data race.
std::atomic<MarketMessages::CalendarClock> s_calendarClock{nullptr};

int64_t calendarSeconds()
{
    // Loaded once, so the pointer that was tested is the one called, even if the clock is replaced
    // in between.
    if (const MarketMessages::CalendarClock clock = s_calendarClock.load())
        return clock();
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The start of the day before the calendar's today.
int64_t marketStatisticsTime()
{
    const int64_t now = calendarSeconds();
    // Cuts back to midnight, then goes one day further: 200000 is 27200 seconds into its day, so
    // it gives 172800 - 86400 = 86400.
    return now - now % kSecondsPerDay - kSecondsPerDay;
}

uint16_t marketClientVersion()
{
    return g_game.getClientVersion();
}

bool tieredMarket()
{
    return marketClientVersion() >= kTieredMarketVersion;
}

// Quietly: an id past the types is no error of the message.
bool isClassifiedMarketItem(uint16_t itemId)
{
    // The table is indexed by the id, so the bound is tested before the entry, and the entry for
    // null before it is dereferenced.
    const ThingTypeTable& items = g_things.getThingTypes(ThingCategoryItem);
    if (itemId >= items.size() || !items[itemId])
        return false;
    const ThingType& type = *items[itemId];
    return !type.isNull() && type.getClassification() > 0;
}

// Consumes one byte or none. The choice rests on the loaded item types: if they disagree with the
// server about an item's classification, the fields that follow are read one byte off.
uint8_t readMarketItemTier(InputMessage& message, uint16_t itemId)
{
    return tieredMarket() && isClassifiedMarketItem(itemId) ? message.getU8() : 0;
}

// Takes 8 bytes or 4 and widens the result to 64 bits, so callers need not know which was sent.
uint64_t readMarketPrice(InputMessage& message)
{
    return marketClientVersion() >= kWidePricesVersion ? message.getU64() : message.getU32();
}

// The enter message.

using TieredMarketDepotEntry = std::tuple<uint16_t, uint8_t, uint16_t>;
using MarketDepotEntry = std::tuple<uint16_t, uint16_t>;

// The detail message.

int marketDescriptionSlots()
{
    // The thresholds run from the newest down and the first match wins: 1285 fails 1510 and 1500,
    // passes 1282 and gives 23. A new threshold must keep this order.
    const uint16_t version = marketClientVersion();
    if (version >= 1510)
        return 26;
    if (version >= 1500)
        return 25;
    if (version >= 1282)
        return 23;
    if (version >= 1270)
        return 22;
    if (version >= 1100)
        return 17;
    return 15;
}

std::map<int, std::string> readMarketDescriptions(InputMessage& message)
{
    std::map<int, std::string> descriptions;
    const int slots = marketDescriptionSlots();
    for (int slot = 1; slot <= slots; ++slot) {
        // Slot 16 takes no bytes without the feature, not even an empty string. Version 1100 then
        // reads slots 1 to 15 and 17, and slot 17 keeps its number.
        if (slot == kSlotWithoutFeature && !g_game.getFeature(Zmb::GameMarketSixteenthDescription))
            continue;
        // A string starts with its 16-bit length, so a zero ahead is an empty text. It gets no
        // entry, but its two bytes must still be consumed or the next slot would start on them.
        if (message.peekU16() == 0) {
            message.getU16();
            continue;
        }
        descriptions.emplace(slot, message.getString());
    }
    return descriptions;
}

// Time, list, transactions and three prices.
using MarketStatistic = std::tuple<int64_t, uint8_t, uint32_t, uint64_t, uint64_t, uint64_t>;

std::vector<MarketStatistic> readMarketStatistics(InputMessage& message, uint8_t list, int64_t time)
{
    std::vector<MarketStatistic> statistics;
    const uint8_t count = message.getU8();
    for (uint8_t index = 0; index < count; ++index) {
        // Read into named values to keep the order of the message: reads placed among the
        // arguments of emplace_back could run in any order.
        const uint32_t transactions = message.getU32();
        const uint64_t first = readMarketPrice(message);
        const uint64_t second = readMarketPrice(message);
        const uint64_t third = readMarketPrice(message);
        statistics.emplace_back(time, list, transactions, first, second, third);
    }
    return statistics;
}

// The browse message.

struct MarketOffer
{
    uint32_t timestamp = 0;
    uint16_t counter = 0;
    // 0 for the buy list, 1 for the sell list.
    uint8_t list = 0;
    // The browse id, unless the offer names its own item.
    uint16_t itemId = 0;
    uint16_t amount = 0;
    uint64_t price = 0;
    // Empty for the browse ids whose offers name their item.
    std::string playerName;
    // Stays 0 unless the browse id is 1 or 0xFFFF.
    uint8_t state = 0;
    uint16_t browseId = 0;
    // Read only for offers that name their item; 0 otherwise, even when the browse id came with a
    // tier.
    uint8_t tier = 0;
};

// From version 1281 a kind other than 3 is itself the browse id, so kind 1 gives the id 1. A kind
// byte cannot reach 0xFFFE or 0xFFFF.
uint16_t readMarketBrowseId(InputMessage& message)
{
    if (!tieredMarket())
        return message.getU16();
    const uint8_t kind = message.getU8();
    if (kind != kItemBrowseKind)
        return kind;
    const uint16_t itemId = message.getU16();
    // The result is dropped but the call is needed: for a classified item it steps over the tier
    // byte that stands before the count of buy offers.
    readMarketItemTier(message, itemId);
    return itemId;
}

MarketOffer readMarketOffer(InputMessage& message, uint8_t list, uint16_t browseId)
{
    // Starts as an offer of the browsed item; an offer that names its item overwrites the item id
    // below.
    MarketOffer offer{.list = list, .itemId = browseId, .browseId = browseId};
    offer.timestamp = message.getU32();
    offer.counter = message.getU16();
    if (offersNameTheirItem(browseId)) {
        offer.itemId = message.getU16();
        offer.tier = readMarketItemTier(message, offer.itemId);
    }
    offer.amount = message.getU16();
    offer.price = readMarketPrice(message);
    // An offer has one of three endings: a state byte for the ids 1 and 0xFFFF, nothing more for 2
    // and 0xFFFE, and the player name for any other id.
    if (offersCarryState(browseId))
        offer.state = message.getU8();
    else if (!offersNameTheirItem(browseId))
        offer.playerName = message.getString();
    return offer;
}

// NOTE: no room is reserved from the counts: each offer takes bytes, so the
// message's end bounds the list, whatever a count claims.
void readMarketOfferList(InputMessage& message, uint8_t list, uint16_t browseId, std::vector<MarketOffer>& offers)
{
    const uint32_t count = message.getU32();
    for (uint32_t index = 0; index < count; ++index)
        offers.push_back(readMarketOffer(message, list, browseId));
}

// The offers as the browse callback's two arrays.
struct MarketOfferArrays
{
    // A reference, not a copy: the vector must outlive the wrapper.
    const std::vector<MarketOffer>& offers;
};

// A type of its own, so that overload resolution can tell the names' array from the offers'.
struct MarketOfferNames
{
    const std::vector<MarketOffer>& offers;
};

// Pushes one Lua array with a nine-field entry for each offer and returns 1, the number of values
// pushed. Scripts find the fields by position, so their order must not change.
int luavalue_push(const MarketOfferArrays& arrays)
{
    luabinder::detail::pushArray(arrays.offers, [](const MarketOffer& offer) {
        // Pushed with a leading :: because the two overloads in this namespace would hide the
        // global ones from an unqualified call.
        const auto fields = std::make_tuple(
            offer.list, offer.amount, offer.counter, offer.itemId, offer.price, offer.state, offer.timestamp, offer.browseId, offer.tier);
        ::luavalue_push(fields);
    });
    return 1;
}

// An offer without a player name still pushes its empty string, so that entry i here belongs to
// entry i of the offers.
int luavalue_push(const MarketOfferNames& names)
{
    luabinder::detail::pushArray(names.offers, [](const MarketOffer& offer) { ::luavalue_push(offer.playerName); });
    return 1;
}

// Whether g_game has the field, so that a browse of many offers asks once
// rather than once an offer. Off the Lua thread the callback refuses itself.
bool hasMarketCallback(const std::string& field)
{
    // The thread is tested first, so the Lua stack is not touched from another thread.
    if (!g_lua.isInLuaThread() || !g_lua.pushGlobalField("g_game", field))
        return false;
    // Only the field's existence matters; the value that the lookup pushed comes off again to
    // leave the stack balanced.
    g_lua.pop();
    return true;
}

// Returning early drops only the callback for single offers; parseMarketBrowse raises
// onMarketBrowse either way.
void raiseReadOffers(const std::vector<MarketOffer>& offers)
{
    static const std::string kReadOffer = "onMarketReadOffer";
    if (!hasMarketCallback(kReadOffer))
        return;
    for (const MarketOffer& offer : offers) {
        GameCallbacks::raise(kReadOffer, offer.list, offer.amount, offer.counter, offer.itemId, offer.playerName, offer.price, offer.state,
            offer.timestamp, offer.browseId, offer.tier);
    }
}

}

namespace MarketMessages {

// Opcode 0xF6 has two layouts and so two parsers, one for each form; the parsers of the other
// opcodes check the version as they read.
void registerIn(OpcodeTable& table)
{
    table.set(0xF6, OpcodeTable::Form::WhenTested, parseMarketEnter);
    table.set(0xF6, OpcodeTable::Form::Otherwise, parseOlderMarketEnter);
    table.set(0xF8, parseMarketDetail);
    table.set(0xF9, parseMarketBrowse);
}

void parseMarketEnter(ProtocolGame&, InputMessage& message)
{
    const uint8_t offers = message.getU8();
    const uint16_t count = message.getU16();
    std::vector<TieredMarketDepotEntry> items;
    for (uint16_t index = 0; index < count; ++index) {
        const uint16_t itemId = message.getU16();
        // The tier stands between the id and the count, so it has to be read before the count
        // below.
        const uint8_t tier = readMarketItemTier(message, itemId);
        items.emplace_back(itemId, tier, message.getU16());
    }
    GameCallbacks::raise("onMarketEnter", items, offers, kEnterWithoutBalance, kEnterWithoutBalance);
}

void parseOlderMarketEnter(ProtocolGame& protocol, InputMessage& message)
{
    // The balance and the vocation change at different versions: 940 reads 4 bytes and a vocation
    // byte, 960 reads 4 bytes and no vocation, 981 reads 8 bytes and no vocation.
    const uint64_t balance = marketClientVersion() >= kWideBalanceVersion ? message.getU64() : message.getU32();
    uint8_t vocation = 0;
    if (marketClientVersion() < kVocationFromPlayerVersion)
        vocation = message.getU8();
    else if (const LocalPlayerPtr& player = protocol.getLocalPlayer())
        vocation = player->getVocation();
    const uint8_t offers = message.getU8();
    const uint16_t count = message.getU16();
    std::vector<MarketDepotEntry> items;
    for (uint16_t index = 0; index < count; ++index) {
        const uint16_t itemId = message.getU16();
        items.emplace_back(itemId, message.getU16());
    }
    GameCallbacks::raise("onMarketEnter", items, offers, balance, vocation);
}

void parseMarketDetail(ProtocolGame&, InputMessage& message)
{
    const uint16_t itemId = message.getU16();
    const uint8_t tier = readMarketItemTier(message, itemId);
    const std::map<int, std::string> descriptions = readMarketDescriptions(message);
    // Taken once for both lists, so that they carry the same day even if midnight passes while
    // they are read.
    const int64_t time = marketStatisticsTime();
    const std::vector<MarketStatistic> purchases = readMarketStatistics(message, 0, time);
    const std::vector<MarketStatistic> sales = readMarketStatistics(message, 1, time);
    GameCallbacks::raise("onMarketDetail", itemId, descriptions, purchases, sales, tier);
}

void parseMarketBrowse(ProtocolGame&, InputMessage& message)
{
    const uint16_t browseId = readMarketBrowseId(message);
    // One vector takes both lists, buy offers first; each offer's list field keeps them apart.
    std::vector<MarketOffer> offers;
    readMarketOfferList(message, 0, browseId, offers);
    readMarketOfferList(message, 1, browseId, offers);
    raiseReadOffers(offers);
    // Both wrappers refer to the local vector, so they are valid only during this call.
    GameCallbacks::raise("onMarketBrowse", MarketOfferArrays{offers}, MarketOfferNames{offers});
}

// Takes effect from the next detail message, since the clock is asked anew for each one. The
// function must be callable from the thread that parses messages.
void setCalendarClock(CalendarClock clock)
{
    s_calendarClock.store(clock);
}

}
