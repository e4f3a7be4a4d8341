#pragma once

// The server messages of the container windows and the inventory slots.
// Layouts after the opcode (an item as ItemReader reads it, its id first):
//
//   0x6E open container   uint8 id; the container item; string name;
//                         uint8 capacity; uint8 has-parent; from client
//                         version 1281 a byte (dropped); with feature 40
//                         uint8 unlocked, uint8 has-pages, uint16 size,
//                         uint16 first index; uint8 count and the items;
//                         with feature 113 a byte and a list of pairs
//                         (uint8, string), dropped; from client version
//                         1340 two bytes, dropped
//   0x6F close container  uint8 id
//   0x70 add item         uint8 id; with feature 40 uint16 slot (else 0);
//                         item
//   0x71 update item      uint8 id; slot (uint16 with feature 40, else
//                         uint8); item
//   0x72 remove item      uint8 id; with feature 40 uint16 slot, uint16
//                         last item id and, when not 0, the rest of that
//                         item; else uint8 slot
//   0x78 inventory item   uint8 slot; item
//   0x79 empty slot       uint8 slot
//
// Flags are bytes, true when not 0. Without feature 40 a container is
// unlocked, with no pages, size 0 and first index 0. A message for an id
// with no open container is read whole and changes nothing.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace ContainerMessages {

void registerIn(OpcodeTable& table);

// Game::processOpenContainer, which replaces the window open under the id.
void parseOpenContainer(ProtocolGame& protocol, InputMessage& message);
// Game::processCloseContainer: the window leaves the session's table, then
// hears "onClose".
void parseCloseContainer(ProtocolGame& protocol, InputMessage& message);
void parseContainerAddItem(ProtocolGame& protocol, InputMessage& message);
void parseContainerUpdateItem(ProtocolGame& protocol, InputMessage& message);
// The last item, when sent, is the one that moves into view at the end of
// the page.
void parseContainerRemoveItem(ProtocolGame& protocol, InputMessage& message);
// Game::processInventoryChange with the item, or with none.
void parseAddInventoryItem(ProtocolGame& protocol, InputMessage& message);
void parseRemoveInventoryItem(ProtocolGame& protocol, InputMessage& message);

}
