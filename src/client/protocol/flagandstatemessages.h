#pragma once

// Small server messages of a flag or a state: the local player's harmony
// and serenity, a flag on the automap, the quick-loot containers and the
// resting area. Layouts after the opcode (a position is uint16 x, uint16 y,
// uint8 z):
//
//   0xC1 harmony and serene  uint8 kind 0 (harmony), 1 (serene) or 2
//                            (unused), then one uint8
//   0xDD automap flag        position, uint8 icon, string description and,
//                            with feature 38, uint8 remove
//   0xC0 quick-loot          uint8 flag, uint8 count; per entry uint8
//                            category and, from client version 1332, uint16
//                            first and uint16 second id, below it uint16
//                            second id alone; below 1332, when bytes remain,
//                            a uint8 count of (uint8 category, uint16 first
//                            id) assignments
//   0xA9 resting area        uint8 a, uint8 b, string message
//
// Each acts once the whole message is read.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace FlagAndStateMessages {

void registerIn(OpcodeTable& table);

// On the connection's local player: harmony raises its
// "onHarmonyChange"(new, old), serene its "onSereneChange"(new, old), both
// also when the value stays; kind 2 is only traced. Another kind carries
// nothing known, and throws "unknown harmony kind {}".
void parseHarmonyAndSerene(ProtocolGame& protocol, InputMessage& message);
// g_game.onRemoveAutomapFlag(position, icon, description) with feature 38
// and a remove byte other than 0, else g_game.onAddAutomapFlag(...).
void parseAutomapFlag(ProtocolGame& protocol, InputMessage& message);
// g_game.onQuickLootContainers(flag, {{category, first, second}, ...}).
// Below client version 1332 the entries have first id 0 and the
// assignments set the first id of the first entry of their category, or
// add an entry {category, first, 0}; a later one wins.
//
// NOTE: whether assignments follow is told only by the bytes left in the
// buffer, so below 1332 a message that follows in the same buffer is read
// as the assignment list.
void parseQuickLootContainers(ProtocolGame& protocol, InputMessage& message);
// g_game.onRestingAreaState(a, b, message).
void parseRestingAreaState(ProtocolGame& protocol, InputMessage& message);

}
