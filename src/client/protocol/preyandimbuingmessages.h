#pragma once

// The prey slots and the imbuing window: each message is read whole, then
// handed to the scripts in one g_game callback. Layouts after the opcode:
//
//   0xE8 prey slot  uint8 slot, uint8 state, the state's fields, then the
//        tail: from client version 1150 uint32 reroll time and uint8
//        wildcards, below it uint16 reroll time (wildcards 0). A creature
//        is a string name and an outfit without its mount part, a choice
//        list a uint8 count of creatures (passed on as two arrays, names
//        and outfits), a race list a uint16 count of uint16 race ids, the
//        triple uint8 a, uint16 b, uint8 c:
//     0 locked              uint8 lock    onPreyLocked(slot, lock, time, wildcards)
//     1 inactive                          onPreyInactive(slot, time, wildcards)
//     2 active              creature, triple, uint16 left
//                           onPreyActive(slot, name, outfit, a, b, c, left, time, 0, wildcards)
//     3 selection           choice list   onPreySelection(slot, names, outfits, time, wildcards)
//     4 changed selection   triple, choice list
//                           onPreySelectionChangeMonster(slot, names, outfits, a, b, c, time, wildcards)
//     5 list selection      race list     onPreyListSelection(slot, raceIds, time, wildcards)
//     6 wildcard selection  triple (dropped), race list
//                           onPreyWildcardSelection(slot, raceIds, time, wildcards)
//   0xEB imbuing window  when the protocol or the client version is 860 or
//        more (the current form) uint8 kind and a dropped byte, else kind 1
//        with neither; an imbuement list is a uint16 count of imbuements,
//        a needed-item list a uint32 count of uint16 id, uint16 count (items
//        with that count, of id 0 past the loaded types):
//     0 open       uint16 item id             onOpenImbuementWindow(itemId)
//     1 item       uint16 item id, string text, uint8 value, uint8 slot
//                  count, per slot a presence byte and, when it is 1, an
//                  imbuement, uint32 a, uint32 b; an imbuement list, a
//                  needed-item list
//                  onImbuementItem(itemId, value, slotCount, activeSlots, imbuements, neededItems, text)
//                  with the active slots keyed by slot from 0: {imbuement, a, b}
//     2 scroll     two dropped bytes, an imbuement list, a needed-item list
//                  onImbuementScroll(imbuements, neededItems)
//
// A prey state of 7 or more and any other imbuing kind throw: what follows
// is no message the client knows how to read.

#include "imbuementdata.h"

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace PreyAndImbuingMessages {

void registerIn(OpcodeTable& table);

void parsePreyData(ProtocolGame& protocol, InputMessage& message);
void parseImbuementWindow(ProtocolGame& protocol, InputMessage& message);

// uint32 id, string name, string description; in the current form uint8
// tier (its group "Basic", "Intricate", "Powerful", else "Unknown"), in the
// old one string group (tier 0); uint16 image id, uint32 duration; old form
// only uint8 premium; uint8 count of sources, each uint16 item id, string
// description, uint16 count; uint32 cost; old form only uint8 success rate
// and uint32 protection cost (the current form has 100 and 0). An item id
// past the loaded types makes an item of id 0.
Imbuement readImbuement(InputMessage& message);

}
