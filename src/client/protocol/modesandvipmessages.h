#pragma once

// The server messages that set the player's fight modes and keep the VIP
// list. Layouts after the opcode (integers little-endian, a string a
// 16-bit length and its bytes, a flag a byte where any value but 0 is true,
// group ids a uint8 count and that many uint8 ids):
//
//   0xA7 fight modes   uint8 fight, uint8 chase, flag safe fight; with
//                      feature 50 uint8 PvP (else 0)
//   0xD2 VIP added     uint32 id, string name; with feature 52 string
//                      description, uint32 icon, flag notify; uint8
//                      status; with feature 96 group ids
//   0xD3 VIP state     uint32 id; with feature 35 uint8 status (else 1);
//                      with feature 52 string description, uint32 icon,
//                      flag notify; with feature 96 group ids
//   0xD4 with feature 96: VIP groups, a uint8 count, count x (uint8 id,
//                      string name, flag editable), then uint8 groups the
//                      player may still make; without it a VIP logout,
//                      uint32 id
//
// The session keeps what they carry, and the scripts hear of it, once the
// message is read.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace ModesAndVipMessages {

void registerIn(OpcodeTable& table);

// Game::processFightModes: kept, and g_game.onFightModeChange,
// onChaseModeChange, onSafeFightChange, onPVPModeChange, every time.
void parseFightModes(ProtocolGame& protocol, InputMessage& message);
// Game::processVipAdd, the name as the version shows it.
void parseVipAdd(ProtocolGame& protocol, InputMessage& message);
// Game::processVipState.
void parseVipState(ProtocolGame& protocol, InputMessage& message);
// With feature 96 g_game.onVipGroupChange({{id, name, editable}, ...},
// groups left), nothing kept; without it Game::processVipLogout.
void parseVipGroups(ProtocolGame& protocol, InputMessage& message);

}
