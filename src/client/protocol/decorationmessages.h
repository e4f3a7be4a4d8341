#pragma once

// The server messages that decorate creatures and the map view: an effect
// attached to a creature, a creature's shader, the map's shader, and the
// paperdolls worn over a creature's outfit. Layouts after the opcode:
//
//   0x34 attach effect     uint32 creature id, uint16 effect id
//   0x36 creature shader   uint32 creature id, string shader name
//   0x37 map shader        string shader name
//   0x3C attach paperdoll  uint32 creature id, a paperdoll reference
//                          (CreatureReader::readPaperdoll)
//   0x3D detach paperdoll  uint32 creature id, uint8 by slot, uint16 value:
//                          by slot the paperdolls of the value's low byte's
//                          slot, else the one of the value's id
//
// (0x3D has a second form, which the opcode table tells by the bytes ahead.)
// Each acts after its last read. An unknown creature is logged and changes
// nothing, as do an effect or a paperdoll no script registered (their
// registries log) and a paperdoll the creature wears already. An attached
// effect takes the spell-effect alpha of the creature's kind; the map's
// shader goes to its first view at once, with no fades, and without a
// view the message is dropped. None raises a callback.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace DecorationMessages {

void registerIn(OpcodeTable& table);

void parseAttachedEffect(ProtocolGame& protocol, InputMessage& message);
void parseCreatureShader(ProtocolGame& protocol, InputMessage& message);
void parseMapShader(ProtocolGame& protocol, InputMessage& message);
void parseAttachPaperdoll(ProtocolGame& protocol, InputMessage& message);
void parseDetachPaperdoll(ProtocolGame& protocol, InputMessage& message);

}
