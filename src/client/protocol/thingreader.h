#pragma once

// The common fields of server messages: a position (uint16 x, uint16 y,
// uint8 z), a thing (a uint16 id: 0x61 to 0x63 a creature, any other
// non-zero value an item) and a mapped thing, a reference to something on
// the map (uint16 0xFFFF and a uint32 creature id, or a position and a
// uint8 stack position).

#include <client/things/declarations.h>

class InputMessage;
class Position;
class ProtocolGame;

namespace ThingReader {

Position getPosition(InputMessage& message);
// Never null: id 0 and ids that name nothing throw.
ThingPtr getThing(ProtocolGame& protocol, InputMessage& message);
// Null, logged, for a reference to nothing.
ThingPtr getMappedThing(InputMessage& message);

}
