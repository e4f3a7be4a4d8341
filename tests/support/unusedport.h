#pragma once

#include <cstdint>

// A port of 127.0.0.1 on which nothing listens at the moment of the call:
// the system chose it for a socket that is closed again at once.
uint16_t unusedLoopbackPort();
