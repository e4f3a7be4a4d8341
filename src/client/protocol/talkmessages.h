#pragma once

// The server messages of chat and of the server's own texts. Layouts after
// the opcode (integers little-endian, a string a 16-bit length and its
// bytes, a position uint16 x, uint16 y, uint8 z):
//
//   0xAA talk              with feature 45 uint32 statement id; string
//                          speaker; from client version 1281 one byte when
//                          the id is not 0; with feature 46 uint16 level;
//                          uint8 mode; the mode's fields; string text
//   0xAB channel list      uint8 count, count x (uint16 id, string name)
//   0xAC open channel      uint16 id, string name; with feature 11 two
//                          lists (players, invited) of uint16 count and
//                          that many strings
//   0xAD private channel   string name
//   0xF3 channel event     uint16 id, string name, uint8 kind
//   0xB4 text message      uint8 mode; the mode's fields, the text among
//                          them where it has fields, else string text
//
// A mode byte is the server's: it reads as the client's mode through the
// table of the protocol version (messagemodes.h). A talk's fields by that
// mode: a position (1, 2, 3, 9, 11, 34, 35, 43, 44, 51, 56), a uint16
// channel id (6, 7, 8, 13), a uint32 dropped (47) or nothing (4, 5, 10, 12,
// 14, 48, 49); any other mode is refused. A text message's: a uint16
// channel id, dropped (6, 31, 32, 33); a position and two pairs of a
// uint32 value and a colour byte (21, 22, 25); a position, a uint32 value
// and a colour (23, 26, 41); the same with a uint64 value from client
// version 1332 (24, 27); 255 is refused. The values become rising numbers
// on the map in the pair's colour, those of the two-pair modes only when
// not 0.
//
// A refused mode throws with the byte received; what a message adds to
// the map, and the callback, come after its last read.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace TalkMessages {

void registerIn(OpcodeTable& table);

// g_game.onTalk(name, level, mode, text, channel id, position), the name as
// the version shows it, no position (nil) and channel 0 where the mode
// carries none.
void parseTalk(ProtocolGame& protocol, InputMessage& message);
// g_game.onChannelList({{id, name}, ...}) in message order.
void parseChannelList(ProtocolGame& protocol, InputMessage& message);
// g_game.onOpenChannel(id, name); the lists are dropped.
void parseOpenChannel(ProtocolGame& protocol, InputMessage& message);
// g_game.onOpenPrivateChannel(name), the name as the version shows it.
void parseOpenPrivateChannel(ProtocolGame& protocol, InputMessage& message);
// g_game.onChannelEvent(id, name, kind), all as received.
void parseChannelEvent(ProtocolGame& protocol, InputMessage& message);
// The numbers on the map, then g_game.onTextMessage(mode, text).
void parseTextMessage(ProtocolGame& protocol, InputMessage& message);

}
