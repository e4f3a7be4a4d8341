/*
 * Decodes one item from a server message into a new Item. getItem creates the item from its id,
 * then walks the optional fields in wire order, asking the session's features, the client version
 * and the item's type whether each is present. The fields carry no labels, so one wrong decision
 * or a swapped step makes every later read in the message start at the wrong byte. Values the
 * client does not keep are still read, to stay aligned. readItemCharges also shares the largest
 * known charge count per item id through g_game.
 */
#include "itemreader.h"

#include <client/assets/thingattr.h>
#include <client/assets/thingtype.h>
#include <client/game/game.h>
#include <client/things/item.h>
#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <fmt/format.h>

#include <algorithm>
#include <initializer_list>

namespace {

// The one item whose clock and extra word the server sends by id, not by
// its type's flags.
constexpr uint16_t kClockOfItemById = 23398;
constexpr uint8_t kShowsLootHighlight = 4;
constexpr uint8_t kDurationPaused = 1;

bool itemFeature(Zmb::GameFeature feature)
{
    return g_game.getFeature(feature);
}

void dropBytes(InputMessage& message, int count)
{
    // Read, not skipped, so that a short message throws here.
    for (int i = 0; i < count; ++i)
        message.getU8();
}

void dropWords(InputMessage& message, int count)
{
    for (int i = 0; i < count; ++i)
        message.getU32();
}

// Quivers are recognised on the item, the other kinds on its type.
bool carriesCount(const Item& item, const ThingType& type)
{
    return type.isStackable() || type.isFluidContainer() || type.isSplash() || type.isChargeable() || item.isQuiver();
}

// The general feature widens the count of any item; the quiver feature widens it for quivers
// alone.
void readCount(InputMessage& message, Item& item)
{
    const bool wide = (item.isQuiver() && itemFeature(Zmb::GameWideQuiverCount)) || itemFeature(Zmb::GameWideCounts);
    item.setCount(wide ? message.getU16() : message.getU8());
}

// The first byte tells whether a clock follows; for anything but 1 nothing more is read and the
// item keeps its state. With 0 seconds and state 0 the clock is neither running nor stopped by the
// server.
void readServerClock(InputMessage& message, Item& item)
{
    if (message.getU8() != 1)
        return;
    const uint32_t seconds = message.getU32();
    const uint8_t state = message.getU8();
    item.setDurationTime(seconds);
    item.setClockStoppedByServer(state == kDurationPaused);
    item.setDurationRunning(seconds != 0 && state != kDurationPaused);
}

// How many uint32 values follow each loot type.
int lootValueCount(uint8_t lootType)
{
    // From this version types 9 and 11 carry one value more. A type not listed has none, which
    // includes the highlighted type 4.
    const bool fromVersion1332 = g_game.getClientVersion() >= 1332;
    switch (lootType) {
    case 1:
    case 2:
    case 8: return 1;
    case 3: return 2;
    case 9: return fromVersion1332 ? 2 : 1;
    case 11: return fromVersion1332 ? 3 : 2;
    default: return 0;
    }
}

// With the loot-values feature a type byte is always present and sets how many words to drop.
// Otherwise two older fields may follow, each with its own feature: a byte, and a word only when
// that byte is not 0.
void readContainerLoot(InputMessage& message, Item& item)
{
    if (itemFeature(Zmb::GameContainerLootValues)) {
        const uint8_t lootType = message.getU8();
        item.setLootHighlight(lootType == kShowsLootHighlight);
        dropWords(message, lootValueCount(lootType));
        return;
    }
    for (const Zmb::GameFeature feature : {Zmb::GameContainerLootTypes, Zmb::GameContainerLootSecondField}) {
        if (itemFeature(feature) && message.getU8() != 0)
            message.getU32();
    }
}

// Both parts start with a 16-bit value that decides what follows, and two bytes close the block.
// With both values set it takes 2 + 5 + 2 + 4 + 2 = 15 bytes; with both zero it takes 6, or 8 with
// the item-look feature.
void dropPodiumLook(InputMessage& message)
{
    if (message.getU16() != 0)
        dropBytes(message, 5);
    else if (itemFeature(Zmb::GamePodiumItemLook))
        message.getU16();
    if (message.getU16() != 0)
        dropBytes(message, 4);
    dropBytes(message, 2);
}

bool expires(const ThingType& type)
{
    return type.hasFlag(ThingFlagClockExpire) || type.hasFlag(ThingFlagExpire) || type.hasFlag(ThingFlagExpireStop);
}

bool readsTier(const ThingType& type)
{
    return itemFeature(Zmb::GameTierOfEveryItem) || (itemFeature(Zmb::GameThingUpgradeClassification) && type.getClassification() > 0);
}

}

namespace ItemReader {

// An id of 0 means the caller has not read it yet, so it is taken from the message.
ItemPtr getItem(InputMessage& message, uint16_t id)
{
    if (id == 0)
        id = message.getU16();
    const ItemPtr item = Item::create(id);
    ThingType* const type = item ? item->getThingType() : nullptr;
    // Without a valid type the length of the remaining fields cannot be known, so reading stops
    // here.
    if (!item || item->getId() == 0 || !type)
        throw stdext::exception(fmt::format("ProtocolGame::getItem: unable to create item with invalid id {}", id));

    const uint16_t clientVersion = g_game.getClientVersion();
    if (clientVersion < 1281 && itemFeature(Zmb::GameThingMarks))
        message.getU8();
    if (carriesCount(*item, *type))
        readCount(message, *item);
    if (readsTier(*type))
        item->setTier(message.getU8());
    if (itemFeature(Zmb::GameServerItemClock))
        readServerClock(message, *item);
    // The flag byte is read whenever the feature is on; charges follow only when it is 1.
    if (itemFeature(Zmb::GameItemChargesFlag) && message.getU8() == 1)
        readItemCharges(message, item);
    if (itemFeature(Zmb::GameItemAnimationPhase) && type->getAnimationPhases() > 1)
        message.getU8();
    if (type->isContainer())
        readContainerLoot(message, *item);
    if (itemFeature(Zmb::GamePodiums) && type->isPodium())
        dropPodiumLook(message);
    // Used only when the server clock is off, so an item never has both clocks read. The byte
    // after the duration is dropped.
    if (itemFeature(Zmb::GameClockOfWornItems) && !itemFeature(Zmb::GameServerItemClock) && expires(*type) && id != kClockOfItemById) {
        item->setDurationTime(message.getU32());
        message.getU8();
    }
    // Excludes the flagged form above, so the charges are not read twice.
    if (itemFeature(Zmb::GameWearOutCharges) && !itemFeature(Zmb::GameItemChargesFlag) && type->hasWearOut())
        readItemCharges(message, item);
    if (itemFeature(Zmb::GameItemExtraWord) && (type->hasFlag(ThingFlagUnknown45) || id == kClockOfItemById))
        message.getU16();
    // The shader comes before the tooltip, and both are strings that end the item.
    if (itemFeature(Zmb::GameItemShaders))
        item->setShader(message.getString());
    if (itemFeature(Zmb::GameItemTooltips))
        item->setTooltip(message.getString());
    return item;
}

// Reads five bytes in any case, before the charges are tested, so an item without charges leaves
// the message aligned too.
void readItemCharges(InputMessage& message, const ItemPtr& item)
{
    const uint32_t charges = message.getU32();
    const uint8_t maximumByte = message.getU8();
    if (charges == 0) {
        item->setCharges(0);
        item->setMaxCharges(0);
        item->setDisplayCharges(false);
        return;
    }
    // A byte of 2 or more is the maximum itself, 1 means the present charges are the maximum, and
    // 0 means the message names none.
    uint32_t candidate = maximumByte >= 2 ? maximumByte : (maximumByte == 1 ? charges : 0);
    item->setCharges(charges);
    const ThingType* const type = item->getThingType();
    item->setDisplayCharges(!(type && (type->isChargeable() || type->isStackable())));
    const auto clientId = static_cast<uint16_t>(item->getId());
    const uint32_t known = g_game.getItemChargeMaximum(clientId);
    // With no maximum sent, the remembered one is used: 40 charges with 100 known give 100.
    if (candidate == 0)
        candidate = std::max(known, charges);
    // The maximum never falls below the charges: a byte of 50 with 300 charges gives 300.
    const uint32_t maximum = std::max(candidate, charges);
    item->setMaxCharges(maximum);
    // Remembered so that a later item of this id that comes without a maximum can use it.
    g_game.noteItemChargeMaximum(clientId, maximum);
}

}
