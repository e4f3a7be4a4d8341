#pragma once

// The translation between the client's message modes (one byte each, the
// same in every version) and the mode bytes of the server, which each
// protocol version numbers its own way and where older versions lack some
// modes. One table serves the whole program; the session rebuilds it when
// its protocol version changes, which it never does while online.
//
// NOTE: below protocol version 900 two client modes may share one server
// byte (4 and 5, 14 and 15); a byte from the server then reads as the lower
// of the two.

#include <cstdint>

namespace MessageModes {

// What a lookup gives for a mode or a byte that has no counterpart.
constexpr uint8_t kInvalid = 255;
// The client's modes are below it.
constexpr uint8_t kModeCount = 57;

}

// Empties the table and fills it for the protocol version (empty below 740).
void buildMessageModesMap(int version);
// The server byte of a client mode; kInvalid when the version has none.
uint8_t translateMessageModeToServer(uint8_t mode);
// The client mode of a server byte; kInvalid when the version has none.
uint8_t translateMessageModeFromServer(uint8_t serverByte);
