#pragma once

// The market's server messages: the market opens (0xF6), one item's
// details (0xF8) and a browse of offers (0xF9). The client keeps nothing of
// them; the scripts hear them whole. Layouts after the opcode:
//
//   0xF6 market enter   from client version 1281: uint8 offers, uint16 n,
//                       n depot items (uint16 id, the tier, uint16 count);
//                       below: the balance (uint32 up to 980, else uint64),
//                       below 950 uint8 vocation, uint8 offers, uint16 n, n
//                       depot items (uint16 id, uint16 count)
//   0xF8 market detail  uint16 item id, the tier; the descriptions: slots
//                       1 to 15, 17 from 1100, 22 from 1270, 23 from 1282,
//                       25 from 1500, 26 from 1510, each a string, slot 16
//                       only with feature 110; then the purchase and the
//                       sale statistics, each uint8 n and n entries of
//                       uint32 transactions and three prices (uint64 from
//                       1281, else uint32)
//   0xF9 market browse  the browse id: below 1281 a uint16; from 1281 a
//                       uint8 kind, which is the id but for kind 3, where a
//                       uint16 item id is the id and the tier of a
//                       classified one follows (dropped); uint32 n buy
//                       offers, uint32 n sell offers
//
// An offer: uint32 timestamp, uint16 counter; for the browse ids 1, 2,
// 0xFFFE and 0xFFFF a uint16 item id and its tier (else the item id is the
// browse id); uint16 amount; the price (uint64 from 1281, else uint32);
// for the ids 1 and 0xFFFF a uint8 state; for the ids other than 1, 2,
// 0xFFFE and 0xFFFF a string player name.
//
// A tier is a byte only from client version 1281 and only after the id of
// a classified item type; an id the assets do not know is unclassified.
// 64-bit values reach the scripts as Lua numbers, exact up to 2^53.

#include <cstdint>

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace MarketMessages {

// The two forms of 0xF6 and the others.
void registerIn(OpcodeTable& table);

// g_game.onMarketEnter({{id, tier, count}, ...}, offers, -1, -1).
void parseMarketEnter(ProtocolGame& protocol, InputMessage& message);
// g_game.onMarketEnter({{id, count}, ...}, offers, balance, vocation); the
// vocation from 950 is the local player's (0 without one).
void parseOlderMarketEnter(ProtocolGame& protocol, InputMessage& message);
// g_game.onMarketDetail(itemId, {[slot] = text, ...}, purchases, sales,
// tier): only the slots with a text, and each statistics entry as {time,
// list (0 purchases, 1 sales), transactions, price, price, price}, where the
// time is the start of the day before the calendar clock's.
void parseMarketDetail(ProtocolGame& protocol, InputMessage& message);
// After the whole browse is read: g_game.onMarketReadOffer(list, amount,
// counter, itemId, playerName, price, state, timestamp, browseId, tier) for
// each offer in message order, then g_game.onMarketBrowse(offers, names),
// the offers as {list, amount, counter, itemId, price, state, timestamp,
// browseId, tier} and their players' names apart ("" where none is sent).
// A browse cut short raises none.
void parseMarketBrowse(ProtocolGame& protocol, InputMessage& message);

// The calendar time in seconds since the epoch; null for the system's.
using CalendarClock = int64_t (*)();
void setCalendarClock(CalendarClock clock);

}
