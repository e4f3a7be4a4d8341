#pragma once

// Writes what a game server sends, message by message from the layouts of
// the server messages, in the form that the profile's versions and
// features give each one. It is written apart from the client's readers
// and shares no header with them, so that a field the client misreads is
// not written the same wrong way here.
//
// A server packs messages back to back: each call appends one to the
// buffer, and take() hands the buffer over (to GamePeer::send, a script
// step or a fuzz seed) and starts the next.

#include "gameprofiles.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class ServerMessageWriter
{
public:
    explicit ServerMessageWriter(const GameProfile& profile) : m_profile(profile) {}

    const GameProfile& profile() const { return m_profile; }

    // Fields, little-endian; a string is a 16-bit length and the bytes.
    ServerMessageWriter& u8(uint8_t value);
    ServerMessageWriter& u16(uint16_t value);
    ServerMessageWriter& u32(uint32_t value);
    ServerMessageWriter& u64(uint64_t value);
    ServerMessageWriter& string(std::string_view text);
    ServerMessageWriter& raw(std::string_view bytes);

    // The login phase.
    // 0x1F: the timestamp and the random byte that the login echoes; from
    // client version 1405 one more byte follows.
    ServerMessageWriter& challenge(uint32_t timestamp, uint8_t random);

    std::string take();
    // The buffer as the connection's first message: before client version
    // 1405, with feature 61, behind the word of its size (or of the size
    // given, to write a wrong one). From 1405 the byte that leads it is the
    // padding count of its frame, which the framing writes: the first
    // message comes before XTEA is on, and only deciphering takes the count
    // off.
    std::string takeFirstMessage(std::optional<uint16_t> sizeWord = std::nullopt);

private:
    const GameProfile& m_profile;
    std::string m_buffer;
};
