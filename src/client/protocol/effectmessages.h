#pragma once

// The server messages that put short-lived things on the map: magic
// effects on a tile, missiles in flight, rising texts, and the positional
// sounds of the effect list. Layouts after the opcode, an effect or a
// missile id being uint16 with feature 105, else uint8, unless said:
//
//   0x83 from protocol 1203   effect list: position, then entries until
//                             kind 0, each a kind byte and its fields:
//                               3  effect id; source kind (feature 133)
//                               4  missile id, int8 dx, int8 dy, source
//                                  kind (133): from the position to
//                                  (x + dx, y + dy)
//                               5  the same, from (x + dx, y + dy) to the
//                                  position
//                               6  uint8 sound source, uint16 sound id
//                               7  a byte, then as 6: a secondary sound
//                               any other kind: one byte
//   0x83 before 1203          magic effect: position, effect id (uint16
//                             with feature 16, else uint8; up to client
//                             version 750 one less than the type's id)
//   0x84 from client 1320     remove effect: position, effect id
//   0x84 before 1320          animated text: position, uint8 colour, string
//   0x85 without feature 95   distance missile: from, to, missile id
//                             (uint16 with feature 77, else uint8)
//
// Effect 252 is no effect type but the loot-highlight mark of the tile's
// items. An invalid effect id is logged and skipped, as is the missile id
// of 0x85; an invalid missile id in the list throws, so the dispatcher's
// handler ends the buffer. The list acts entry by entry, and what it did
// before a failure stays; every other message acts after its last read.
// None raises a callback.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace EffectMessages {

void registerIn(OpcodeTable& table);

void parseMagicEffect(ProtocolGame& protocol, InputMessage& message);
void parseRemoveMagicEffect(ProtocolGame& protocol, InputMessage& message);
void parseAnimatedText(ProtocolGame& protocol, InputMessage& message);
void parseDistanceMissile(ProtocolGame& protocol, InputMessage& message);

}
