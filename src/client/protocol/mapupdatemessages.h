#pragma once

// The server messages that change the map between its descriptions: the
// aware range, single tiles and the things on them, and the world light.
// Layouts after the opcode (a thing and a map reference as ThingReader
// reads them):
//
//   0x33 aware range       uint8 width, uint8 height
//   0x69 update tile       position, then the tile as a map description
//                          gives it
//   0x6A add thing         position; with feature 124 a uint8 stack
//                          position; thing
//   0x6B transform thing   map reference (the old thing), thing (the new)
//   0x6C remove thing      map reference
//   0x82 world light       uint8 intensity, uint8 colour
//
// A reference to nothing, or a thing its tile does not give up, is logged
// with the script trace once the message is read whole, and the map stays
// as it was.

class InputMessage;
class OpcodeTable;
class ProtocolGame;

namespace MapUpdateMessages {

void registerIn(OpcodeTable& table);

// Left (w - 1) / 2, right w / 2, top and bottom likewise; what lies outside
// the range leaves the map; then g_game.onMapChangeAwareRange(w, h). A
// width or height of 0 throws: it is no range.
void parseMapChangeAwareRange(ProtocolGame& protocol, InputMessage& message);
void parseUpdateTile(ProtocolGame& protocol, InputMessage& message);
// Without feature 124 the map places the thing by its own order.
void parseTileAddThing(ProtocolGame& protocol, InputMessage& message);
// The new thing takes the old one's place in the stack.
void parseTileTransformThing(ProtocolGame& protocol, InputMessage& message);
// A creature stays among the map's known creatures; the tile's loot
// highlight follows what is left on it.
void parseTileRemoveThing(ProtocolGame& protocol, InputMessage& message);
// Every map view takes the light again; g_game.onWorldLightChange(new,
// old) only when it changed.
void parseWorldLight(ProtocolGame& protocol, InputMessage& message);

}
