#pragma once

// The in-game store's server messages. The store was reworked at client
// version 1291, so several have two forms. Layouts after the opcode:
//
//   0xDF coin balance   uint8 present flag; unless it is 0, uint32
//                       balances of resource types 90 and 91, from client
//                       version 1281 of 92, with feature 92 of 93
//   0xFB categories     up to client version 1100 the body of 0xDF first;
//                       uint16 n; per category string name, below 1291 a
//                       string (dropped), with feature 74 uint8 state,
//                       uint8 n and n icon strings, string parent name;
//                       from 1332 two bytes (dropped)
//   0xFC offers         below 1291: string category name; uint16 n; per
//                       offer uint32 id, string name, string description,
//                       uint32 price, uint8 state (for state 2 with feature
//                       74 from 1097 uint32 new-until and uint32 base
//                       price), uint8 disabled (1: it is; with feature 74
//                       then a string reason), uint8 n and n icon strings
//                       (the last is the offer's icon), uint16 n and n
//                       products (string name, string description, uint8 n
//                       and n icon strings, string parent).
//                       From 1291: string category name, uint32 redirect
//                       id, a byte (dropped), uint8 n and n menu filter
//                       strings, uint16 n and n bytes (dropped), from 1310
//                       uint16 n and n disable-reason strings, uint16 n
//                       offers; for "Home" home offers, uint8 n banners and
//                       uint8 banner delay; for any other page offers, and
//                       for "Search" a uint8 too-many-results flag
//   0xFD history        from 1097 uint32 page, uint32 page count, else a
//                       uint16 and a byte (dropped; both 0); uint8 n; per
//                       entry from 1291 a uint32 (dropped), uint32 value,
//                       uint8 kind, int32 amount, uint8 coin kind, string
//                       text, a byte (dropped); below 1291 uint32 value,
//                       uint8 kind, int32 amount, string text (coin kind 1)
//   0xFE purchase       a byte (dropped), string message; below 1291 two
//                       uint32 coin values
//
// From 1291 an offer is: string name; uint8 n sub-offers, each uint32 id,
// uint16 count, uint32 price, uint8 coin type, uint8 disabled (1: it is,
// and uint8 n reasons follow, each below 1300 a string, else a uint16 id),
// uint8 state (2: uint32 valid-until, uint32 base price); uint8 type and
// its look (0 string icon, 1 uint16 mount, 2 uint16 outfit and four colour
// bytes, 3 uint16 item, 4 uint8 sex, uint16 male and female outfits and
// four colour bytes); uint8 try-on type; from 1311 uint16 collection, else
// a string; uint16 popularity, uint32 new-until, uint8 configurable; uint16
// n products (a string, a byte and a uint16 each, dropped).
// A home offer: string name, a byte, uint32 id, a uint16, uint32 price,
// uint8 coin type, uint8 disabled (1: a byte, then below 1300 a string,
// else a uint16 reason index), a byte, uint8 type and its look (0 string
// icon, 1 uint16 mount, 2 uint16 sex id and four colour bytes, 3 uint16
// item), uint8 try-on type, uint16 collection, uint16 popularity, uint32
// new-until, uint8 configuration, uint16 products. A banner: string image,
// uint8 type, uint32 offer id, two bytes.
//
// The names "Home" and "Search" are compared exactly. An offer type other
// than those of StoreOfferType (on the home page, than 0 to 3) ends the
// message: its fields are unknown.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace StoreMessages {

void registerIn(OpcodeTable& table);

// LocalPlayer::setResourceBalance for each balance (which tells
// g_game.onResourcesBalanceChange); without a player nothing changes.
void parseCoinBalance(ProtocolGame& protocol, InputMessage& message);
// The balances up to 1100, then g_game.onParseStoreGetCategories(list):
// each top-level category in message order, carrying its children as
// subcategories, then its descendants, each after its parent. A category
// whose parents lead to no top-level one (an orphan, a cycle) is left out;
// each is listed once, under the first category of its parent's name.
void parseStoreGetCategories(ProtocolGame& protocol, InputMessage& message);
// From 1291 a page named "Home" goes to g_game.onParseStoreCreateHome(page);
// every other page, and every page below 1291, to
// g_game.onParseStoreCreateProducts(page).
void parseStoreCreateProducts(ProtocolGame& protocol, InputMessage& message);
// g_game.onParseStoreGetHistory(page, pageCount, {{value, kind, amount,
// coinKind, text}, ...}).
void parseStoreGetHistory(ProtocolGame& protocol, InputMessage& message);
// Below 1291 g_game.onParseStoreGetCoin(coins, transferableCoins) first;
// then g_game.onParseStoreGetPurchaseStatus(message).
void parseStoreGetPurchaseStatus(ProtocolGame& protocol, InputMessage& message);

}
