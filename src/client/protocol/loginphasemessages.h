#pragma once

// The server messages of the login phase, which come before the game or
// instead of it, and of the connection's upkeep. Layouts after the opcode
// (integers little-endian, a string a 16-bit length and its bytes):
//
//   0x0A pending game (feature 35)   nothing
//   0x11 update needed               string text
//   0x14 login error                 string message
//   0x15 login advice                string message
//   0x16 login wait                  string message, uint8 time
//   0x18 session end                 uint8 reason
//   0x1A bug-report permission       uint8 flag
//   0x1D, 0x1E ping and ping reply   nothing (feature 24 decides which is which)
//   0x32 extended opcode             uint8 opcode, string buffer
//   0x43 feature switches            uint16 count, count x (uint8 feature, uint8 enabled)
//   0xED server error                uint8 code, string message

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace LoginPhaseMessages {

void registerIn(OpcodeTable& table);

// The local player waits for the game: g_game.onPendingGame(), then the
// request to enter it goes out on the session's protocol.
void parsePendingGame(ProtocolGame& protocol, InputMessage& message);
void parseUpdateNeeded(ProtocolGame& protocol, InputMessage& message);
void parseLoginError(ProtocolGame& protocol, InputMessage& message);
void parseLoginAdvice(ProtocolGame& protocol, InputMessage& message);
void parseLoginWait(ProtocolGame& protocol, InputMessage& message);
void parseSessionEnd(ProtocolGame& protocol, InputMessage& message);
void parseCanReportBugs(ProtocolGame& protocol, InputMessage& message);
// g_game.onPing(), answered with 0x1E on the session's protocol.
void parsePing(ProtocolGame& protocol, InputMessage& message);
// The answer to the session's plain ping (Game::processPingBack).
void parsePingReply(ProtocolGame& protocol, InputMessage& message);
// Extended opcode 0 switches the protocol's extended opcodes on and 2 is a
// ping reply; any other goes to the protocol's "onExtendedOpcode"(opcode,
// buffer).
void parseExtendedOpcode(ProtocolGame& protocol, InputMessage& message);
// Each pair switches its feature as it is read; a feature number outside
// the set (145 or more) is dropped with a warning. g_game.onItemStateFeatures()
// follows once when a pair switched feature 129 or 139 on.
void parseFeatures(ProtocolGame& protocol, InputMessage& message);
// g_game.onServerError(code, message), then g_game.onMessageDialog(code,
// message).
void parseServerError(ProtocolGame& protocol, InputMessage& message);

}
