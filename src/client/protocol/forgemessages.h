#pragma once

// The exaltation forge's messages: its configuration, the window's
// contents, a page of its history and the result of a fusion or transfer.
// Each reads its whole message into one record, then raises one g_game
// callback with it; nothing else changes. The configuration, the window and
// the result come from client version 1281, where 0x86 and 0x87 stop being
// the creature mark and the trappers and 0x8A starts to carry something.
// Layouts after the opcode:
//
//   0x86 configuration  uint8 class count, per class uint8 class id, uint8
//                       tier count, per tier uint8 tier, uint64 price. With
//                       feature 93: uint8 count of {uint8 tier, uint8
//                       exalted cores}; with feature 119 two uint8 counts of
//                       {uint8 tier, uint64 price} (convergence fusion, then
//                       transfer prices); uint8 dust percent, dust to
//                       sliver, sliver to core, dust percent upgrade; the
//                       maximum dust level and cap (uint16 each from client
//                       version 1316, else uint8); uint8 normal dust fusion,
//                       [uint8 convergence dust fusion with 119], uint8
//                       normal dust transfer, [uint8 convergence dust
//                       transfer with 119], uint8 fusion chance base,
//                       improved and reduce tier loss. Without feature 93
//                       all after the class prices is 11 bytes skipped (13
//                       from 1316, 2 more with 119).
//                       forgeData(config), hasConvergence being feature 119
//   0x87 window         uint16 count of {uint8 dropped, uint16 id, uint8
//                       tier, uint16 count} (fusion items); uint16 count of
//                       groups, each a uint8 count of {uint16 id, uint8
//                       tier, uint16 count}; uint8 count of transfers, then
//                       uint8 count of convergence transfers, each a uint16
//                       count of donors {uint16 id, uint8 tier, uint16
//                       count} and a uint16 count of receivers {uint16 id,
//                       uint16 count}; uint16 dust level.
//                       onOpenForge(window)
//   0x88 history page   uint16 page, uint16 last page, uint8 count of
//                       {uint32 created at (taken as signed), uint8 action,
//                       string description, uint8 bonus}.
//                       onBrowseForgeHistory(page, lastPage, count, entries)
//   0x8A result         uint8 action, uint8 convergence, uint8 success (each
//                       true when 1), uint16 left item id, uint8 left tier,
//                       uint16 right item id, uint8 right tier, then a byte:
//                       dropped for action 1, else the bonus, after which
//                       bonus 2 has a uint8 core count and bonuses 4 to 8 a
//                       uint16 item id and uint8 tier that take the left
//                       item's place.
//                       forgeResultData(result)
//
// The configuration's and the result's callbacks have no "on".

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace ForgeMessages {

// The forms of 0x86, 0x87 and 0x8A from client version 1281, and 0x88.
void registerIn(OpcodeTable& table);

void parseForgeData(ProtocolGame& protocol, InputMessage& message);
void parseOpenForge(ProtocolGame& protocol, InputMessage& message);
void parseBrowseForgeHistory(ProtocolGame& protocol, InputMessage& message);
void parseForgeResultData(ProtocolGame& protocol, InputMessage& message);

}
