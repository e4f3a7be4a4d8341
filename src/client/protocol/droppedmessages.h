#pragma once

// The server messages that the client reads only to stay in step with the
// stream: each reads exactly the fields below and keeps nothing.
//
//   0x19              two bytes
//   0x2D, 0xA8        one byte
//   0x63              uint32 n, n bytes
//   0x85 (feature 95) uint8 kind; for kinds 0 to 2 a uint16
//   0x98, 0xE1        uint32, one byte
//   0x9D              uint32
//   0x9E              uint8 n, n bytes; before client version 1097 one more
//   0xC3              uint32, uint8 kind, for kind 1 one byte, one byte
//   0xC6              uint32, seven bytes, uint32, uint16 n, n x uint32
//   0xCD              uint16 n, n x (uint16 item id; before client version
//                     1281 a uint32; from 1281 a byte when the item's type
//                     has a classification, then a uint64)
//   0xD9              uint16
//   0xE6 (feature 97) uint32
//   0xBA, 0xBB, 0xC7  their blocks by kind, version and feature 121 (see
//                     skipOpcodeBA, skipOpcodeBB and skipOpcodeC7)

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace DroppedMessages {

void registerIn(OpcodeTable& table);

void skipTwoBytes(ProtocolGame& protocol, InputMessage& message);
void skipByte(ProtocolGame& protocol, InputMessage& message);
void skipCountedBytes(ProtocolGame& protocol, InputMessage& message);
void skipMissileNotice(ProtocolGame& protocol, InputMessage& message);
void skipDoubleWordAndByte(ProtocolGame& protocol, InputMessage& message);
void skipDoubleWord(ProtocolGame& protocol, InputMessage& message);
void parseIgnoredByteList(ProtocolGame& protocol, InputMessage& message);
void skipOpcodeC3(ProtocolGame& protocol, InputMessage& message);
void skipOpcodeC6(ProtocolGame& protocol, InputMessage& message);
void skipItemList(ProtocolGame& protocol, InputMessage& message);
void skipWord(ProtocolGame& protocol, InputMessage& message);
// uint16 n, n x (uint16, uint8); uint8 n, n x (uint8, uint8, four uint16);
// from client version 860 to 1199 with feature 121, when at least 10 bytes
// are left: uint32, uint32, uint8, uint8.
void skipOpcodeBA(ProtocolGame& protocol, InputMessage& message);
// uint8, uint8 kind, the kind's fields, uint32. Kind 0: uint8; 2 and 3:
// uint16 n, n x (uint16, uint8); 4: uint16, uint8, uint16, uint16, uint8;
// 5: uint16, uint8, uint16, uint16, and a uint8 from client version 1285
// or from 860 to 1199; any other kind: nothing.
void skipOpcodeBB(ProtocolGame& protocol, InputMessage& message);
// uint16 n entries of uint32, uint8, uint8 kind and the kind's fields:
// 0: string s, uint8 f, uint8; unless s is empty uint32, uint64 and, unless
//    f is 0, another uint64;
// 2: string, uint32, uint8 g, two bytes unless g is 0;
// 3: the fields of 2, then uint32, string, uint8, uint64, uint8 h, two
//    bytes unless h is 0, one byte unless g is 0;
// 4: string, uint32, uint8 a; unless a is 0 uint8, uint8, uint32, uint8,
//    else uint32;
// any other kind: nothing.
void skipOpcodeC7(ProtocolGame& protocol, InputMessage& message);

}
