#pragma once

// The player's character sheet: the basic data (0x9F), the stats (0xA0)
// and the skills (0xA1), into the connection's local player. Their layouts
// grow with the client version and many features; the widths:
//
//   health, mana and the mana shield, with their maxima  uint32 with feature 28, else uint16
//   free capacity                                         uint32 with feature 6, else uint16
//   experience                                            uint64 with feature 7, else uint32
//   level                                                 uint16 with feature 78, else uint8
//   skill levels 0 to 6                                   uint16 with feature 29, else uint8
//   base skill levels 0 to 6                              uint16 with feature 53, else uint8
//   spell ids                                             uint16 with feature 91, else uint8
//
// 0x9F: uint8 premium; with feature 57 a uint32; uint8 vocation; with
// feature 82 a uint8; uint16 n and n spell ids; from client version 1281 a
// uint8 (the unnamed fields dropped).
//
// 0xA0: health, max health; free capacity (divided by 100 from client
// version 773); below 1281 with feature 8 the total capacity, a uint32
// times 0.01; experience, level, uint8 level percent; with feature 66 the
// experience rates: from 1097 or at 860 uint16 rate 0, below 1281 uint16
// rate 1, uint16 rates 2 to 4, at other versions a double for rate 0 (times
// 100); mana, max mana; below 1281 uint8 magic level, with feature 9 uint8
// base magic level, uint8 percent; uint8 soul (79), uint16 stamina (43),
// uint16 base speed (9), uint16 regeneration (10), uint16 offline training
// (20), each only with its feature and 0 without; from 1097, or at 860 with
// feature 66, uint16 experience-boost time and uint8 can-buy flag; from
// 1281 mana shield and max mana shield.
//
// 0xA1: from 1281 uint16 magic level, uint16 base magic level, a uint16,
// uint16 percent in hundredths; skills 0 to 6 each with its level, with
// feature 9 its base level (else the level), then below 1281 uint8 percent,
// from 1281 a uint16 and uint16 percent in hundredths; with feature 76 the
// extra skills 7, 8, 9, 11 (and 10 and 12 with feature 109) as uint16
// level and uint16 base; with feature 94 a uint8; with feature 126 skills
// 13 to 15 (to 16 from 1332) in the same form, uint32 total capacity and
// uint32 base capacity; with feature 127 uint32 total and base capacity,
// uint16 flat damage and healing, uint16 attack and uint8 its element,
// double converted damage and uint8 its element, five doubles of
// imbuements, defense (uint16, uint16, from 1500 a uint16, double, double,
// uint16), uint8 n and n absorb pairs (uint8 element, double value; a later
// pair of an element replaces the earlier), three doubles of forge bonuses.
//
// Each message is read whole, then applied: a short one changes nothing. A
// value changed raises its callback on the player (new, then old, unless
// said otherwise), in the order of the layouts; the experience boost
// raises "onExpBoostChange"(time, canBuy) on every stats message that
// carries it. The total capacity stays as it is in a stats message that
// does not carry it; below 1281 a stats message clears a mana shield.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace PlayerSheetMessages {

void registerIn(OpcodeTable& table);

void parsePlayerBasicData(ProtocolGame& protocol, InputMessage& message);
void parsePlayerStats(ProtocolGame& protocol, InputMessage& message);
void parsePlayerSkills(ProtocolGame& protocol, InputMessage& message);

}
