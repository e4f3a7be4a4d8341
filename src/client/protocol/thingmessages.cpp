/*
 * Builds the client's outgoing requests about items, creatures, containers and combat targets, a
 * fresh message per call. The public functions choose an opcode, let a private helper write the
 * leading fields where several requests share them, and append the rest, so the order of the add
 * calls is the wire layout. No state is kept between calls: the width of a count and the presence
 * of a sequence follow g_game's features at the moment of the call. equipItem and move can return
 * null, so their callers must check the result before sending it.
 */
#include "thingmessages.h"

#include "clientmessage.h"
#include "protocolgame.h"

#include <client/game/game.h>
#include <framework/core/position.h>
#include <framework/net/outputmessage.h>

#include <limits>
#include <string_view>

namespace {

// The values themselves go out as opcodes, so an enumerator's number must match the server's,
// while its place in the list means nothing.
enum class ThingOpcode : uint8_t {
    EquipItem = 0x77,
    Move = 0x78,
    UseItem = 0x82,
    UseItemWith = 0x83,
    UseOnCreature = 0x84,
    RotateItem = 0x85,
    CloseContainer = 0x87,
    UpContainer = 0x88,
    WrapItem = 0x8B,
    Look = 0x8C,
    LookCreature = 0x8D,
    Attack = 0xA1,
    Follow = 0xA2,
    CancelAttackAndFollow = 0xBE,
    RefreshContainer = 0xCA,
};

// Rotate, wrap and look are complete after these fields; move and the use requests append their
// own behind them. A field added here would therefore shift the layout of all of them.
OutputMessagePtr thingMessageAt(ThingOpcode opcode, const Position& position, uint16_t thingId, uint8_t stackPos)
{
    OutputMessagePtr message = newClientMessage(opcode);
    ProtocolGame::addPosition(*message, position);
    message->addU16(thingId);
    message->addU8(stackPos);
    return message;
}

OutputMessagePtr containerRequest(ThingOpcode opcode, uint8_t containerId)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU8(containerId);
    return message;
}

// Writes a count in the field width the version gives it; false, with the
// error logged, for one the byte cannot hold.
bool addThingCount(OutputMessage& message, std::string_view sender, std::string_view field, uint16_t count)
{
    // A 16-bit field holds any uint16_t, so this branch needs no range check and cannot fail.
    if (g_game.getFeature(Zmb::GameWideCounts)) {
        message.addU16(count);
        return true;
    }
    // The check has to come before the cast: 300 would otherwise go out as 44 (300 - 256), a
    // valid-looking but wrong count.
    if (!countFitsField(sender, field, count, std::numeric_limits<uint8_t>::max()))
        return false;
    message.addU8(static_cast<uint8_t>(count));
    return true;
}

// Without the feature the sequence is silently left out, so callers can pass one whatever the
// session's version.
OutputMessagePtr combatTargetMessage(ThingOpcode opcode, uint32_t creatureId, uint32_t sequence)
{
    OutputMessagePtr message = newClientMessage(opcode);
    message->addU32(creatureId);
    if (g_game.getFeature(Zmb::GameAttackSequence))
        message->addU32(sequence);
    return message;
}

}

namespace ThingMessages {

OutputMessagePtr equipItem(uint16_t itemId, uint16_t countOrSubType)
{
    OutputMessagePtr message = newClientMessage(ThingOpcode::EquipItem);
    message->addU16(itemId);
    // The opcode and item id are already written when the count is refused; returning null
    // discards that half-built message.
    if (!addThingCount(*message, "ProtocolGame::sendEquipItem", "count or sub-type", countOrSubType))
        return nullptr;
    return message;
}

// Shares its opcode with equipItem. When counts are one byte wide both bodies have the same shape,
// an id and a byte, so nothing in the message tells a tier from a count and the caller must pick
// the right form.
OutputMessagePtr equipItemWithTier(uint16_t itemId, uint8_t tier)
{
    OutputMessagePtr message = newClientMessage(ThingOpcode::EquipItem);
    message->addU16(itemId);
    message->addU8(tier);
    return message;
}

OutputMessagePtr move(const Position& fromPosition, uint16_t thingId, uint8_t stackPos, const Position& toPosition, uint16_t count)
{
    OutputMessagePtr message = thingMessageAt(ThingOpcode::Move, fromPosition, thingId, stackPos);
    ProtocolGame::addPosition(*message, toPosition);
    // The count follows the destination. With byte-wide counts, moving 255 passes and moving 256
    // yields null.
    if (!addThingCount(*message, "ProtocolGame::sendMove", "count", count))
        return nullptr;
    return message;
}

OutputMessagePtr useItem(const Position& position, uint16_t itemId, uint8_t stackPos, uint8_t index)
{
    OutputMessagePtr message = thingMessageAt(ThingOpcode::UseItem, position, itemId, stackPos);
    message->addU8(index);
    return message;
}

// Source and target are each written as position, id and stack position, source first; swapping
// them would still make a well-formed message.
OutputMessagePtr useItemWith(
    const Position& fromPosition, uint16_t itemId, uint8_t fromStackPos, const Position& toPosition, uint16_t toThingId, uint8_t toStackPos)
{
    OutputMessagePtr message = thingMessageAt(ThingOpcode::UseItemWith, fromPosition, itemId, fromStackPos);
    ProtocolGame::addPosition(*message, toPosition);
    message->addU16(toThingId);
    message->addU8(toStackPos);
    return message;
}

OutputMessagePtr useOnCreature(const Position& position, uint16_t itemId, uint8_t stackPos, uint32_t creatureId)
{
    OutputMessagePtr message = thingMessageAt(ThingOpcode::UseOnCreature, position, itemId, stackPos);
    message->addU32(creatureId);
    return message;
}

OutputMessagePtr rotateItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    return thingMessageAt(ThingOpcode::RotateItem, position, thingId, stackPos);
}

OutputMessagePtr wrapItem(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    return thingMessageAt(ThingOpcode::WrapItem, position, thingId, stackPos);
}

OutputMessagePtr look(const Position& position, uint16_t thingId, uint8_t stackPos)
{
    return thingMessageAt(ThingOpcode::Look, position, thingId, stackPos);
}

OutputMessagePtr lookCreature(uint32_t creatureId)
{
    OutputMessagePtr message = newClientMessage(ThingOpcode::LookCreature);
    message->addU32(creatureId);
    return message;
}

OutputMessagePtr closeContainer(uint8_t containerId)
{
    return containerRequest(ThingOpcode::CloseContainer, containerId);
}

OutputMessagePtr upContainer(uint8_t containerId)
{
    return containerRequest(ThingOpcode::UpContainer, containerId);
}

OutputMessagePtr refreshContainer(uint8_t containerId)
{
    return containerRequest(ThingOpcode::RefreshContainer, containerId);
}

OutputMessagePtr attack(uint32_t creatureId, uint32_t sequence)
{
    return combatTargetMessage(ThingOpcode::Attack, creatureId, sequence);
}

OutputMessagePtr follow(uint32_t creatureId, uint32_t sequence)
{
    return combatTargetMessage(ThingOpcode::Follow, creatureId, sequence);
}

OutputMessagePtr cancelAttackAndFollow()
{
    return newClientMessage(ThingOpcode::CancelAttackAndFollow);
}

}
