#pragma once

// The server messages that describe the map around the player, a window of
// the map's aware range (left + right + 1 columns by top + bottom + 1
// rows) floor by floor. Layouts after the opcode:
//
//   0x64 map description    position, then the tiles of every aware floor
//   0x4B floor description  position, uint8 floor, the tiles of that floor
//   0x65-0x68 map slices    with feature 31 a position (else the map's
//                           centre), then the tiles of the row or column
//                           the centre moves into (north, east, south, west)
//   0xBE floor change up    as the slices; the floors that come into view
//   0xBF floor change down  likewise
//
// A floor is read column by column (x outer, y inner), each floor drawn
// shifted along the diagonal by its distance to the centre's floor. A tile
// is a list of things (a first environment-effect word with feature 13)
// closed by a word of 0xFF00 or more, whose low byte counts the tiles that
// follow empty; the count carries on across the floors of one message.
//
// The first description of the centre's floor on a connection puts the
// player there and posts g_game.onMapKnown; each posts
// g_game.onMapDescription, and raises g_game.onTeleport(player, new
// position, previous position) once its tiles are read, as the floor
// changes do. What a failed message had put on the map stays.

#include <cstdint>

class InputMessage;
class OpcodeTable;
class Position;
class ProtocolGame;

namespace MapDescriptionMessages {

void registerIn(OpcodeTable& table);

void parseMapDescription(ProtocolGame& protocol, InputMessage& message);
void parseFloorDescription(ProtocolGame& protocol, InputMessage& message);
void parseMapMoveNorth(ProtocolGame& protocol, InputMessage& message);
void parseMapMoveEast(ProtocolGame& protocol, InputMessage& message);
void parseMapMoveSouth(ProtocolGame& protocol, InputMessage& message);
void parseMapMoveWest(ProtocolGame& protocol, InputMessage& message);
void parseFloorChangeUp(ProtocolGame& protocol, InputMessage& message);
void parseFloorChangeDown(ProtocolGame& protocol, InputMessage& message);

// The aware floors of a window whose top-left tile is (x, y), around the
// centre's floor z.
void setMapDescription(ProtocolGame& protocol, InputMessage& message, int x, int y, int z, int width, int height);
// One floor; returns the skip count left over.
int setFloorDescription(ProtocolGame& protocol, InputMessage& message, int x, int y, int z, int width, int height, int offset, int skip);
// One tile; returns the skip count of its end marker.
int setTileDescription(ProtocolGame& protocol, InputMessage& message, const Position& position);

}
