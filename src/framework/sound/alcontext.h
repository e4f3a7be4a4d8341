#pragma once

#include <cstdint>

// Which OpenAL context the names of the sound objects belong to. OpenAL's
// names (sources per context, buffers and effects per device) are small
// numbers that a new device hands out again: a source made before a device
// switch must not stop or delete the source of the new device that got its
// number. Whoever makes a context announces it here; each object remembers
// the serial it was made under and leaves OpenAL alone once it changed.
//
// NOTE: used on the logic thread only, like every OpenAL call of the program.
namespace alcontext {

// The serial of the context in use; 0 while there is none.
uint64_t current();
// A new context is current: answers its serial.
uint64_t begin();
// The context in use is gone.
void end();

}
