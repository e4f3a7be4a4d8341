#pragma once

// The bosstiary's messages, the boss cooldowns and the highscores, and a
// block the client drops. Each reads its whole message, then raises one
// g_game callback with what it read; nothing else changes. Layouts after
// the opcode:
//
//   0x61 dropped block  eighteen uint16, read and dropped
//   0x62 slots          uint32 player points, uint32 points to the next
//                       bonus, uint16 current bonus, uint16 next bonus; slot
//                       one and slot two: uint8 unlocked, uint32 boss id,
//                       then the slot's boss when it is unlocked and its id
//                       neither 0 nor 1500; today's slot: the same, with
//                       only 0 meaning no boss; after each slot, with
//                       feature 97, a flag byte that when not 0 is followed
//                       by the dropped block (string, uint16, five uint8);
//                       uint8 bosses unlocked, and when not 0 a uint16
//                       count of {uint32 boss id, uint8 boss race}.
//                       A slot's boss: uint8 race, uint32 kill count,
//                       uint16 loot bonus, uint8 kill bonus, uint8 race
//                       repeat, uint32 remove price, uint8 inactive.
//                       onParseBosstiarySlots(slots)
//   0x73 bosstiary      uint16 count of {uint32 race id, uint8 category,
//                       uint32 kills, uint8 dropped, the tracker byte with
//                       feature 97 or from client version 1320 (else 0),
//                       with feature 97 the dropped block}.
//                       onParseSendBosstiary(entries)
//   0xBD boss cooldowns uint16 count of {uint32 race id, uint64 time}.
//                       onBossCooldown(cooldowns), both values whole
//   0xB1 highscores     from client version 1310, or when the byte ahead is
//                       0 or 1 (else it is the rule-violation lock, which
//                       carries nothing): uint8 flag, which must be 0;
//                       uint8 dropped; string first text, string second
//                       text, uint8 first byte, uint8 second byte; uint8
//                       count of {uint32 id, string text}, the first
//                       dropped; uint32 dropped; uint8 count of {uint8 id,
//                       string text}; uint8 dropped, uint16 first word,
//                       uint16 second word; uint8 count of entries {uint32,
//                       string, string, uint8, string, uint16, uint8,
//                       uint64}; three uint8 dropped; uint32 last value.
//                       onProcessHighscores(firstText, secondText,
//                       firstByte, secondByte, firstList, secondList,
//                       firstWord, secondWord, entries, lastValue)
//
// The lists reach the scripts as arrays in message order, the pairs and the
// highscore entries as arrays of their values.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace BosstiaryMessages {

// The highscores are the tested form of 0xB1.
void registerIn(OpcodeTable& table);

void skipWordBlock(ProtocolGame& protocol, InputMessage& message);
void parseBosstiarySlots(ProtocolGame& protocol, InputMessage& message);
void parseSendBosstiary(ProtocolGame& protocol, InputMessage& message);
void parseBossCooldown(ProtocolGame& protocol, InputMessage& message);
// A flag other than 0 throws "highscores flag <flag>": the bytes after it
// are no messages.
void parseHighscores(ProtocolGame& protocol, InputMessage& message);

}
