#pragma once

// The statistics pages of the character cyclopedia's message (0xDA, read
// after its kind and error bytes by CyclopediaMessages): combat (kind 2),
// offence (13), defence (14) and miscellaneous (15). Each reads its whole
// page, then hands it on once. Doubles are the protocol's decimals. The
// offence and miscellaneous pages are extended at client version 860 and
// from 1510. Layouts:
//
//   2 combat         with feature 76 the skills 7 to 12 (10 and 12 only
//                    with feature 109), with feature 126 the skills 13 to
//                    15 (16 from client version 1332), each a uint16 value
//                    and a uint16 (dropped), as {index, value} in two
//                    lists; three uint16 (dropped), five uint16 (a list),
//                    a uint16 (dropped); uint8 blessings, a byte (dropped),
//                    uint16 max hit chance, uint8 element, element damage
//                    and element type, uint16 armor and defense; double
//                    mitigation; uint8 count of {uint8, uint16}; uint8
//                    count of {uint16, uint16}.
//                    onParseCyclopediaCharacterCombatStats(stats,
//                    mitigation, list1, list2, list3, list4, list5)
//  13 offence        the doubles of CyclopediaCharacterOffenceStats in
//                    their order (the two flat ones only extended) and a
//                    dropped one after the onslaught's; seven uint16 of
//                    perfect shot damage when extended, else five; uint16
//                    flat damage and base, a uint16 (dropped), uint16
//                    attack, flat modifier and damage, uint8 skill type,
//                    uint16 skill level and modifier, uint8 element,
//                    double element damage, uint8 element type, uint8
//                    count of {uint8 (dropped), double accuracy}; when
//                    extended five doubles, five uint16 and five bytes
//                    (dropped).
//                    onCyclopediaCharacterOffenceStats(stats)
//  14 defence        double dodge total, base and bonus, a double
//                    (dropped), double dodge wheel, uint32 shield
//                    capacity, uint16 flat, double percent, uint16 reflect
//                    and armor, a uint16 (dropped) at client version 860,
//                    from 1500 or with feature 130, uint16 defense and
//                    equipment, uint8 skill type, uint16 shielding and
//                    wheel, a uint16 (dropped), six doubles of
//                    mitigation, uint8 count of resistances {uint8 kind;
//                    kind 4 a uint8 element and a double}, of which those
//                    of kind 4 are kept.
//                    Game::processCyclopediaCharacterDefenceStats
//  15 miscellaneous  four doubles of momentum, a double (dropped), four of
//                    dodge, three of damage reflection, uint8 blesses and
//                    total, uint8 count of concoctions {uint16 id, two
//                    bytes (dropped), uint32 duration}, a byte (dropped);
//                    when extended three bytes (dropped).
//                    Game::processCyclopediaCharacterMiscStats

class InputMessage;

namespace CyclopediaStatsPages {

void parseCombatStats(InputMessage& message);
void parseOffenceStats(InputMessage& message);
void parseDefenceStats(InputMessage& message);
void parseMiscStats(InputMessage& message);

}
