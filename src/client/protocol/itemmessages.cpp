/*
 * Reads server messages that describe items off the map and hands the results to the scripts.
 * registerIn ties the parsers to their opcodes; a parser then reads its message from front to back
 * into local containers and raises its callback once, after the last read. Because of that order,
 * a read that throws part way leaves the inventory cache untouched and raises nothing. Several
 * field widths depend on g_game's features and protocol version or on the item's type, so those
 * must be set before a message is parsed.
 */
#include "itemmessages.h"

#include "gamecallbacks.h"
#include "opcodetable.h"

#include <client/assets/thingtype.h>
#include <client/assets/thingtypemanager.h>
#include <client/game/game.h>
#include <client/things/item.h>
#include <client/things/localplayer.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kMaxInventoryEntries = 10000;
constexpr uint16_t kVariableCountsProtocolVersion = 1500;
constexpr uint16_t kStashWithoutTrailerProtocolVersion = 1410;
// The first byte of a variable-length count: below this it is the count,
// below the second a two-byte count, else a four-byte one.
constexpr uint8_t kTwoByteCount = 64;
constexpr uint8_t kFourByteCount = 128;

// Bytes 65, 10 give (65 - 64) * 256 + 10 = 266, and the two-byte form ends at 127, 255, which is
// 16383. The longest form has three value bytes, so the result never exceeds 16777215.
uint32_t readVariableCount(InputMessage& message)
{
    const uint8_t first = message.getU8();
    if (first < kTwoByteCount)
        return first;
    if (first < kFourByteCount)
        return static_cast<uint32_t>(first - kTwoByteCount) << 8 | message.getU8();
    // The first byte carries no value bits.
    const uint32_t high = message.getU8();
    // The bytes are read in separate statements because the operands of | have no fixed order of
    // evaluation.
    const uint32_t middle = message.getU8();
    const uint32_t low = message.getU8();
    return high << 16 | middle << 8 | low;
}

// The sum is formed in 64 bits, where two 32-bit values cannot overflow, and then capped:
// 4294967295 plus 1 stays 4294967295 instead of wrapping to 0.
uint32_t saturatedSum(uint32_t a, uint32_t b)
{
    return static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(a) + b, std::numeric_limits<uint32_t>::max()));
}

// Only a classified type keeps its tier apart.
uint8_t keptTier(uint16_t id, uint8_t tier)
{
    // An id without a type counts as unclassified, so its tier becomes 0.
    const ThingType* type = g_things.getThingTypePtr(id, ThingCategoryItem);
    return type && type->getClassification() != 0 ? tier : 0;
}

uint16_t readCountOrSubType(InputMessage& message)
{
    return g_game.getFeature(Zmb::GameWideCounts) ? message.getU16() : message.getU8();
}

// Decides whether a count is on the wire, so a wrong answer would shift the reading of the name
// after it. A null type carries none.
bool carriesCount(const ThingType* type)
{
    return type && (type->isStackable() || type->isFluidContainer() || type->isSplash() || type->isChargeable());
}

}

namespace ItemMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x29, parseSupplyStash);
    table.set(0x53, OpcodeTable::Form::Otherwise, parseItemsPriceList);
    table.set(0xCF, parseLootStats);
    table.set(0xF4, parseItemInfo);
    table.set(0xF5, parsePlayerInventory);
}

void parsePlayerInventory(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    // Refused before any entry is read or stored.
    if (count > kMaxInventoryEntries)
        throw stdext::exception(fmt::format(
            "[game_actionBar][parsePlayerInventory]: inventory size {} exceeds maximum allowed {}", count, kMaxInventoryEntries));
    const bool variable =
        g_game.getFeature(Zmb::GameVariableInventoryCounts) || g_game.getProtocolVersion() >= kVariableCountsProtocolVersion;
    std::map<LocalPlayer::ItemKind, uint32_t> counts;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        const uint8_t tier = message.getU8();
        const uint32_t amount = variable ? readVariableCount(message) : message.getU16();
        // A new key starts at 0. Entries that share an id and a kept tier add up: an unclassified
        // item listed as tier 1 with 5 and tier 2 with 7 ends as one entry of 12.
        uint32_t& sum = counts[{id, keptTier(id, tier)}];
        sum = saturatedSum(sum, amount);
    }
    // Looked up only now, so the message is read to its end even when there is no player.
    const LocalPlayerPtr player = g_game.getLocalPlayer();
    if (!player)
        return;
    // The cache is replaced before the callback, so scripts that react to it find the new counts.
    player->setInventoryCountCache(std::move(counts));
    GameCallbacks::raise("updateInventoryItems");
}

void parseItemInfo(ProtocolGame&, InputMessage& message)
{
    const uint8_t count = message.getU8();
    std::vector<std::tuple<ItemPtr, std::string>> items;
    items.reserve(count);
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        const uint16_t countOrSubType = readCountOrSubType(message);
        std::string text = message.getString();
        // An id past the item types makes an item of id 0.
        const ItemPtr item = Item::create(id);
        item->setCount(countOrSubType);
        items.emplace_back(item, std::move(text));
    }
    GameCallbacks::raise("onItemInfo", items);
}

void parseLootStats(ProtocolGame&, InputMessage& message)
{
    const ItemPtr item = Item::create(message.getU16());
    // The id's type tells whether a count comes next, which is why the item is created before the
    // rest is read.
    if (carriesCount(item->getThingType()))
        item->setCount(readCountOrSubType(message));
    const std::string name = message.getString();
    GameCallbacks::raise("onLootStats", item, name);
}

void parseItemsPriceList(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    // Grown as read: a count the message cannot hold reserves nothing.
    std::vector<std::tuple<uint16_t, std::string, uint16_t, uint8_t>> prices;
    for (int entry = 0; entry < count; ++entry) {
        // Each field is read into a local first, since function arguments are evaluated in no set
        // order.
        const uint16_t id = message.getU16();
        std::string name = message.getString();
        const uint16_t value = message.getU16();
        const uint8_t flag = message.getU8();
        prices.emplace_back(id, std::move(name), value, flag);
    }
    GameCallbacks::raise("onItemsPriceList", prices);
}

void parseSupplyStash(ProtocolGame&, InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<std::tuple<uint16_t, uint32_t, uint8_t>> stash;
    for (int entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        const uint32_t amount = message.getU32();
        const uint8_t tier = message.getU8();
        stash.emplace_back(id, amount, tier);
    }
    // Read only to move past it: 1409 still has these two bytes, 1410 does not.
    if (g_game.getProtocolVersion() < kStashWithoutTrailerProtocolVersion)
        message.getU16();
    GameCallbacks::raise("onSupplyStashEnter", stash);
}

}
