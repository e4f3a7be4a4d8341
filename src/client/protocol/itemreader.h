#pragma once

// Reads an item as server messages carry it: the client id, then the parts
// its type and the session's versions and features call for, in this
// order:
//   - before client version 1281 with feature 41, a mark byte (dropped);
//   - for stackable, fluid, splash and chargeable types and quivers, the
//     count: uint16 for a quiver with feature 141, else uint16 with feature
//     104, else uint8;
//   - the tier byte, with feature 131 for every item, else with feature 86
//     for a classified type (a server sends it once, so it is read once);
//   - feature 129: a flag, and when it is 1 the uint32 duration and a state
//     byte (1: paused);
//   - feature 139: a flag, and when it is 1 the charges block;
//   - feature 15, for a type of several phases: the phase byte (dropped);
//   - containers: with feature 106 the loot type and its values, else a
//     byte and, when not 0, a uint32 for each of features 83 and 84;
//   - feature 85, for a podium: the outfit and mount it shows (dropped);
//   - feature 88 without 129, for an expiring type: the uint32 duration and
//     a byte;
//   - feature 87 without 139, for a type that wears out: the charges block;
//   - feature 112, for a type with flag 45: a word (dropped);
//   - feature 101: the shader's name; feature 117: the tooltip.
//
// The charges block is a uint32 count and a maximum byte (0: unknown, 1:
// the count is the maximum, else the maximum itself); the session keeps
// the highest maximum seen for each client id, for the counts that come
// without one.

#include <client/things/declarations.h>

#include <cstdint>

class InputMessage;

namespace ItemReader {

// With id 0 it reads the id first. An id that names no item type throws.
ItemPtr getItem(InputMessage& message, uint16_t id = 0);
void readItemCharges(InputMessage& message, const ItemPtr& item);

}
