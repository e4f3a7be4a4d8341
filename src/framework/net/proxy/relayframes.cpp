/*
 * Builds the frames sent to relays and cuts the bytes received from them into frames. The builders
 * share header, which writes the size and the three words, and append their payload after it. The
 * reader alternates between a size and a body of that size, and take moves it on after each read.
 * A data frame's message points into the reader's buffer, so it holds only until the next read
 * overwrites it.
 */
#include "relayframes.h"

namespace {

void putU16(std::vector<uint8_t>& bytes, uint16_t value)
{
    bytes.push_back(static_cast<uint8_t>(value));
    bytes.push_back(static_cast<uint8_t>(value >> 8));
}

void putU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

uint32_t u32At(const uint8_t* bytes)
{
    // Widened before shifting: a byte of 0x80 or more moved up 24 bits would not fit in a signed
    // int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
        static_cast<uint32_t>(bytes[3]) << 24;
}

uint16_t u16At(const uint8_t* bytes)
{
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

std::shared_ptr<std::vector<uint8_t>> header(size_t payloadSize, uint32_t sessionId, uint32_t packetId, uint32_t word)
{
    auto frame = std::make_shared<std::vector<uint8_t>>();
    frame->reserve(RelayFrames::kSizeField + RelayFrames::kWords + payloadSize);
    // Leaves out the size field itself: a ping's 4 payload bytes give 16. A payload of kMaxPayload
    // gives 65533, which still fits the 16 bits.
    putU16(*frame, static_cast<uint16_t>(RelayFrames::kWords + payloadSize));
    putU32(*frame, sessionId);
    putU32(*frame, packetId);
    putU32(*frame, word);
    return frame;
}

}

namespace RelayFrames {

Frame ping(uint32_t instanceId, uint32_t lastPing)
{
    // The 4 announces the bytes appended below; the two must agree or the receiver loses its place
    // in the stream.
    auto frame = header(4, 0, 0, instanceId);
    putU32(*frame, lastPing);
    return frame;
}

Frame openSession(uint32_t sessionId, uint16_t port)
{
    return header(0, sessionId, 0, port);
}

Frame closeSession(uint32_t sessionId)
{
    return header(0, sessionId, kClosedPacket, 0);
}

Frame data(uint32_t sessionId, uint32_t packetId, uint32_t acknowledgement, std::span<const uint8_t> payload)
{
    auto frame = header(payload.size(), sessionId, packetId, acknowledgement);
    frame->insert(frame->end(), payload.begin(), payload.end());
    return frame;
}

}

RelayFrameReader::Step RelayFrameReader::take(size_t count)
{
    return m_readingBody ? takeBody(count) : takeSize(count);
}

RelayFrameReader::Step RelayFrameReader::takeSize(size_t count)
{
    if (count < RelayFrames::kSizeField)
        return Step::Malformed;
    m_bodySize = u16At(m_buffer.data());
    // A smaller body could not hold the three words read later. The upper end needs no check, as
    // 65535 fits the 65536-byte buffer.
    if (m_bodySize < RelayFrames::kWords)
        return Step::Malformed;
    m_readingBody = true;
    return Step::Size;
}

RelayFrameReader::Step RelayFrameReader::takeBody(size_t count)
{
    m_readingBody = false;
    if (count < m_bodySize)
        return Step::Malformed;
    // The body was read over the size bytes at the start of the buffer, so its offsets count from
    // 0.
    const uint8_t* body = m_buffer.data();
    m_frame = RelayFrame{};
    m_frame.sessionId = u32At(body);
    m_frame.packetId = u32At(body + 4);
    m_frame.acknowledgement = u32At(body + 8);
    // Tested before the packet id, so session 0 is a pong whatever its other words hold.
    if (m_frame.sessionId == 0) {
        m_frame.kind = RelayFrame::Kind::Pong;
        return Step::Frame;
    }
    if (m_frame.packetId == RelayFrames::kClosedPacket) {
        m_frame.kind = RelayFrame::Kind::Closed;
        return Step::Frame;
    }
    // The game message: its u16 length, then that many bytes, within the body.
    if (m_bodySize < RelayFrames::kWords + RelayFrames::kSizeField)
        return Step::Malformed;
    const size_t length = u16At(body + RelayFrames::kWords);
    // A body of 20 bytes leaves 8 after the words: a length of 6 passes, 7 is malformed. The check
    // above keeps the subtraction from wrapping.
    if (RelayFrames::kSizeField + length > m_bodySize - RelayFrames::kWords)
        return Step::Malformed;
    m_frame.kind = RelayFrame::Kind::Data;
    m_frame.message = std::span<const uint8_t>(body + RelayFrames::kWords, RelayFrames::kSizeField + length);
    return Step::Frame;
}
