#pragma once

// The server message that opens the outfit window (0xC8). Its layout after
// the opcode, step by step:
//
//   1. the current outfit, with its mount part (OutfitReader)
//   2. from client version 1281, when the outfit has no mount: four bytes,
//      dropped (a mount brings its four colours itself)
//   3. with feature 138 the familiar, uint16, into the current outfit
//   4. the outfits: with feature 49 a count (uint16 from client version
//      1281, else uint8) of uint16 look type, string name, uint8 addons
//      and, from client version 1281 or with feature 142, a uint8 mode
//      and, for mode 1, a uint32 value; without feature 49 a first and a
//      last look type (uint16 with feature 42, else uint8), one nameless
//      outfit for each look type between them
//   5. with feature 12 the mounts: a count (uint16 from client version
//      1281, else uint8) of uint16 id, string name and, from client version
//      1281, a uint8 mode and for mode 1 a uint32, dropped
//   6. with feature 138 the familiars: a uint16 count of uint16 id, string
//      name, uint8 mode and for mode 1 a uint32, dropped
//   7. from client version 1281 three bytes, dropped
//   8. with feature 118 the wings, auras, effects and shaders: each a uint8
//      count of uint16 id and string name
//
// The session opens the window (Game::processOpenOutfitWindow) once the
// whole message is read.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace OutfitWindowMessages {

void registerIn(OpcodeTable& table);

void parseOpenOutfitWindow(ProtocolGame& protocol, InputMessage& message);

}
