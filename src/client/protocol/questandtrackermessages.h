#pragma once

// The quest log and the quest tracker, and the trackers and analyzers of
// kills, imbuements, impacts and the party. Each reads its whole message,
// then raises one g_game callback with what it read; nothing else changes
// but the party analyzer's throttle. Layouts after the opcode:
//
//   0xF0 quest log          uint16 count of {uint16 id, string name, uint8
//                           completed}, each {id, name, completed} with
//                           completed a boolean.
//                           onQuestLog(quests)
//   0xF1 quest line         uint16 quest id; uint8 count of {uint16 entry
//                           id from client version 1200 (else 0), string
//                           name, string description}, each {name,
//                           description, entryId}.
//                           onQuestLine(questId, entries)
//   0xD0 quest tracker      uint8 kind. Kind 1: uint8 value, uint8 count of
//                           {uint16 a, uint16 b from client version 1410
//                           (else 0), string s1, s2, s3}, each {b, a, s1,
//                           s2, s3}: onQuestTracker(value, entries). Kind 0:
//                           uint16 b from 1410 (else 0), uint16 a, string s0
//                           from 1410 (else ""), string s1, s2:
//                           onUpdateQuestTracker(b, a, s0, s1, s2). Any
//                           other kind throws.
//   0xB9 cyclopedia tracker uint8 kind from client version 1320 or with
//                           feature 107 (else 0); uint8 count of {uint16,
//                           uint32, uint16, uint16, uint16, uint8}, each an
//                           array in wire order.
//                           onParseCyclopediaTracker(kind, entries)
//   0xD1 kill tracker       string name; the outfit without its mount part;
//                           the dropped items: a uint8 count of {uint16
//                           client id; a container's own list, else uint8
//                           count, uint16 (dropped), string (dropped)}, read
//                           into one flat list where a container follows
//                           its contents. Lists nest four deep: the count of
//                           a fifth level must be 0, else the message
//                           throws. An id past the types is an item of id 0.
//                           onKillTracker(name, outfit, items)
//   0x5D imbuement tracker  uint8 count of {uint8 slot, the item, uint8
//                           total slots, per slot uint8 present and when
//                           not 0 string name, uint16 icon id, uint32
//                           duration, uint8 state}.
//                           onUpdateImbuementTracker(items)
//   0xCC impact tracker     uint8 kind, uint32 amount; kinds 1 and 2 uint8
//                           element, kind 2 then string name (else 0, "").
//                           onImpactTracker(kind, amount, element, name)
//   0x2B party analyzer     uint32 a, uint32 b, uint8 type, uint8 count of
//                           {uint32 id, uint8 highlight, uint64 loot,
//                           supply, damage, healing}; uint8 names present,
//                           when not 0 a uint8 count of {uint32 id, string
//                           name}. Always read whole; raised through the
//                           protocol's PartyAnalyzerThrottle.
//                           onPartyAnalyzer(a, b, type, members, names)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace QuestAndTrackerMessages {

void registerIn(OpcodeTable& table);

void parseQuestLog(ProtocolGame& protocol, InputMessage& message);
void parseQuestLine(ProtocolGame& protocol, InputMessage& message);
void parseQuestTracker(ProtocolGame& protocol, InputMessage& message);
void parseCyclopediaTracker(ProtocolGame& protocol, InputMessage& message);
void parseKillTracker(ProtocolGame& protocol, InputMessage& message);
void parseImbuementTracker(ProtocolGame& protocol, InputMessage& message);
void parseImpactTracker(ProtocolGame& protocol, InputMessage& message);
void parsePartyAnalyzer(ProtocolGame& protocol, InputMessage& message);

}
