/*
 * Decodes the server's container and inventory messages and passes the results to g_game or to the
 * open container. registerIn ties each parser to its opcode; a parser then takes its fields in
 * wire order and acts once it has them. Which fields exist depends on the client version and the
 * features held by g_game, so these must match the server before the first such message is read.
 */
#include "containermessages.h"

#include "itemreader.h"
#include "opcodetable.h"

#include <client/game/game.h>
#include <client/things/container.h>
#include <client/things/item.h>
#include <framework/net/inputmessage.h>

#include <string>
#include <vector>

namespace {

constexpr uint16_t kOpenContainerByteVersion = 1281;
constexpr uint16_t kOpenContainerTailVersion = 1340;

bool paginated()
{
    return g_game.getFeature(Zmb::GameContainerPagination);
}

// Reading the wrong width would shift each later field: a two-byte slot read as one leaves its
// high byte to be taken as the start of the item id.
uint16_t readSlot(InputMessage& message, bool wide)
{
    return wide ? message.getU16() : message.getU8();
}

// Moves the read position past the list without keeping anything. With a count of 0 it uses up two
// bytes, the leading one and the count itself.
void dropExtraList(InputMessage& message)
{
    message.getU8();
    const uint8_t count = message.getU8();
    for (int pair = 0; pair < count; ++pair) {
        message.getU8();
        message.getString();
    }
}

}

namespace ContainerMessages {

void registerIn(OpcodeTable& table)
{
    table.set(0x6E, parseOpenContainer);
    table.set(0x6F, parseCloseContainer);
    table.set(0x70, parseContainerAddItem);
    table.set(0x71, parseContainerUpdateItem);
    table.set(0x72, parseContainerRemoveItem);
    table.set(0x78, parseAddInventoryItem);
    table.set(0x79, parseRemoveInventoryItem);
}

void parseOpenContainer(ProtocolGame&, InputMessage& message)
{
    const uint8_t id = message.getU8();
    const ItemPtr containerItem = ItemReader::getItem(message);
    const std::string name = message.getString();
    const uint8_t capacity = message.getU8();
    const bool hasParent = message.getU8() != 0;
    const uint16_t clientVersion = g_game.getClientVersion();
    // Read only to step over it; left in place, the byte would be taken for the unlocked flag or,
    // without pagination, for the item count.
    if (clientVersion >= kOpenContainerByteVersion)
        message.getU8();
    bool unlocked = true;
    bool hasPages = false;
    uint16_t size = 0;
    uint16_t firstIndex = 0;
    if (paginated()) {
        unlocked = message.getU8() != 0;
        hasPages = message.getU8() != 0;
        size = message.getU16();
        firstIndex = message.getU16();
    }
    const uint8_t count = message.getU8();
    std::vector<ItemPtr> items;
    items.reserve(count);
    for (int index = 0; index < count; ++index)
        items.push_back(ItemReader::getItem(message));
    if (g_game.getFeature(Zmb::GameContainerExtraList))
        dropExtraList(message);
    if (clientVersion >= kOpenContainerTailVersion) {
        message.getU8();
        message.getU8();
    }
    g_game.processOpenContainer(id, containerItem, name, capacity, hasParent, items, unlocked, hasPages, size, firstIndex);
}

void parseCloseContainer(ProtocolGame&, InputMessage& message)
{
    g_game.processCloseContainer(message.getU8());
}

void parseContainerAddItem(ProtocolGame&, InputMessage& message)
{
    const uint8_t id = message.getU8();
    // Without pagination this message has no slot field at all, unlike update and remove, so
    // readSlot would wrongly take the first byte of the item.
    const uint16_t slot = paginated() ? message.getU16() : 0;
    const ItemPtr item = ItemReader::getItem(message);
    if (const ContainerPtr container = g_game.getContainer(id))
        container->onAddItem(item, slot);
}

void parseContainerUpdateItem(ProtocolGame&, InputMessage& message)
{
    const uint8_t id = message.getU8();
    const uint16_t slot = readSlot(message, paginated());
    const ItemPtr item = ItemReader::getItem(message);
    if (const ContainerPtr container = g_game.getContainer(id))
        container->onUpdateItem(slot, item);
}

void parseContainerRemoveItem(ProtocolGame&, InputMessage& message)
{
    const uint8_t id = message.getU8();
    const bool wide = paginated();
    const uint16_t slot = readSlot(message, wide);
    ItemPtr lastItem;
    if (wide) {
        // The id has already left the message when it is tested, so it is handed to getItem, which
        // then reads only what follows it. With id 0 nothing follows and lastItem stays null.
        if (const uint16_t lastId = message.getU16(); lastId != 0)
            lastItem = ItemReader::getItem(message, lastId);
    }
    if (const ContainerPtr container = g_game.getContainer(id))
        container->onRemoveItem(slot, lastItem);
}

void parseAddInventoryItem(ProtocolGame&, InputMessage& message)
{
    const uint8_t slot = message.getU8();
    const ItemPtr item = ItemReader::getItem(message);
    g_game.processInventoryChange(slot, item);
}

void parseRemoveInventoryItem(ProtocolGame&, InputMessage& message)
{
    // A null item empties the slot through the same call that fills it.
    g_game.processInventoryChange(message.getU8(), nullptr);
}

}
