#pragma once

// The server messages that move or change a creature the map knows.
// Layouts after the opcode (integers little-endian; a position is uint16 x,
// uint16 y, uint8 z; a reference is a mapped thing, see ThingReader):
//
//   0x6D creature move      reference, new position
//   0x8B creature data      uint32 id, uint8 kind; kind 0 a creature as
//                           things carry it (its uint16 form first), 11 to
//                           13 uint8 vocation, 14 the icon list, any other
//                           kind nothing more
//   0x8F creature speed     uint32 id; from client version 1059 uint16 base
//                           speed; uint16 speed
//   0x87 trappers           uint8 count, count x uint32 id (below client
//                           version 1281; from it the opcode is the forge's)
//   0x35 detach effect      uint32 id, uint16 effect id
//   0x38 creature typing    uint32 id, uint8 typing
//   0x8C creature health    uint32 id, uint8 percent
//   0x8D creature light     uint32 id, uint8 intensity, uint8 colour
//   0x8E creature outfit    uint32 id, outfit with its mount part
//   0x90 creature skull     uint32 id, uint8 skull
//   0x91 creature shield    uint32 id, uint8 shield
//   0x92 creature unpass    uint32 id, uint8 unpassable
//   0x94 player helpers     uint32 id, uint16 helpers
//   0x95 creature type      uint32 id, uint8 type
//   0x86 creature mark      uint32 id, uint8 colour (below client version
//                           1281; from it the opcode is the forge's)
//   0x93 creatures mark     uint32 id, uint8 type, then uint8 value for
//                           types 1 and 3 or from client version 1076 (else
//                           the value is the type)
//
// Each reads its whole message before it looks the creature up; a creature
// the map does not know is traced at debug level and changes nothing, so
// the stream keeps step. The creature's setters raise its own script
// fields; 0x8D, 0x38 and 0x92 store without a callback. A move raises
// nothing itself: the creature's appear hook walks it (a step to a
// neighbour tile of the same floor, raising its "onWalk") or shows it
// anew.

#include <client/things/declarations.h>

#include <cstdint>

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace CreatureMessages {

void registerIn(OpcodeTable& table);

void parseCreatureMove(ProtocolGame& protocol, InputMessage& message);
void parseCreatureData(ProtocolGame& protocol, InputMessage& message);
// Sets the base speed only when the message gives one other than 0.
void parseCreatureSpeed(ProtocolGame& protocol, InputMessage& message);
// Only traced: no creature is marked. More than 8 is logged as an error and
// read in full.
void parseTrappers(ProtocolGame& protocol, InputMessage& message);

void parseDetachEffect(ProtocolGame& protocol, InputMessage& message);
void parseCreatureTyping(ProtocolGame& protocol, InputMessage& message);
void parseCreatureHealth(ProtocolGame& protocol, InputMessage& message);
void parseCreatureLight(ProtocolGame& protocol, InputMessage& message);
void parseCreatureOutfit(ProtocolGame& protocol, InputMessage& message);
void parseCreatureSkulls(ProtocolGame& protocol, InputMessage& message);
void parseCreatureShields(ProtocolGame& protocol, InputMessage& message);
void parseCreatureUnpass(ProtocolGame& protocol, InputMessage& message);
// g_game.onPlayerHelpersUpdate(helpers), only for a known creature.
void parsePlayerHelpers(ProtocolGame& protocol, InputMessage& message);
void parseCreatureType(ProtocolGame& protocol, InputMessage& message);
// A timed square, when the scripts show frames for the creature.
void parseCreatureMark(ProtocolGame& protocol, InputMessage& message);
// Type 3 the mark effect of the value. Below client version 1076 a timed
// square of the value when frames show; from it type 0 hides both squares,
// type 2 shows the static square (opaque black for value 0) and any other
// type a timed square, each of these when frames show.
void parseCreaturesMark(ProtocolGame& protocol, InputMessage& message);

// Whether coloured frames may be drawn around the creature: the answer of
// g_game.shouldShowPvpFrames() for a player, g_game.shouldShowCombatFrames()
// for any other creature; true when it gives no boolean. False for none.
bool shouldShowFrames(const CreaturePtr& creature);
// Mark types 1 to 6 show effects 304, 305, 306, 309, 307 and 308 on the
// attacked creature, drawn toward the side that faces the local player;
// nothing for any other creature or type, without a local player, or for
// an effect the effect types do not hold.
void addCreatureMarkEffect(const CreaturePtr& creature, uint8_t markType);

}
