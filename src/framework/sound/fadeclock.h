#pragma once

#include <cstdint>

// The live clock that fades run on: milliseconds since the process started,
// read at the moment of the call (stdext::millis), not the cached
// application clock. Tests drive it by hand.
namespace fadeclock {

using Source = int64_t (*)();

int64_t millis();
// Null puts the live clock back.
void setSource(Source source);

}
