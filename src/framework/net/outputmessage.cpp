/*
 * Builds a message in one fixed buffer with two independent marks, the write position and the
 * message's end. Each write is checked, stored and then recorded by advance, which moves the
 * position and grows the size. Prepending instead moves the header position down while the end
 * stays put. A reset brings every mark back to the header reserve, and encryptRsa works on bytes
 * already written.
 */
#include "outputmessage.h"

#include "clientversion.h"
#include "crypt.h"
#include "rsakey.h"

#include <framework/core/exception.h>

#include <algorithm>
#include <cstring>

#include <boost/endian/conversion.hpp>

namespace {

constexpr std::string_view kOutputBufferFull = "OutputMessage max buffer size reached";
constexpr uint32_t kMaxStringLength = MessageLimits::kBufferSize;

}

// NOTE: the buffer is left uninitialised on purpose; see the header.
OutputMessage::OutputMessage()
{
    reset();
}

OutputMessage::~OutputMessage() = default;

OutputMessagePtr OutputMessage::create()
{
    return std::make_shared<OutputMessage>();
}

void OutputMessage::reset()
{
    // The client version is read here only, so a change of version reaches an existing message at
    // its next reset.
    m_headerReserve = MessageLimits::headerReserveFor(clientVersion());
    m_headerPos = m_headerReserve;
    m_writePos = m_headerReserve;
    m_writtenEnd = m_headerReserve;
    m_messageSize = 0;
}

void OutputMessage::setBuffer(std::string_view bytes)
{
    // Comes first, so bytes that do not fit throw and leave an empty message, not the old one.
    reset();
    addBytes(bytes);
}

// The view points into the message's own buffer, so later writes show through it.
std::string_view OutputMessage::getBuffer() const
{
    return {reinterpret_cast<const char*>(m_buffer.data()) + m_headerPos, m_messageSize};
}

void OutputMessage::checkWrite(int64_t count) const
{
    // The message grows by what is written wherever the write position
    // stands, so its end must fit as well as the bytes themselves.
    if (m_writePos + count > MessageLimits::kBufferSize || m_headerPos + m_messageSize + count > MessageLimits::kBufferSize)
        throw stdext::exception(kOutputBufferFull);
}

void OutputMessage::advance(uint32_t count)
{
    m_writtenEnd = std::max(m_writtenEnd, m_writePos + count);
    m_writePos += count;
    m_messageSize += count;
    // Writing after the position was moved back still grows the message. With a reserve of 8, a
    // U16 ends at 10; back at 8, a U8 makes the size 3 and the end 11, so byte 10, which nobody
    // wrote, is zeroed.
    coverUpTo(m_headerPos + m_messageSize);
}

void OutputMessage::coverUpTo(uint32_t end)
{
    if (end <= m_writtenEnd)
        return;
    std::memset(m_buffer.data() + m_writtenEnd, 0, end - m_writtenEnd);
    m_writtenEnd = end;
}

template<typename T>
void OutputMessage::add(T value)
{
    checkWrite(sizeof(T));
    boost::endian::endian_store<T, sizeof(T), boost::endian::order::little>(m_buffer.data() + m_writePos, value);
    advance(sizeof(T));
}

template<typename T>
void OutputMessage::prepend(T value)
{
    // A reserve of 8 takes two 32-bit fields, and a third throws.
    if (m_headerPos < sizeof(T))
        throw stdext::exception("OutputMessage header reserve of {} bytes exhausted", m_headerReserve);
    m_headerPos -= sizeof(T);
    m_messageSize += sizeof(T);
    boost::endian::endian_store<T, sizeof(T), boost::endian::order::little>(m_buffer.data() + m_headerPos, value);
}

// The widths the header's writers use.
template void OutputMessage::add<uint8_t>(uint8_t);
template void OutputMessage::add<uint16_t>(uint16_t);
template void OutputMessage::add<uint32_t>(uint32_t);
template void OutputMessage::add<uint64_t>(uint64_t);
template void OutputMessage::prepend<uint8_t>(uint8_t);
template void OutputMessage::prepend<uint16_t>(uint16_t);
template void OutputMessage::prepend<uint32_t>(uint32_t);

void OutputMessage::addString(std::string_view text)
{
    if (text.size() > kMaxStringLength)
        throw stdext::exception("string length > {}", kMaxStringLength);
    // Checks prefix and text together, so a text that does not fit leaves no lone length behind.
    // At most 65534 bytes of text pass, which keeps the 16-bit cast below from cutting the length.
    checkWrite(sizeof(uint16_t) + static_cast<int64_t>(text.size()));
    addU16(static_cast<uint16_t>(text.size()));
    addBytes(text);
}

void OutputMessage::addBytes(std::string_view bytes)
{
    checkWrite(static_cast<int64_t>(bytes.size()));
    std::memcpy(m_buffer.data() + m_writePos, bytes.data(), bytes.size());
    advance(static_cast<uint32_t>(bytes.size()));
}

void OutputMessage::addPaddingBytes(int count, uint8_t byte)
{
    if (count <= 0)
        return;
    checkWrite(count);
    std::memset(m_buffer.data() + m_writePos, byte, static_cast<size_t>(count));
    advance(static_cast<uint32_t>(count));
}

void OutputMessage::setMessageSize(uint32_t size)
{
    // Widened to 64 bits, since a size near the 32-bit limit would wrap and pass.
    if (m_headerPos + static_cast<uint64_t>(size) > MessageLimits::kBufferSize)
        throw stdext::exception(kOutputBufferFull);
    m_messageSize = size;
    coverUpTo(m_headerPos + size);
}

void OutputMessage::setWritePos(uint32_t position)
{
    if (position > MessageLimits::kBufferSize)
        throw stdext::exception(kOutputBufferFull);
    m_writePos = position;
    coverUpTo(position);
}

void OutputMessage::encryptRsa()
{
    const RsaKey& key = g_crypt.getRsaKey();
    if (!key.isSet())
        throw stdext::exception("rsa key not set");
    const auto size = static_cast<uint32_t>(key.size());
    // The block must lie inside the message, below the write position.
    if (m_messageSize < size || m_writePos < m_headerPos + size)
        throw stdext::exception("insufficient bytes in buffer to encrypt");
    // The block is the last key-sized run before the write position: with the header at 8, a
    // 128-byte key and the position at 136, bytes 8 to 135.
    if (!key.encrypt(std::span(m_buffer.data() + m_writePos - size, size)))
        throw stdext::exception("rsa encryption failed");
}
