#pragma once

// The character cyclopedia's message, 0xDA: one page of what the server
// knows of a character. It starts with the page's kind and an error byte;
// an error byte other than 0 is the whole message, which raises nothing.
// Each page is read whole, then handed on once: to a g_game callback, or
// to the session for the recent deaths and kills, the inspection and the
// defence and miscellaneous statistics. Kinds 12 and above 15 are unknown
// and throw. Layouts after the two bytes (the statistics pages, kinds 2
// and 13 to 15, are CyclopediaStatsPages'):
//
//   0 base information  string, string, uint16, the outfit without its
//                       mount part, uint8, with feature 92 another uint8,
//                       string; all dropped.
//   1 general stats     uint64 experience, uint16 level, uint8 percent,
//                       uint16 base gain, with feature 92 a uint32
//                       (dropped), uint16 low-level bonus, boost percent,
//                       stamina bonus and boost time, uint8 can buy, uint32
//                       health, max health, mana and max mana, uint8 soul,
//                       uint16 stamina, regeneration, offline training,
//                       speed and base speed, uint32 capacity, base and
//                       free, two bytes (dropped), uint16 magic level, base,
//                       loyalty and percent; seven skills of {uint8
//                       (dropped), uint16 level, uint16 base, uint16
//                       (dropped), uint16 percent}, each {level, base,
//                       percent / 100}; uint8 count of {uint8, uint16}.
//                       onParseCyclopediaCharacterGeneralStats(stats,
//                       skills, pairs)
//   3 recent deaths     two uint16 (dropped), uint16 count of {uint32 time,
//                       string cause}.
//                       Game::processCyclopediaCharacterRecentDeaths
//   4 recent kills      two uint16 (dropped), uint16 count of {uint32 time,
//                       string description, uint8 status}.
//                       Game::processCyclopediaCharacterRecentKills
//   5 achievements      uint16 a, uint16 b, uint16 count of {uint16 id,
//                       uint32 value, uint8 kind; kind 1: string name,
//                       string description, uint8 grade}, as six parallel
//                       arrays of signed 32-bit numbers and strings.
//                       onParseCyclopediaCharacterAchievements(a, b, ids,
//                       values, kinds, names, descriptions, grades)
//   6 item summary      five lists (inventory, store, stash, depot, inbox),
//                       each a uint16 count of {uint16 id, uint8 tier,
//                       uint32 amount, string name}; a stash entry whose id
//                       names no item type is left out.
//                       onUpdateCyclopediaCharacterItemSummary(summary)
//   7 appearances       uint16 count of outfits {uint16 look type, string
//                       name, uint8 addons, uint8 type, uint32 current},
//                       then when there are any four colour bytes; the
//                       mounts alike {uint16 id, string, uint8, uint32} with
//                       their four colours; uint16 count of familiars
//                       {uint16 look type, string, uint8, uint32}.
//                       onParseCyclopediaCharacterAppearances(colours,
//                       outfits, mounts, familiars)
//   8 store summary     uint32 a, uint32 b, uint8 count of {string, uint8},
//                       uint8 c1, uint8 c2, from client version 1521 a flag
//                       (else false), uint8 c4, a flag, uint8 c6, uint8
//                       count of bytes (each + 1000), uint8 count of bytes,
//                       uint16 count of {uint16, string, uint8}.
//                       onParseCyclopediaStoreSummary(a, b, entries, c1,
//                       c2, flag3, c4, flag5, c6, list1, list2, list3)
//   9 inspection        uint8 (dropped), the inspection's character body.
//                       Game::processCyclopediaCharacterInspection
//  10 badges            uint8 b1, b2, b3, string, uint8 count of {uint32
//                       id, string name}.
//                       onParseCyclopediaCharacterBadges(b1, b2, b3, text,
//                       badges)
//  11 titles            uint8 current, uint8 count of {uint8 id, string
//                       name, string description, uint8 t4, uint8 t5}, as
//                       five parallel arrays.
//                       onParseCyclopediaCharacterTitles(current, ids,
//                       names, descriptions, t4s, t5s)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace CyclopediaMessages {

void registerIn(OpcodeTable& table);

void parseCyclopediaCharacterInfo(ProtocolGame& protocol, InputMessage& message);

}
