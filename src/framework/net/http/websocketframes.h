#pragma once

// The frames of a WebSocket connection (RFC 6455) as this client reads and
// writes them, and the accept value of its opening handshake.
//
// The reader is fed the bytes of the stream in pieces of any size and
// hands out whole messages: data frames joined until their FIN, control
// frames (ping, pong, close) as they come, even between the pieces of a
// message. Masked and unmasked frames are read alike. Every length is
// checked against the limit before it is used, so no 64-bit length can
// wrap a sum or make the buffer grow past the limit.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace WebsocketOpcode {

constexpr uint8_t kContinuation = 0;
constexpr uint8_t kText = 1;
constexpr uint8_t kBinary = 2;
constexpr uint8_t kClose = 8;
constexpr uint8_t kPing = 9;
constexpr uint8_t kPong = 10;

}

namespace WebsocketFrames {

// The first bytes this client sends: a final text frame, a close, a pong.
constexpr uint8_t kTextFrame = 0x81;
constexpr uint8_t kCloseFrame = 0x88;
constexpr uint8_t kPongFrame = 0x8A;

// One masked frame: the first byte, the length with the mask bit (7 bits,
// 126 and 16 bits, or 127 and 64 bits), the key, the masked payload.
std::string encode(uint8_t firstByte, std::string_view payload, const uint8_t (&maskingKey)[4]);

}

struct ParsedUrl;

namespace WebsocketHandshake {

// Base64 of the SHA-1 of the key and the GUID that RFC 6455 fixes.
std::string acceptFor(std::string_view key);
// The upgrade request, and no header beyond those it needs; the Host
// carries the port always.
std::string request(const ParsedUrl& url, std::string_view key);
// Why the response head refuses the upgrade asked with the key (a status
// other than 101, no accept value or another one), or nothing.
std::optional<std::string> refusal(std::string_view head, std::string_view key);

}

struct WebsocketMessage
{
    // Of the message's first frame.
    uint8_t opcode = 0;
    std::string payload;
};

class WebsocketFrameReader
{
public:
    static constexpr size_t kDefaultMaxMessageBytes = 16 * 1024 * 1024;

    explicit WebsocketFrameReader(size_t maxMessageBytes = kDefaultMaxMessageBytes) : m_maxMessageBytes(maxMessageBytes) {}

    void append(std::string_view bytes);
    // The next whole message or control frame; nothing until more bytes
    // come, and nothing ever after a failure.
    std::optional<WebsocketMessage> next();

    bool failed() const { return !m_error.empty(); }
    const std::string& error() const { return m_error; }

private:
    void fail(std::string reason);
    void compact();

    const size_t m_maxMessageBytes;
    std::string m_buffer;
    // Where the unread bytes of m_buffer start.
    size_t m_offset = 0;
    // A data message whose frames have come in part.
    std::optional<WebsocketMessage> m_joined;
    std::string m_error;
};
