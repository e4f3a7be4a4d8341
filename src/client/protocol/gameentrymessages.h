#pragma once

// The server messages that open the game for the player, with a few small
// pieces of game state. Layouts after the opcode (integers little-endian; a
// double is a precision byte and a biased 32-bit value):
//
//   0x17, and 0x0A while feature 35 is off: the login answer
//       uint32 player id, uint16 server beat; with feature 36 three doubles
//       (the speed coefficients A, B, C); while feature 111 is off uint8
//       can-report-bugs; from client version 1054 one byte and from 1058
//       another, dropped; with feature 73 string store text and uint16
//       store number; from client version 1281 uint8 Exiva options, then
//       with feature 92 one byte, dropped
//   0x0F enter game          nothing
//   0x0B GM actions          from client version 1200 one string, dropped;
//                            before it 20 flags from 850, 23 from 840,
//                            else 32 (uint8 each)
//   0x40 ping back           uint32 ping id
//   0xB7 unjustified points  seven uint8, in the order of UnjustifiedPoints

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace GameEntryMessages {

void registerIn(OpcodeTable& table);

// Sets the player's id, the server beat, the speed coefficients and what
// the server allows, then raises g_game.onStoreInit(text, number) (feature
// 73) and g_game.onLogin().
void parseLogin(ProtocolGame& protocol, InputMessage& message);
// Game::processEnterGame: g_game.onEnterGame(), and the game starts unless
// it has.
void parseEnterGame(ProtocolGame& protocol, InputMessage& message);
// Before client version 1200: the flags replace the session's and go to
// g_game.onGMActions(flags).
void parseGMActions(ProtocolGame& protocol, InputMessage& message);
// The answer to a new ping (Game::processNewPingBack): an id the session
// did not send, or has had answered, changes nothing.
void parsePingBack(ProtocolGame& protocol, InputMessage& message);
// Kept only while the player can act and feature 68 is on; a record that
// differs from the kept one goes to g_game.onUnjustifiedPointsChange(points).
void parseUnjustifiedPoints(ProtocolGame& protocol, InputMessage& message);

}
