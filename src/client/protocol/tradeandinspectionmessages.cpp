/*
 * Decodes the server messages behind the trade, inspection and edit windows and hands the results
 * to script callbacks. registerIn ties each opcode to its parser, which reads the fields strictly
 * in wire order and raises its callback last, so scripts hear nothing of a message whose reading
 * throws. The version and features in g_game decide which fields exist and how wide they are; a
 * field nobody needs must still be read, or every later one is misread. Nothing is stored here
 * between messages.
 */
#include "tradeandinspectionmessages.h"

#include "gamecallbacks.h"
#include "itemreader.h"
#include "opcodetable.h"
#include "outfitreader.h"
#include "protocolgame.h"

#include <client/assets/outfitlightcasts.h>
#include <client/game/game.h>
#include <client/game/inspectiondata.h>
#include <client/game/inspectionrecordpushes.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <framework/net/inputmessage.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Each constant is the first client version with the newer layout, except that
// kGoodsMoneyFromBalancesVersion is the first without a money field. Three of them share the
// number 1281 but gate unrelated fields, so they can change independently.
constexpr uint16_t kNpcTradeHeaderVersion = 1281;
constexpr uint16_t kWideNpcTradeCountVersion = 900;
constexpr uint16_t kGoodsMoneyFromBalancesVersion = 1281;
constexpr uint16_t kWideGoodsCountVersion = 1334;
constexpr uint16_t kEditTextItemVersion = 1010;
constexpr uint16_t kEditTextTailVersion = 1281;

// Compared with the kind byte of the message, unlike the inspection types below, which are values
// passed on to the scripts.
constexpr uint8_t kCharacterInspection = 1;
// The inspection types the scripts tell apart.
constexpr uint8_t kInspectionTypeOfCharacter = 3;
constexpr uint8_t kInspectionTypeOfWindow2 = 4;
constexpr uint8_t kOtherInspectionType = 0;

using NpcTradeEntry = std::tuple<ItemPtr, std::string, uint32_t, uint32_t, uint32_t>;
using GoodsEntry = std::tuple<ItemPtr, uint16_t>;

// Only the chosen read runs, so the message advances by two bytes or by one, and the narrow value
// widens without loss.
uint16_t readNarrowOrWide(InputMessage& message, bool wide)
{
    return wide ? message.getU16() : message.getU8();
}

std::vector<uint16_t> readImbuements(InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<uint16_t> imbuements;
    for (int slot = 0; slot < count; ++slot)
        imbuements.push_back(message.getU16());
    return imbuements;
}

InspectionDescriptions readInspectionDescriptions(InputMessage& message)
{
    const uint8_t count = message.getU8();
    InspectionDescriptions descriptions;
    for (int entry = 0; entry < count; ++entry) {
        // Key and value are read in separate statements because the evaluation order of function
        // arguments is unspecified; two reads inside the emplace_back call could swap them.
        std::string key = message.getString();
        std::string value = message.getString();
        descriptions.emplace_back(std::move(key), std::move(value));
    }
    return descriptions;
}

InspectionItem readInspectionItem(InputMessage& message)
{
    InspectionItem entry;
    entry.slot = message.getU8();
    entry.name = message.getString();
    entry.item = ItemReader::getItem(message);
    entry.imbuements = readImbuements(message);
    entry.descriptions = readInspectionDescriptions(message);
    return entry;
}

// Window byte 1 gives type 3, the same value a character inspection carries. Bytes without a case
// of their own, such as 0 or 7, give type 0.
uint8_t itemInspectionType(uint8_t windowByte)
{
    switch (windowByte) {
    case 1: return kInspectionTypeOfCharacter;
    case 2: return kInspectionTypeOfWindow2;
    default: return kOtherInspectionType;
    }
}

ItemDetail readItemDetail(InputMessage& message, uint8_t windowByte, uint32_t id)
{
    ItemDetail detail;
    detail.inspectionType = itemInspectionType(windowByte);
    detail.creatureId = id;
    // Dropped, but it stands before the name: left unread, it would be taken as part of the name's
    // length.
    message.getU8();
    detail.name = message.getString();
    detail.item = ItemReader::getItem(message);
    detail.imbuements = readImbuements(message);
    detail.descriptions = readInspectionDescriptions(message);
    return detail;
}

// Both sides of a trade share this body, so a layout change here affects parseOwnTrade and
// parseCounterTrade alike. A count of 0 gives an empty item list.
std::pair<std::string, std::vector<ItemPtr>> readTradeOffer(InputMessage& message)
{
    std::string name = g_game.formatCreatureName(message.getString());
    const uint8_t count = message.getU8();
    std::vector<ItemPtr> items;
    for (int entry = 0; entry < count; ++entry)
        items.push_back(ItemReader::getItem(message));
    return {std::move(name), std::move(items)};
}

// Must run before the goods count is read. Older versions carry the money at that point in the
// message; from the threshold on, nothing is read and the sum comes from the local player.
uint64_t goodsMoney(ProtocolGame& protocol, InputMessage& message)
{
    if (g_game.getClientVersion() < kGoodsMoneyFromBalancesVersion)
        return g_game.getFeature(Zmb::GameWideGoodsMoney) ? message.getU64() : message.getU32();
    const LocalPlayerPtr& player = protocol.getLocalPlayer();
    // Without a local player the money is 0 and parsing goes on; no bytes are skipped by this, as
    // the message carries no money in this form.
    if (!player)
        return 0;
    // Balances of 1000 and 250 are reported as 1250, so the result depends on the balances the
    // player object holds when the goods arrive.
    return player->getResourceBalance(Zmb::ResourceBankBalance) + player->getResourceBalance(Zmb::ResourceGoldEquipped);
}

}

namespace TradeAndInspectionMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x76, parseInspection);
    table.set(0x7A, parseOpenNpcTrade);
    table.set(0x7B, parsePlayerGoods);
    table.set(0x7D, parseOwnTrade);
    table.set(0x7E, parseCounterTrade);
    table.set(0x96, parseEditText);
    table.set(0x97, parseEditList);
}

void parseOpenNpcTrade(ProtocolGame&, InputMessage& message)
{
    if (g_game.getFeature(Zmb::GameNpcTradeText))
        message.getString();
    // Both header fields are read only to reach the entry count behind them.
    if (g_game.getClientVersion() >= kNpcTradeHeaderVersion) {
        message.getU16();
        message.getString();
    }
    // Version 899 reads one byte here, version 900 reads two.
    const uint16_t count = readNarrowOrWide(message, g_game.getClientVersion() >= kWideNpcTradeCountVersion);
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<NpcTradeEntry> entries;
    for (int entry = 0; entry < count; ++entry) {
        const ItemPtr item = Item::create(message.getU16());
        item->setCount(message.getU8());
        std::string name = message.getString();
        // The three values are taken into locals first, which fixes their order; as arguments of
        // emplace_back the reads could run in any order.
        const uint32_t first = message.getU32();
        const uint32_t second = message.getU32();
        const uint32_t third = message.getU32();
        entries.emplace_back(item, std::move(name), first, second, third);
    }
    GameCallbacks::raise("onOpenNpcTrade", entries);
}

void parsePlayerGoods(ProtocolGame& protocol, InputMessage& message)
{
    const uint64_t money = goodsMoney(protocol, message);
    const uint16_t count = readNarrowOrWide(message, g_game.getClientVersion() >= kWideGoodsCountVersion);
    // Separate from the width of the entry count above: a version below 1334 with this feature has
    // a one-byte count followed by two-byte amounts.
    const bool wideAmounts = g_game.getFeature(Zmb::GameWideTradeAmounts);
    std::vector<GoodsEntry> goods;
    for (int entry = 0; entry < count; ++entry) {
        const ItemPtr item = Item::create(message.getU16());
        const uint16_t amount = readNarrowOrWide(message, wideAmounts);
        goods.emplace_back(item, amount);
    }
    GameCallbacks::raise("onPlayerGoods", money, goods);
}

void parseOwnTrade(ProtocolGame&, InputMessage& message)
{
    const auto [name, items] = readTradeOffer(message);
    GameCallbacks::raise("onOwnTrade", name, items);
}

void parseCounterTrade(ProtocolGame&, InputMessage& message)
{
    const auto [name, items] = readTradeOffer(message);
    GameCallbacks::raise("onCounterTrade", name, items);
}

// Expects the message to stand at the inventory count, with anything before it, including the
// creature id, already taken by the caller.
CharacterInspection readCharacterInspection(InputMessage& message, uint32_t creatureId)
{
    CharacterInspection inspection;
    inspection.inspectionType = kInspectionTypeOfCharacter;
    inspection.creatureId = creatureId;
    const uint8_t count = message.getU8();
    for (int entry = 0; entry < count; ++entry)
        inspection.inventoryItems.push_back(readInspectionItem(message));
    inspection.playerName = message.getString();
    // The false leaves out the mount part, so the wings, when present, follow directly on the
    // outfit's own fields.
    inspection.outfit = OutfitReader::getOutfit(message, false);
    if (g_game.getFeature(Zmb::GameWingsAurasEffectsShader)) {
        inspection.outfit.setWings(message.getU16());
        inspection.outfit.setAura(message.getU16());
        inspection.outfit.setEffect(message.getU16());
        inspection.outfit.setShader(message.getString());
    }
    inspection.playerDescriptions = readInspectionDescriptions(message);
    return inspection;
}

void parseInspection(ProtocolGame&, InputMessage& message)
{
    const uint8_t kind = message.getU8();
    // Read for both kinds because it stands before the id, though only the item form uses it.
    const uint8_t windowByte = message.getU8();
    const uint32_t id = message.getU32();
    // Kind 1 alone selects the character body; any other value, 0 included, is read as an item.
    if (kind == kCharacterInspection) {
        const CharacterInspection inspection = readCharacterInspection(message, id);
        GameCallbacks::raise("onParseCharacterInspection", inspection);
        return;
    }
    const ItemDetail detail = readItemDetail(message, windowByte, id);
    GameCallbacks::raise("onParseItemDetail", detail);
}

void parseEditText(ProtocolGame&, InputMessage& message)
{
    const uint32_t windowId = message.getU32();
    // Only the item's id matters, but the whole item is on the wire.
    const bool itemForm = g_game.getClientVersion() >= kEditTextItemVersion || g_game.getFeature(Zmb::GameItemShaders);
    // Just one of the two forms is consumed. Choosing the wrong one would leave the maximum length
    // and the texts to be read from the wrong place.
    const uint32_t itemId = itemForm ? ItemReader::getItem(message)->getId() : message.getU16();
    const uint16_t maxLength = message.getU16();
    const std::string text = message.getString();
    const std::string writer = message.getString();
    // This byte precedes the date; left unread, it would become the low half of the date's length.
    if (g_game.getClientVersion() >= kEditTextTailVersion)
        message.getU8();
    const std::string date = g_game.getFeature(Zmb::GameEditTextDate) ? message.getString() : std::string();
    GameCallbacks::raise("onEditText", windowId, itemId, maxLength, text, writer, date);
}

// The door id comes first on the wire but second in the callback, after the window id.
void parseEditList(ProtocolGame&, InputMessage& message)
{
    const uint8_t doorId = message.getU8();
    const uint32_t windowId = message.getU32();
    const std::string text = message.getString();
    GameCallbacks::raise("onEditList", windowId, doorId, text);
}

}
