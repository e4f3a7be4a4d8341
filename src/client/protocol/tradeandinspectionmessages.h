#pragma once

// The server messages that open the trade windows, the inspection of an
// item or a character, and the text and list editors. Layouts after the
// opcode (an item is read by ItemReader, an outfit by OutfitReader without
// its mount part; a description list is a uint8 count of string pairs):
//
//   0x7A NPC trade        with feature 5 a string (dropped); from client
//                         version 1281 a uint16 and a string (dropped); the
//                         count, uint8 below client version 900, else
//                         uint16; per entry uint16 id, uint8 count or
//                         sub-type, string name, three uint32 values
//   0x7B player goods     below client version 1281 the money, uint64 with
//                         feature 98, else uint32; the count, uint8 below
//                         client version 1334, else uint16; per entry
//                         uint16 id and the count (uint16 with feature 39,
//                         else uint8)
//   0x7D own trade        string name, uint8 count, the items
//   0x7E counter trade    the same
//   0x76 inspection       uint8 kind, uint8 window byte, uint32 id; kind 1
//                         the character body, any other the item body
//   0x96 edit text        uint32 window id; the item (from client version
//                         1010 or with feature 101, of which only its id is
//                         kept) or a uint16 id; uint16 maximum length;
//                         string text; string writer; from client version
//                         1281 a byte (dropped); with feature 51 the date
//   0x97 edit list        uint8 door id, uint32 window id, string text
//
// The character body: a uint8 count of inventory items (uint8 slot, string
// name, the item, a uint8 count of uint16 imbuements, descriptions), the
// player's name, the outfit and, with feature 118, its wings, aura and
// effect (uint16 each) and shader (string), then the player's descriptions.
// The item body: a byte (dropped), string name, the item, the imbuements and
// the descriptions.
//
// Each raises its g_game callback once the whole message is read.

#include <cstdint>

class InputMessage;
class OpcodeTable;
class ProtocolGame;
struct CharacterInspection;

namespace TradeAndInspectionMessages {

void registerIn(OpcodeTable& table);

// g_game.onOpenNpcTrade({{item, name, value1, value2, value3}, ...}), each
// item made from its id with the entry's count or sub-type.
void parseOpenNpcTrade(ProtocolGame& protocol, InputMessage& message);
// g_game.onPlayerGoods(money, {{item, count}, ...}): from client version
// 1281 the money is the local player's balances of resources 0 and 1; the
// counts go beside the items, not into them.
void parsePlayerGoods(ProtocolGame& protocol, InputMessage& message);
// g_game.onOwnTrade(name, items) and g_game.onCounterTrade(name, items),
// the name as the session formats creature names.
void parseOwnTrade(ProtocolGame& protocol, InputMessage& message);
void parseCounterTrade(ProtocolGame& protocol, InputMessage& message);
// Kind 1: g_game.onParseCharacterInspection(CharacterInspection) of
// inspection type 3; else g_game.onParseItemDetail(ItemDetail) of type 3
// for window byte 1, 4 for 2, else 0.
void parseInspection(ProtocolGame& protocol, InputMessage& message);
// The character body, of inspection type 3 and the creature id given (the
// window byte changes nothing in it); the cyclopedia's inspection page
// carries it too.
CharacterInspection readCharacterInspection(InputMessage& message, uint32_t creatureId);
// g_game.onEditText(windowId, itemId, maxLength, text, writer, date), the
// date empty without feature 51.
void parseEditText(ProtocolGame& protocol, InputMessage& message);
// g_game.onEditList(windowId, doorId, text).
void parseEditList(ProtocolGame& protocol, InputMessage& message);

}
