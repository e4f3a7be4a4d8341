#pragma once

// The server messages about items outside the map: what the player's whole
// inventory holds, item descriptions, loot, the price list and the supply
// stash. Layouts after the opcode:
//
//   0xF5 player inventory  uint16 count (at most 10000), then per entry
//                          uint16 id, uint8 tier and the count: uint16, or
//                          with feature 140 or from protocol version 1500
//                          one byte b0 below 64 (b0), two from 64 to 127
//                          ((b0 - 64) * 256 + b1) or four from 128 (b1 b2
//                          b3, the high byte first)
//   0xF4 item info         uint8 count, then per entry uint16 id, the count
//                          or sub-type (uint16 with feature 104, else
//                          uint8), string text
//   0xCF loot stats        uint16 id; for stackable, fluid, splash and
//                          chargeable types the count (uint16 with feature
//                          104, else uint8); string name
//   0x53 items price list  uint16 count, then per entry uint16 id, string
//                          name, uint16 value, uint8 flag
//   0x29 supply stash      uint16 count, then per entry uint16 id, uint32
//                          count, uint8 tier; below protocol version 1410 a
//                          uint16, dropped
//
// The lists reach the scripts as arrays of arrays in message order.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace ItemMessages {

// The price list is the form of 0x53 that is not skipped.
void registerIn(OpcodeTable& table);

// The counts by (id, tier), the tier kept only for a classified type and
// the sums saturating at 4294967295, replace the local player's inventory
// count cache once the whole list is read; then g_game.updateInventoryItems().
// Without a local player nothing changes. More than 10000 entries throw.
void parsePlayerInventory(ProtocolGame& protocol, InputMessage& message);
// g_game.onItemInfo({{item, text}, ...}); an id that names no item type
// gives an item of id 0.
void parseItemInfo(ProtocolGame& protocol, InputMessage& message);
// g_game.onLootStats(item, name).
void parseLootStats(ProtocolGame& protocol, InputMessage& message);
// g_game.onItemsPriceList({{id, name, value, flag}, ...}).
void parseItemsPriceList(ProtocolGame& protocol, InputMessage& message);
// g_game.onSupplyStashEnter({{id, count, tier}, ...}).
void parseSupplyStash(ProtocolGame& protocol, InputMessage& message);

}
