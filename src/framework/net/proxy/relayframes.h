#pragma once

// The frames between this client and its relay proxies. Every integer is
// little-endian; frames follow each other on a relay's TCP stream:
//
//   u16 size (the bytes after it: 12 + payload) | u32 session | u32 packet |
//   u32 word | payload
//
// Sent: ping (session 0, word = this client's instance id, payload the
// last round-trip time), open (packet 0, word = the game server's port),
// close (packet 0xFFFFFFFF), data (packets from 1, word = acknowledgement,
// payload one framed game message). Received: session 0 is a pong, packet
// 0xFFFFFFFF a notice that the session closed, anything else data whose
// payload is a u16 length and that many bytes.
//
// A relay is outside input: every size is checked before it is used.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace RelayFrames {

using Frame = std::shared_ptr<const std::vector<uint8_t>>;

inline constexpr size_t kSizeField = 2;
// The three words after the size field.
inline constexpr size_t kWords = 12;
inline constexpr uint32_t kClosedPacket = 0xFFFFFFFF;
// So that a whole data frame, 14 + n bytes, stays within 65535.
inline constexpr size_t kMaxPayload = 65521;

Frame ping(uint32_t instanceId, uint32_t lastPing);
Frame openSession(uint32_t sessionId, uint16_t port);
Frame closeSession(uint32_t sessionId);
// The payload must be 1 to kMaxPayload bytes.
Frame data(uint32_t sessionId, uint32_t packetId, uint32_t acknowledgement, std::span<const uint8_t> payload);

}

// One frame a relay sent, as read.
struct RelayFrame
{
    enum class Kind {
        Pong,
        Closed,
        Data,
    };

    Kind kind = Kind::Pong;
    uint32_t sessionId = 0;
    uint32_t packetId = 0;
    uint32_t acknowledgement = 0;
    // Data: the game message with its own u16 length, inside the reader's buffer.
    std::span<const uint8_t> message;
};

// Reads a relay's stream as a proxy connection does: exactly the 2-byte
// size, then exactly that many bytes, into one buffer reused for every
// frame. The caller reads `wanted()` bytes into `buffer()` and hands over
// how many came.
class RelayFrameReader
{
public:
    enum class Step {
        // The size was read; the body comes next.
        Size,
        // A whole frame, in frame().
        Frame,
        // The connection must drop: a size below 12, a body cut short, or a
        // data payload longer than its body.
        Malformed,
    };

    size_t wanted() const { return m_readingBody ? m_bodySize : RelayFrames::kSizeField; }
    uint8_t* buffer() { return m_buffer.data(); }
    Step take(size_t count);
    const RelayFrame& frame() const { return m_frame; }
    // For a new connection.
    void reset() { m_readingBody = false; }

private:
    Step takeSize(size_t count);
    Step takeBody(size_t count);

    std::array<uint8_t, 65536> m_buffer{};
    bool m_readingBody = false;
    size_t m_bodySize = 0;
    RelayFrame m_frame;
};
