#pragma once

// The server messages about the player's own state: death, the state bits,
// blessings, resource balances, the attack's and a step's cancellation,
// the walk's delay, and a few that the scripts hear of. Layouts after the
// opcode:
//
//   0x28 death              with feature 70 uint8 death type (else 0); with
//                           feature 4 and type 0 uint8 penalty (else 100);
//                           from client version 1281 one byte, dropped
//   0x2A supply stash       uint8 available; from protocol version 1220 one
//                           byte, dropped
//   0x5E passive data       one byte, dropped; uint8 kind; kind 0: uint32 a,
//                           uint32 b, uint8 flag; kind 1: two bytes, dropped
//   0x75 take screenshot    uint8 type
//   0x9C blessings          uint16 blessings; from client version 860 uint8
//                           status (else 0)
//   0xA2 player states      below client version 1281 uint16 with feature 48,
//                           else uint8; to 1404 uint32; from 1405 uint64;
//                           from 1281 with feature 108 one byte, dropped
//   0xA3 cancel attack      with feature 32 uint32 sequence (else 0)
//   0xB5 cancel walk        uint8 direction
//   0xB6 walk wait          uint16 milliseconds
//   0xB8 open PvP           uint8 count
//   0xEE resource balance   uint8 type; uint32 value for types 30 to 33,
//                           else uint64
//   0xF2 store coins        below client version 1291 one byte, dropped;
//                           from 1291 uint8 flag and, unless it is 0, two
//                           bytes, uint32 coins, uint32 transferable coins,
//                           uint32 and, with feature 92, another uint32
//                           (the bytes and the last ones dropped)
//
// The session's player (g_game) dies, stashes, has its step cancelled;
// the connection's own (ProtocolGame::getLocalPlayer) takes the blessings,
// states, balances and walk delays. Without a player the fields are read
// and the player's part is left out.

#include <cstdint>

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace PlayerStateMessages {

void registerIn(OpcodeTable& table);

// The session is dead and the player's step stops; g_game.onDeath(type,
// penalty).
void parseDeath(ProtocolGame& protocol, InputMessage& message);
void parseSupplyStashAvailability(ProtocolGame& protocol, InputMessage& message);
// Kind 0 goes to g_game.onPassiveData(a, b, flag); the others to nobody.
void parsePassiveData(ProtocolGame& protocol, InputMessage& message);
// LocalPlayer.onTakeScreenshot(type): the player class's function.
void parseTakeScreenshot(ProtocolGame& protocol, InputMessage& message);
// New blessings go to the player's "onBlessingsChange"(new, old); then
// g_game.onBlessingsChange(blessings, status) in any case.
void parseBlessings(ProtocolGame& protocol, InputMessage& message);
void parsePlayerStates(ProtocolGame& protocol, InputMessage& message);
// Sequence 0, or the session's own, ends the session's attack on a
// creature still on the map (the server hears of it as of any cancel).
void parsePlayerCancelAttack(ProtocolGame& protocol, InputMessage& message);
// The server refused the player's step: a predicted one stops, the map
// repaints, walking locks for kCancelWalkLockMs. A retried auto-walk takes
// it from there; otherwise the player turns to the direction (8 is none)
// and its "onCancelWalk"(direction) is raised.
void parseCancelWalk(ProtocolGame& protocol, InputMessage& message);
void parseWalkWait(ProtocolGame& protocol, InputMessage& message);
// Kept, and told to g_game.onOpenPvpSituationsChange(count), only while the
// player can act and when it differs from the kept one.
void parseOpenPvpSituations(ProtocolGame& protocol, InputMessage& message);
void parseResourceBalance(ProtocolGame& protocol, InputMessage& message);
// From client version 1291 with a flag: g_game.onParseStoreGetCoin(coins,
// transferable).
void parseStoreGetCoin(ProtocolGame& protocol, InputMessage& message);

constexpr uint16_t kCancelWalkLockMs = 250;

}
