#pragma once

// The client messages that act on things, container windows and combat
// targets. A thing is named by its position, its id (an item's client id,
// 99 for a creature) and its stack position; the position (65535, 0, 0)
// names an item by id wherever the player carries it, (65535, slot, 0) an
// inventory slot and (65535, 64 + container id, slot) a slot of an open
// container. Each is a fresh message, its opcode first; the protocol sends
// it framed. Fields that depend on the game version read it from the
// session when the message is made.

#include <framework/net/declarations.h>

#include <cstdint>

class Position;

namespace ThingMessages {

// The count or sub-type is a word with feature 104, else a byte: null, with
// the error logged, for one the byte cannot hold.
OutputMessagePtr equipItem(uint16_t itemId, uint16_t countOrSubType);
OutputMessagePtr equipItemWithTier(uint16_t itemId, uint8_t tier);
// The count as equipItem's.
OutputMessagePtr move(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count);
// The index is the container id a container the item opens gets.
OutputMessagePtr useItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index);
OutputMessagePtr useItemWith(const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition,
    uint16_t toThingId, uint8_t toStackPos);
OutputMessagePtr useOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId);
OutputMessagePtr rotateItem(const Position& position, uint16_t thingId, uint8_t stackPos);
OutputMessagePtr wrapItem(const Position& position, uint16_t thingId, uint8_t stackPos);
OutputMessagePtr look(const Position& position, uint16_t thingId, uint8_t stackPos);
OutputMessagePtr lookCreature(uint32_t creatureId);

OutputMessagePtr closeContainer(uint8_t containerId);
OutputMessagePtr upContainer(uint8_t containerId);
OutputMessagePtr refreshContainer(uint8_t containerId);

// Creature id 0 stops attacking or following; the sequence goes only with
// feature 32.
OutputMessagePtr attack(uint32_t creatureId, uint32_t sequence);
OutputMessagePtr follow(uint32_t creatureId, uint32_t sequence);
OutputMessagePtr cancelAttackAndFollow();

}
