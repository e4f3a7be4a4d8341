#pragma once

// The client messages of the session itself: log-out, the two pings and
// the answer to the server's, the request to enter a pending game, the
// fight modes and the aware range of the map, with the extended opcodes of
// scripts. Each is a fresh message, its opcode first and its fields after
// it in order (integers little-endian, strings with a 16-bit length); the
// protocol sends it framed. Fields that depend on the game version read it
// from the session when the message is made.

#include <framework/net/declarations.h>

#include <cstdint>
#include <string_view>

namespace SessionMessages {

OutputMessagePtr logout();
OutputMessagePtr ping();
// The answer to the server's ping, whichever opcode the ping came with.
OutputMessagePtr pingBack();
// The answer to a pending game.
OutputMessagePtr enterGame();
// lastPing is the last round trip in milliseconds, 0xFFFF while unknown.
OutputMessagePtr newPing(uint32_t pingId, uint16_t lastPing, uint16_t fps);
OutputMessagePtr changeMapAwareRange(uint8_t xRange, uint8_t yRange);
// The PvP mode goes only with feature 50.
OutputMessagePtr changeFightModes(uint8_t fightMode, uint8_t chaseMode, bool safeFight, uint8_t pvpMode);
// None, with an error logged, for a buffer too long for one message.
OutputMessagePtr extendedOpcode(uint8_t opcode, std::string_view buffer);

}
