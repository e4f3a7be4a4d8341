/*
 * Wraps outgoing messages and unwraps received ones inside their own buffers. Sending works from
 * the inside out in frame: padding, XTEA, the word, then the size field. Receiving goes the other
 * way in three calls on the same message: prepareReceive, readFrameSize with the size bytes, then
 * readFrameBody with the rest, which continues at the read position the size field left. Both
 * directions share the key and the switches, while the sequence number counts sent messages alone.
 */
#include "messageframing.h"

#include "clientversion.h"
#include "framinggeneration.h"
#include "inputmessage.h"
#include "outputmessage.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <string>

#include <zlib.h>

namespace {

uint32_t adler32Of(const uint8_t* bytes, size_t size)
{
    // Seeded with the checksum of no bytes, which is 1.
    return static_cast<uint32_t>(adler32_z(adler32_z(0, nullptr, 0), bytes, size));
}

// Each byte as two upper-case hex digits and a blank.
std::string hexDump(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        fmt::format_to(std::back_inserter(text), "{:02X} ", static_cast<uint8_t>(byte));
    return text;
}

}

FramingGeneration MessageFraming::generation() const
{
    return framingGenerationFor(clientVersion());
}

uint8_t MessageFraming::receivedHeaderSize() const
{
    return ::receivedHeaderSize(generation(), m_xtea, m_checksum);
}

void MessageFraming::frame(OutputMessage& message)
{
    const FramingGeneration framing = generation();
    // Padding goes after the last byte, wherever the writer left off.
    message.setWritePos(message.getHeaderPos() + message.getMessageSize());

    if (framing == FramingGeneration::New) {
        // Leaves room for the count byte itself: 10 bytes get 5 of padding, and the count makes
        // 16, two whole blocks.
        const auto padding = static_cast<uint8_t>(Xtea::kBlockSize - 1 - message.getMessageSize() % Xtea::kBlockSize);
        message.addPaddingBytes(padding);
        message.prependU8(padding);
    }
    if (m_xtea) {
        // Written before the padding, so that the receiver learns the payload's length without it.
        if (framing == FramingGeneration::Old)
            message.prependU16(static_cast<uint16_t>(message.getMessageSize()));
        // The outer remainder turns a full block of padding into none: 12 bytes get 4, 16 get 0.
        // New framing is already aligned here.
        message.addPaddingBytes(static_cast<int>((Xtea::kBlockSize - message.getMessageSize() % Xtea::kBlockSize) % Xtea::kBlockSize));
        Xtea::encipher(message.getMutableBuffer(), m_xteaKey);
    }
    // With both switches on, the sequence number takes the checksum's place.
    if (m_sequenced) {
        message.prependU32(m_sendSequence);
        ++m_sendSequence;
    } else if (m_checksum) {
        // Taken after enciphering and before the word is prepended, so the checksum covers the
        // bytes as sent but not itself.
        const std::span<uint8_t> covered = message.getMutableBuffer();
        message.prependU32(adler32Of(covered.data(), covered.size()));
    }
    // Old framing states bytes, new framing the blocks after the 4-byte word: a message of 20
    // bytes is sent as 20 or as (20 - 4) / 8 = 2.
    if (framing == FramingGeneration::Old)
        message.prependU16(static_cast<uint16_t>(message.getMessageSize()));
    else
        message.prependU16(static_cast<uint16_t>((message.getMessageSize() - 4) / Xtea::kBlockSize));
}

void MessageFraming::prepareReceive(InputMessage& message) const
{
    // Must come first: it sets the reserve that the header size is taken from, and would undo
    // setHeaderSize.
    message.reset();
    message.setHeaderSize(receivedHeaderSize());
}

std::optional<uint16_t> MessageFraming::readFrameSize(InputMessage& message, const uint8_t* bytes, uint16_t count) const
{
    uint32_t size = 0;
    try {
        message.fillBuffer(bytes, count);
        size = message.getU16();
    } catch (const stdext::exception& e) {
        g_logger.traceError(e.what());
        return std::nullopt;
    }
    // NOTE: a block count of 8192 or more gives a size beyond 16 bits.
    if (generation() == FramingGeneration::New)
        size = size * Xtea::kBlockSize + 4;
    // The read position is past the size field, so this is the room left for the body. In new
    // framing 8192 blocks make 65540 bytes, refused here before the cast below could turn them
    // into 4.
    if (size == 0 || size > MessageLimits::kBufferSize - message.getReadPos()) {
        g_logger.error("invalid packet size = {}", size);
        return std::nullopt;
    }
    return static_cast<uint16_t>(size);
}

bool MessageFraming::readFrameBody(InputMessage& message, const uint8_t* bytes, uint16_t count)
{
    if (unframe(message, bytes, count))
        return true;
    // Nothing of a refused frame stays readable.
    message.reset();
    return false;
}

bool MessageFraming::unframe(InputMessage& message, const uint8_t* bytes, uint16_t count)
{
    try {
        message.fillBuffer(bytes, count);
        bool compressed = false;
        // The word is checked before deciphering because its checksum covers the enciphered bytes;
        // inflating comes last because the compressed payload lies under the cipher.
        if (!checkWord(message, compressed))
            return false;
        if (m_xtea && !xteaDecrypt(message)) {
            g_logger.traceError("failed to decrypt message");
            return false;
        }
        return !compressed || m_inflater.inflate(message);
    } catch (const stdext::exception& e) {
        // A frame too short for its word, or too long for the buffer.
        g_logger.traceError(e.what());
        return false;
    }
}

bool MessageFraming::checkWord(InputMessage& message, bool& compressed) const
{
    if (m_sequenced) {
        // The rest of the number is not compared with anything.
        compressed = (message.getU32() & kCompressedBit) != 0;
        return true;
    }
    if (!m_checksum)
        return true;
    const uint32_t received = message.getU32();
    // Reading the word has moved the position past it, so the same bytes are summed as in frame.
    if (received == adler32Of(message.getReadBuffer(), static_cast<size_t>(message.getUnreadSize())))
        return true;
    const std::string header = hexDump(message.getBuffer().substr(0, message.getHeaderReserve() - message.getHeaderPos()));
    g_logger.traceError(fmt::format("got a network message with invalid checksum, header: {}, size: {}", header, message.getMessageSize()));
    return false;
}

bool MessageFraming::xteaDecrypt(InputMessage& message) const
{
    const auto encrypted = static_cast<uint32_t>(message.getUnreadSize());
    // NOTE: no blocks at all is refused too: not even the inner length or
    // the padding count could be read.
    if (encrypted == 0 || encrypted % Xtea::kBlockSize != 0) {
        g_logger.traceError("invalid encrypted network message");
        return false;
    }
    Xtea::decipher({message.getReadBuffer(), encrypted}, m_xteaKey);

    uint32_t payload = 0;
    if (generation() == FramingGeneration::Old) {
        payload = message.getU16();
        // With 16 deciphered bytes, an inner length of up to 14 passes.
        if (payload + 2 > encrypted) {
            g_logger.traceError("invalid decrypted network message");
            return false;
        }
    } else {
        const uint8_t padding = message.getU8();
        message.setPaddingSize(padding);
        if (padding + 1U > encrypted) {
            g_logger.traceError("invalid decrypted network message");
            return false;
        }
        payload = encrypted - 1 - padding;
    }
    // The size counts from the header, so the bytes already read are added. In old framing, 8 read
    // (size field, word, inner length) and a payload of 10 give 18, which drops the padding behind
    // it.
    message.setMessageSize(static_cast<uint32_t>(message.getReadSize()) + payload);
    return true;
}
