/*
 * Builds the frames and the upgrade request this client sends, and takes apart what the server
 * sends back. `encode` writes one masked frame. `refusal` judges the response head against the key
 * that went into `request`, using `acceptFor` for the expected answer. On the reading side,
 * `append` collects bytes in one buffer and `next` cuts frames from it at `m_offset`, holding a
 * fragmented message in `m_joined` until its last frame. A failure is final: it empties the
 * reader, and `next` gives nothing more.
 */
#include "websocketframes.h"

#include <framework/core/string.h>
#include <framework/core/url.h>
#include <framework/core/base64.h>

#include <openssl/sha.h>

#include <charconv>

#include <fmt/format.h>

namespace {

constexpr std::string_view kAcceptGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";
constexpr uint8_t kFin = 0x80;
constexpr uint8_t kMaskBit = 0x80;
// A 7-bit length of 126 or 127 is no length but says that 2 or 8 length bytes follow.
constexpr uint8_t kLength16 = 126;
constexpr uint8_t kLength64 = 127;

bool isControl(uint8_t opcode)
{
    return opcode >= WebsocketOpcode::kClose;
}

// Opcodes 3 to 7 are neither data nor control; `next` consumes such frames and skips them.
bool isData(uint8_t opcode)
{
    return opcode <= WebsocketOpcode::kBinary;
}

// The value of a header of the head, its name matched in any letter case.
std::optional<std::string_view> caselessHeaderValue(std::string_view head, std::string_view name)
{
    std::string lowerHead(head);
    stdext::tolower(lowerHead);
    // The leading line break ties the match to the start of a line, so the name cannot match
    // inside another header's name or value.
    std::string lowerName = "\r\n" + std::string(name) + ":";
    stdext::tolower(lowerName);
    const size_t at = lowerHead.find(lowerName);
    if (at == std::string::npos)
        return std::nullopt;
    // Lowercasing keeps the length, so the offset found in the copy fits the original head. The
    // value is cut from the original because Base64 is case-sensitive.
    const size_t start = at + lowerName.size();
    std::string_view value = head.substr(start, head.find("\r\n", start) - start);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
    return value;
}

// The status of "HTTP/1.1 101 Switching Protocols", or 0.
int statusOf(std::string_view head)
{
    const size_t space = head.find(' ');
    int status = 0;
    // In "HTTP/1.1 101" the space is at 8 and the digits at 9 to 11, so 12 characters are enough.
    // Text that is no number leaves the status 0.
    if (head.starts_with("HTTP/") && space != std::string_view::npos && head.size() >= space + 4)
        std::from_chars(head.data() + space + 1, head.data() + space + 4, status);
    return status;
}

uint64_t readBigEndian(std::string_view bytes)
{
    uint64_t value = 0;
    // The cast keeps a byte of 0x80 or more from being sign-extended over the higher bits. The
    // bytes 01 2C give 1 * 256 + 44 = 300.
    for (const char byte : bytes)
        value = (value << 8) | static_cast<uint8_t>(byte);
    return value;
}

}

namespace WebsocketFrames {

std::string encode(uint8_t firstByte, std::string_view payload, const uint8_t (&maskingKey)[4])
{
    std::string frame;
    // 14 is the longest header: 2 bytes, 8 of extended length and 4 of masking key.
    frame.reserve(payload.size() + 14);
    frame += static_cast<char>(firstByte);
    const uint64_t size = payload.size();
    if (size <= 125) {
        frame += static_cast<char>(kMaskBit | size);
    } else if (size <= 0xFFFF) {
        // A payload of 300 bytes gives FE 01 2C: the mask bit with 126, then the size, high byte
        // first.
        frame += static_cast<char>(kMaskBit | kLength16);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size);
    } else {
        frame += static_cast<char>(kMaskBit | kLength64);
        for (int shift = 56; shift >= 0; shift -= 8)
            frame += static_cast<char>(size >> shift);
    }
    frame.append(reinterpret_cast<const char*>(maskingKey), 4);
    const size_t start = frame.size();
    frame.append(payload);
    // The key repeats every four bytes. XOR undoes itself, so `next` unmasks with the same loop.
    for (size_t i = 0; i < payload.size(); ++i)
        frame[start + i] = static_cast<char>(frame[start + i] ^ maskingKey[i & 3]);
    return frame;
}

}

namespace WebsocketHandshake {

std::string acceptFor(std::string_view key)
{
    // The key goes in as the Base64 text that was sent, not as the bytes it stands for.
    const std::string text = std::string(key) + std::string(kAcceptGuid);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(text.data()), text.size(), digest);
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof(digest)));
}

// The URL's parts go in as they are, so the caller must turn away line breaks first, as
// `WebsocketSession::start` does.
std::string request(const ParsedUrl& url, std::string_view key)
{
    return fmt::format("GET {} HTTP/1.1\r\n"
                       "Host: {}:{}\r\n"
                       "Upgrade: websocket\r\n"
                       "Connection: Upgrade\r\n"
                       "Sec-WebSocket-Key: {}\r\n"
                       "Sec-WebSocket-Version: 13\r\n"
                       "\r\n",
        url.query, url.domain, url.port, key);
}

std::optional<std::string> refusal(std::string_view head, std::string_view key)
{
    if (const int status = statusOf(head); status != 101)
        return fmt::format("the status is {}, not 101", status);
    const auto accept = caselessHeaderValue(head, "Sec-WebSocket-Accept");
    if (!accept)
        return "no Sec-WebSocket-Accept";
    if (*accept != acceptFor(key))
        return "a Sec-WebSocket-Accept that does not match the key";
    return std::nullopt;
}

}

void WebsocketFrameReader::append(std::string_view bytes)
{
    if (!failed())
        m_buffer.append(bytes);
}

// Nothing is consumed until a frame is whole; a partial one is parsed again from its first byte on
// the next call. For "He" without FIN, a ping, then a continuation "llo" with FIN, it returns the
// ping first and then "Hello" with the first frame's opcode.
std::optional<WebsocketMessage> WebsocketFrameReader::next()
{
    while (!failed()) {
        const std::string_view unread = std::string_view(m_buffer).substr(m_offset);
        if (unread.size() < 2)
            return std::nullopt;
        const uint8_t first = static_cast<uint8_t>(unread[0]);
        const uint8_t second = static_cast<uint8_t>(unread[1]);
        const uint8_t opcode = first & 0x0F;
        size_t headerSize = 2;
        uint64_t length = second & 0x7F;
        if (length == kLength16 || length == kLength64) {
            const size_t lengthBytes = length == kLength16 ? 2 : 8;
            if (unread.size() < headerSize + lengthBytes)
                return std::nullopt;
            length = readBigEndian(unread.substr(headerSize, lengthBytes));
            headerSize += lengthBytes;
        }
        // Checked before it is added to anything.
        const size_t joinedSoFar = m_joined && !isControl(opcode) ? m_joined->payload.size() : 0;
        // The joined part has passed this same check, so the subtraction cannot wrap. With a limit
        // of 100 and 60 bytes joined, a continuation of 41 fails. A control frame is measured
        // alone.
        if (length > m_maxMessageBytes - joinedSoFar) {
            fail(fmt::format("a message over the limit of {} bytes", m_maxMessageBytes));
            return std::nullopt;
        }
        const bool masked = second & kMaskBit;
        const size_t keyOffset = headerSize;
        if (masked)
            headerSize += 4;
        if (unread.size() < headerSize + length)
            return std::nullopt;

        // The payload is copied out because `compact` may erase the bytes that `unread` points to.
        std::string payload(unread.substr(headerSize, length));
        if (masked) {
            for (size_t i = 0; i < payload.size(); ++i)
                payload[i] = static_cast<char>(payload[i] ^ unread[keyOffset + (i & 3)]);
        }
        m_offset += headerSize + length;
        compact();

        const bool fin = first & kFin;
        if (isControl(opcode))
            return WebsocketMessage{opcode, std::move(payload)};
        if (!isData(opcode))
            continue;
        if (opcode != WebsocketOpcode::kContinuation) {
            if (m_joined) {
                fail("a data frame inside a fragmented message");
                return std::nullopt;
            }
            m_joined = WebsocketMessage{opcode, std::move(payload)};
        } else if (m_joined) {
            m_joined->payload += payload;
        } else {
            // A continuation with nothing to continue starts a message of its own.
            m_joined = WebsocketMessage{opcode, std::move(payload)};
        }
        if (fin) {
            std::optional<WebsocketMessage> message = std::move(m_joined);
            // A moved-from optional still holds a value, so without the reset the next data frame
            // would seem to fall inside a fragmented message.
            m_joined.reset();
            return message;
        }
    }
    return std::nullopt;
}

void WebsocketFrameReader::compact()
{
    // Consumed bytes go once they are the larger part, so a stream of small
    // frames costs no quadratic copying.
    if (m_offset > m_buffer.size() / 2) {
        // With 100 bytes buffered, an offset of 51 erases and one of 50 does not. A fully consumed
        // buffer is emptied.
        m_buffer.erase(0, m_offset);
        m_offset = 0;
    }
}

// The reason must not be empty, since `failed` is read from the error text.
void WebsocketFrameReader::fail(std::string reason)
{
    m_error = std::move(reason);
    m_buffer.clear();
    m_offset = 0;
    m_joined.reset();
}
