/*
 * Decodes prey slots and imbuing windows into plain values and hands them to the scripts. In a
 * prey message the state byte selects the layout; in an imbuing message the kind does, or a
 * default where no kind is sent. The small readers share one read position, so the order in which
 * a parser calls them is the layout itself and cannot be rearranged. Nothing is kept between
 * messages, and callbacks come after the last read, so a message that runs short or has an unknown
 * selector reaches no script.
 */
#include "preyandimbuingmessages.h"

#include "gamecallbacks.h"
#include "imbuementrecordpushes.h"
#include "opcodetable.h"
#include "outfitreader.h"

#include <client/assets/outfitlightcasts.h>
#include <client/game/game.h>
#include <client/things/item.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

constexpr uint16_t kWidePreyTailVersion = 1150;
constexpr uint16_t kCurrentImbuingVersion = 860;
constexpr uint8_t kFullImbuementSlot = 1;
constexpr uint8_t kCurrentFormSuccessRate = 100;

// The values are the bytes on the wire, so renumbering an entry changes which layout is read for
// it.
enum PreySlotState : uint8_t {
    PreyLocked = 0,
    PreyInactive = 1,
    PreyActive = 2,
    PreySelection = 3,
    PreySelectionChangeMonster = 4,
    PreyListSelection = 5,
    PreyWildcardSelection = 6,
};

enum ImbuingWindowKind : uint8_t {
    OpenImbuingWindow = 0,
    ImbuingItemWindow = 1,
    ImbuingScrollWindow = 2,
};

// Wildcards keep their zero when the older tail, which lacks them, is read.
struct PreyTail
{
    uint32_t rerollTime = 0;
    uint8_t wildcards = 0;
};

struct PreyTriple
{
    uint8_t first = 0;
    uint16_t value = 0;
    uint8_t second = 0;
};

// Two parallel arrays: names[i] and outfits[i] describe the same creature.
struct PreyChoices
{
    std::vector<std::string> names;
    std::vector<Outfit> outfits;
};

using ActiveImbuementSlots = std::map<uint8_t, std::tuple<Imbuement, uint32_t, uint32_t>>;

// Client 1150 consumes five bytes here and client 1149 two. The prey states end with this tail, so
// it has to be read after their own fields.
PreyTail readPreyTail(InputMessage& message)
{
    PreyTail tail;
    if (g_game.getClientVersion() >= kWidePreyTailVersion) {
        tail.rerollTime = message.getU32();
        tail.wildcards = message.getU8();
    } else {
        tail.rerollTime = message.getU16();
    }
    return tail;
}

// The three values pass through unchecked and uninterpreted; the caller decides whether to forward
// or drop them.
PreyTriple readPreyTriple(InputMessage& message)
{
    PreyTriple triple;
    triple.first = message.getU8();
    triple.value = message.getU16();
    triple.second = message.getU8();
    return triple;
}

Outfit readPreyOutfit(InputMessage& message)
{
    return OutfitReader::getOutfit(message, false);
}

// A name and its outfit are appended in the same pass, which keeps both arrays equally long. A
// count of 0 gives two empty arrays.
PreyChoices readPreyChoices(InputMessage& message)
{
    const uint8_t count = message.getU8();
    PreyChoices choices;
    // The counter is an int, so even a count of 255 is passed and the loop ends; a uint8_t
    // compared with <= would wrap.
    for (int entry = 0; entry < count; ++entry) {
        choices.names.push_back(message.getString());
        choices.outfits.push_back(readPreyOutfit(message));
    }
    return choices;
}

// Grown as read: a count the message cannot hold reserves nothing.
std::vector<uint16_t> readRaceIds(InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<uint16_t> raceIds;
    for (int entry = 0; entry < count; ++entry)
        raceIds.push_back(message.getU16());
    return raceIds;
}

// Either version reaching the limit is enough. The window parser and readImbuement both ask here,
// so the window's prefix and the records inside it follow the same form.
bool currentImbuingForm()
{
    return g_game.getProtocolVersion() >= kCurrentImbuingVersion || g_game.getClientVersion() >= kCurrentImbuingVersion;
}

// Gives the scripts a group text where the wire has only a number. A tier of 3 or more is no
// error, since it does not change how the following fields are laid out.
std::string imbuementGroup(uint8_t tier)
{
    switch (tier) {
    case 0: return "Basic";
    case 1: return "Intricate";
    case 2: return "Powerful";
    default: return "Unknown";
    }
}

ItemPtr imbuingItem(uint16_t id, uint16_t count)
{
    // An id past the item types makes an item of id 0.
    const ItemPtr item = Item::create(id);
    // Relies on create returning an item for unknown ids too; there is no null check before the
    // count is set.
    item->setCount(count);
    return item;
}

std::vector<Imbuement> readImbuementList(InputMessage& message)
{
    const uint16_t count = message.getU16();
    std::vector<Imbuement> imbuements;
    for (int entry = 0; entry < count; ++entry)
        imbuements.push_back(PreyAndImbuingMessages::readImbuement(message));
    return imbuements;
}

// The count is 32-bit, and every item takes four bytes: the message ends
// the loop long before the count could.
std::vector<ItemPtr> readNeededItems(InputMessage& message)
{
    const uint32_t count = message.getU32();
    std::vector<ItemPtr> items;
    // The counter is as wide as the count, so the comparison holds over the whole range. A count
    // of 3 consumes twelve bytes after the count itself.
    for (uint32_t entry = 0; entry < count; ++entry) {
        const uint16_t id = message.getU16();
        const uint16_t amount = message.getU16();
        items.push_back(imbuingItem(id, amount));
    }
    return items;
}

void parseImbuingItemWindow(InputMessage& message)
{
    const uint16_t itemId = message.getU16();
    const std::string text = message.getString();
    const uint8_t value = message.getU8();
    const uint8_t slotCount = message.getU8();
    ActiveImbuementSlots activeSlots;
    for (int slot = 0; slot < slotCount; ++slot) {
        // A slot that is not full consists of this byte alone. With three slots of which the first
        // and last are full, the map has keys 0 and 2 while slotCount stays 3, so scripts find
        // empty slots by their missing keys.
        if (message.getU8() != kFullImbuementSlot)
            continue;
        // The imbuement comes before its two numbers on the wire, so it is held in a local until
        // all three can be stored together.
        Imbuement imbuement = PreyAndImbuingMessages::readImbuement(message);
        const uint32_t first = message.getU32();
        const uint32_t second = message.getU32();
        activeSlots.emplace(static_cast<uint8_t>(slot), std::tuple(std::move(imbuement), first, second));
    }
    const std::vector<Imbuement> imbuements = readImbuementList(message);
    const std::vector<ItemPtr> neededItems = readNeededItems(message);
    // The callback's order is not the wire's: the text is read second but passed last.
    GameCallbacks::raise("onImbuementItem", itemId, value, slotCount, activeSlots, imbuements, neededItems, text);
}

void parseImbuingScrollWindow(InputMessage& message)
{
    message.getU8();
    message.getU8();
    // The same two lists as in the item window, in the same order, but without an item or slots
    // before them.
    const std::vector<Imbuement> imbuements = readImbuementList(message);
    const std::vector<ItemPtr> neededItems = readNeededItems(message);
    GameCallbacks::raise("onImbuementScroll", imbuements, neededItems);
}

}

namespace PreyAndImbuingMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0xE8, parsePreyData);
    table.set(0xEB, parseImbuementWindow);
}

void parsePreyData(ProtocolGame&, InputMessage& message)
{
    const uint8_t slot = message.getU8();
    const uint8_t state = message.getU8();
    // The state itself is not passed on; scripts learn it from which callback is raised.
    switch (state) {
    case PreyLocked: {
        const uint8_t lock = message.getU8();
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreyLocked", slot, lock, tail.rerollTime, tail.wildcards);
        return;
    }
    case PreyInactive: {
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreyInactive", slot, tail.rerollTime, tail.wildcards);
        return;
    }
    case PreyActive: {
        const std::string name = message.getString();
        const Outfit outfit = readPreyOutfit(message);
        const PreyTriple triple = readPreyTriple(message);
        const uint16_t timeLeft = message.getU16();
        const PreyTail tail = readPreyTail(message);
        // The ninth argument has no field behind it.
        GameCallbacks::raise(
            "onPreyActive", slot, name, outfit, triple.first, triple.value, triple.second, timeLeft, tail.rerollTime, 0, tail.wildcards);
        return;
    }
    case PreySelection: {
        // The choices vary in length, so the tail's position is known only once they have been
        // read.
        const PreyChoices choices = readPreyChoices(message);
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreySelection", slot, choices.names, choices.outfits, tail.rerollTime, tail.wildcards);
        return;
    }
    case PreySelectionChangeMonster: {
        // Read ahead of the choices but passed after them, so the reads cannot follow the order of
        // the callback's arguments.
        const PreyTriple triple = readPreyTriple(message);
        const PreyChoices choices = readPreyChoices(message);
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreySelectionChangeMonster", slot, choices.names, choices.outfits, triple.first, triple.value,
            triple.second, tail.rerollTime, tail.wildcards);
        return;
    }
    case PreyListSelection: {
        const std::vector<uint16_t> raceIds = readRaceIds(message);
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreyListSelection", slot, raceIds, tail.rerollTime, tail.wildcards);
        return;
    }
    case PreyWildcardSelection: {
        // The result is unused, but the four bytes must go: otherwise the race count would be
        // taken from the triple's first two bytes.
        readPreyTriple(message);
        const std::vector<uint16_t> raceIds = readRaceIds(message);
        const PreyTail tail = readPreyTail(message);
        GameCallbacks::raise("onPreyWildcardSelection", slot, raceIds, tail.rerollTime, tail.wildcards);
        return;
    }
    // Without a known layout the length of the rest is unknown too, so it cannot be skipped over.
    default: throw stdext::exception(fmt::format("unknown prey slot state: {}", state));
    }
}

void parseImbuementWindow(ProtocolGame&, InputMessage& message)
{
    // The older form sends no kind and has only the item window, so that is the default.
    uint8_t kind = ImbuingItemWindow;
    if (currentImbuingForm()) {
        kind = message.getU8();
        // Follows the kind whichever window it is, so it is consumed before the switch.
        message.getU8();
    }
    switch (kind) {
    case OpenImbuingWindow: {
        const uint16_t itemId = message.getU16();
        GameCallbacks::raise("onOpenImbuementWindow", itemId);
        return;
    }
    case ImbuingItemWindow: parseImbuingItemWindow(message); return;
    case ImbuingScrollWindow: parseImbuingScrollWindow(message); return;
    default: throw stdext::exception(fmt::format("unknown imbuement window kind: {}", kind));
    }
}

// Reads one record in either form and fills the same structure, so callers need not know which
// form was sent. Fields a form lacks are derived, fixed or left at their defaults.
Imbuement readImbuement(InputMessage& message)
{
    // Asked once, so the three places where the forms differ cannot disagree within a record.
    const bool current = currentImbuingForm();
    Imbuement imbuement;
    imbuement.id = message.getU32();
    imbuement.name = message.getString();
    imbuement.description = message.getString();
    if (current) {
        imbuement.tier = message.getU8();
        imbuement.group = imbuementGroup(imbuement.tier);
    } else {
        imbuement.group = message.getString();
    }
    imbuement.imageId = message.getU16();
    // Unsigned on the wire but signed in the record: values above 2147483647 come out negative, as
    // do those of the two costs below.
    imbuement.duration = static_cast<int32_t>(message.getU32());
    if (!current)
        imbuement.premiumOnly = message.getU8() != 0;
    const uint8_t sourceCount = message.getU8();
    for (int entry = 0; entry < sourceCount; ++entry) {
        const uint16_t id = message.getU16();
        // The description lies between the id and the count, so the item can be made only after
        // all three are read.
        std::string description = message.getString();
        const uint16_t count = message.getU16();
        imbuement.sources.push_back({imbuingItem(id, count), std::move(description)});
    }
    imbuement.cost = static_cast<int32_t>(message.getU32());
    if (current) {
        // No byte is read for this; reading one would eat into the next record of a list.
        imbuement.successRate = kCurrentFormSuccessRate;
    } else {
        imbuement.successRate = message.getU8();
        imbuement.protectionCost = static_cast<int32_t>(message.getU32());
    }
    return imbuement;
}

}
