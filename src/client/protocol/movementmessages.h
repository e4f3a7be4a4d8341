#pragma once

// The client messages that move or turn the player: a step to one of the
// eight neighbours, a path of steps (the auto walk), a stop, and a turn to
// one of the four sides. Each is a fresh message, its opcode first; the
// protocol sends it framed.

#include <framework/core/direction.h>
#include <framework/net/declarations.h>

#include <span>

namespace MovementMessages {

// Throws std::out_of_range for no direction.
OutputMessagePtr step(Zmb::Direction direction);
// North, East, South or West; throws std::out_of_range for another.
OutputMessagePtr turn(Zmb::Direction direction);
OutputMessagePtr stop();
// The count of steps, then a code for each (0 for no direction). Null, with
// the error logged, for a path longer than the count byte holds.
OutputMessagePtr autoWalk(std::span<const Zmb::Direction> directions);

}
