#pragma once

// The bestiary window's messages: the creature classes, the creatures of one
// class, the page of one creature and the charms. Each reads its whole
// message, then raises one g_game callback with its records
// (bestiarydata.h); nothing else changes. Layouts after the opcode:
//
//   0xD5 classes        uint16 count of {string class, uint16 count, uint16
//                       unlocked}, race numbered by place from 0, in a byte.
//                       onParseBestiaryRaces(races)
//   0xD6 overview       string class; uint16 count of {uint16 id, uint8
//                       level, uint8 occurrence when the level is not 0,
//                       uint16 bonus from client version 1340}; a uint16
//                       from 1340 (else 0).
//                       onParseBestiaryOverview(className, creatures, value)
//   0xD7 creature page  uint16 id, string class, uint8 level, uint16 bonus
//                       and uint16 points from 1340, uint32 kills, uint16
//                       third difficulty, second unlock and last progress,
//                       uint8 difficulty and occurrence, uint8 count of loot
//                       {uint16 item id, uint8 difficulty, uint8 event; for
//                       an id not 0 string name and uint8 amount}. Above
//                       level 1: uint16 charm value, uint8 attack mode, a
//                       byte (dropped), uint32 health and experience, uint16
//                       speed and armor, double mitigation. Above level 2:
//                       uint8 count of {uint8 element, uint16 value}, a word
//                       (dropped), string location. Above level 3 below
//                       1410: a flag byte, then a byte and a double word
//                       when it is not 0, else a byte (dropped).
//                       onUpdateBestiaryMonsterData(data)
//   0xD8 charms         below 1410 uint32 points, from 1410 uint64 reset
//                       cost; uint8 count of charms; below 1410 a byte
//                       (dropped), from 1410 uint8 free slots; uint16 count
//                       of finished creatures (uint16 each, from 1410 a
//                       uint32 of which the low 16 bits count).
//                       A charm below 1410: uint8 id, string name and
//                       description, a byte (dropped), uint16 price, uint8
//                       unlocked (1), then when unlocked a uint8 assigned,
//                       and when it is not 0 uint16 race and uint32 cost;
//                       when locked a byte (dropped). The tier is 1 when
//                       unlocked. From 1410: uint8 id, uint8 tier, uint8
//                       unlocked (1), when unlocked uint16 race and uint32
//                       cost.
//                       onUpdateBestiaryCharmsData(charms)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace BestiaryMessages {

void registerIn(OpcodeTable& table);

void parseBestiaryRaces(ProtocolGame& protocol, InputMessage& message);
void parseBestiaryOverview(ProtocolGame& protocol, InputMessage& message);
void parseBestiaryMonsterData(ProtocolGame& protocol, InputMessage& message);
void parseBestiaryCharmsData(ProtocolGame& protocol, InputMessage& message);

}
