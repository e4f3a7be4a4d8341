#pragma once

// The wire format of a game message, both ways, in place in the message
// buffers: the size field, the word (a sequence number, or an Adler-32
// checksum), XTEA with the inner length or padding count, and raw-deflate
// decompression of received messages. The generation (old before client
// version 1405, new from it) follows the client version; three switches,
// off at first and never switched off, select the optional parts.
//
// A received frame that fails a check is logged and refused, never
// delivered in part: the caller then ends the conversation.

#include "messageinflater.h"
#include "xtea.h"

#include <cstdint>
#include <optional>

class InputMessage;
class OutputMessage;
enum class FramingGeneration : uint8_t;

class MessageFraming
{
public:
    // In a received sequence word: the payload is compressed.
    static constexpr uint32_t kCompressedBit = 1U << 31;

    void setXteaKey(const Xtea::Key& key) { m_xteaKey = key; }
    const Xtea::Key& getXteaKey() const { return m_xteaKey; }
    void enableXtea() { m_xtea = true; }
    void enableSequenced() { m_sequenced = true; }
    void enableChecksum() { m_checksum = true; }
    bool isXteaEnabled() const { return m_xtea; }
    bool isSequenced() const { return m_sequenced; }
    bool isChecksumEnabled() const { return m_checksum; }
    // The number the next framed message carries.
    uint32_t getSendSequence() const { return m_sendSequence; }
    MessageInflater::Mode getCompressionMode() const { return m_inflater.mode(); }

    // Frames the message in place. Throws stdext::exception when the padding
    // or the header does not fit.
    void frame(OutputMessage& message);

    // Makes the message ready for the next frame: its header will end
    // exactly at the reserve.
    void prepareReceive(InputMessage& message) const;
    // Takes the 2-byte size field: the number of bytes that follow it, or
    // none (logged) when that is 0 or more than the message can hold.
    std::optional<uint16_t> readFrameSize(InputMessage& message, const uint8_t* bytes, uint16_t count) const;
    // Takes the rest of the frame, then checks, deciphers and inflates it.
    // False (logged) when the frame is refused; the message then holds no
    // payload to read.
    bool readFrameBody(InputMessage& message, const uint8_t* bytes, uint16_t count);
    // Deciphers the unread bytes and cuts the message to the payload.
    bool xteaDecrypt(InputMessage& message) const;

private:
    FramingGeneration generation() const;
    uint8_t receivedHeaderSize() const;
    bool unframe(InputMessage& message, const uint8_t* bytes, uint16_t count);
    // False (logged) on a checksum mismatch.
    bool checkWord(InputMessage& message, bool& compressed) const;

    Xtea::Key m_xteaKey{};
    uint32_t m_sendSequence = 0;
    bool m_checksum = false;
    bool m_sequenced = false;
    bool m_xtea = false;
    MessageInflater m_inflater;
};
