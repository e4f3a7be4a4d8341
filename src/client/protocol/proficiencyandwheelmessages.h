#pragma once

// Weapon proficiency and the destiny wheel: each message is read whole,
// then handed to the scripts through g_game callbacks. Layouts after the
// opcode:
//
//   0x5A catalog      uint16 count; per entry uint16 a, uint16 b, with
//                     feature 132 uint16 c, string text
//                     onWeaponProficiencyCatalogItem(a, b, text, c) per
//                     entry (c 0 without the feature), then
//                     onWeaponProficiencyCatalogReady()
//   0x5B proficiencies  uint16 count, then that many proficiencies
//   0xC4 proficiency  uint16 id, uint32 amount, uint8 count of pairs of
//                     uint8, uint8; with feature 132 uint8 count of perks,
//                     each uint8 grade, uint8 slot, uint16 modifier, uint8
//                     refine level; uint16 value
//                     onWeaponProficiency(id, amount, pairs, value, perks)
//                     for each
//   0x3D reshape      uint16 id, uint8 a, uint8 b, uint8 count (1 to 3),
//                     count entries of uint16, uint8
//                     onWeaponProficiencyReshape(id, a, b, entries)
//   0x5F destiny wheel  uint32 player id, uint8 presence; when it is not 0
//                     uint8 a, uint8 b, uint16 c, uint16 d, 36 uint16 slot
//                     values, uint16 count of uint16 promotion scrolls (at
//                     most 5), uint8 count of uint16 active gems (at most
//                     4), uint16 count of revealed gems (at most 225: uint16
//                     id, uint8 locked, uint8 domain, uint8 quality (at
//                     most 3), uint8 lesser bonus, from quality 1 uint8
//                     regular bonus, from quality 2 uint8 supreme bonus),
//                     uint8 count of basic grades (at most 46) and of
//                     supreme grades (at most 23), each uint8 key, uint8
//                     grade (a key given twice keeps its last grade)
//                     onDestinyWheel(playerId, presence, a, b, c, d, slots,
//                     scrolls, activeGems, revealedGems, basicGrades,
//                     supremeGrades, 0); without data every value is 0 and
//                     every table empty
//
// A count past its limit, a gem quality past 3 and a reshape that is no
// reshape throw as soon as they are read.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace ProficiencyAndWheelMessages {

// The reshape is the form of 0x3D that the bytes ahead choose.
void registerIn(OpcodeTable& table);

void parseWeaponProficiencyCatalog(ProtocolGame& protocol, InputMessage& message);
void parseWeaponProficiencies(ProtocolGame& protocol, InputMessage& message);
void parseWeaponProficiency(ProtocolGame& protocol, InputMessage& message);
void parseWeaponProficiencyReshape(ProtocolGame& protocol, InputMessage& message);
void parseDestinyWheel(ProtocolGame& protocol, InputMessage& message);

}
