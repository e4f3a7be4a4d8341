/*
 * Keeps a message as one fixed buffer and three numbers: where its header starts, where the next
 * read starts, and how many bytes it has from the header on. Integers, strings and doubles pass
 * checkRead before the read position moves. A frame arrives through reset, setHeaderSize and
 * fillBuffer, and setMessageSize later cuts it to its payload; setBuffer loads a whole message at
 * once instead.
 */
#include "inputmessage.h"

#include "clientversion.h"
#include "crypt.h"
#include "rsakey.h"

#include <framework/core/exception.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include <boost/endian/conversion.hpp>

namespace {

constexpr std::string_view kEofReached = "InputMessage eof reached";
constexpr std::string_view kInputBufferFull = "InputMessage max buffer size reached";
// The wire carries a double as an unsigned value shifted up by this much.
constexpr uint32_t kDoubleBias = 0x7FFFFFFF;

}

InputMessage::InputMessage()
{
    reset();
}

InputMessage::~InputMessage() = default;

// The reserve follows the client version afresh on each call. The old bytes and the padding count
// stay; the size of 0 is what makes the message empty.
void InputMessage::reset()
{
    m_headerReserve = MessageLimits::headerReserveFor(clientVersion());
    m_headerPos = m_headerReserve;
    m_readPos = m_headerReserve;
    m_messageSize = 0;
}

void InputMessage::setBuffer(std::string_view bytes)
{
    // Done before the size check, so a text that is too long leaves an empty message.
    reset();
    if (bytes.size() > MessageLimits::kBufferSize - m_headerReserve)
        throw stdext::exception(kInputBufferFull);
    // An empty view may hold no pointer, which memcpy must not be given.
    if (!bytes.empty())
        std::memcpy(m_buffer.data() + m_headerReserve, bytes.data(), bytes.size());
    m_readPos += static_cast<uint32_t>(bytes.size());
    m_messageSize += static_cast<uint32_t>(bytes.size());
}

std::string_view InputMessage::getBuffer() const
{
    return {reinterpret_cast<const char*>(m_buffer.data()) + m_headerPos, m_messageSize};
}

void InputMessage::checkRead(int64_t count) const
{
    // With 6 message bytes and 2 of them read, a count of 4 passes and 5 throws.
    if (count < 0 || getReadSize() + count > m_messageSize || m_readPos + count > MessageLimits::kBufferSize)
        throw stdext::exception(kEofReached);
}

template<typename T>
T InputMessage::peek() const
{
    checkRead(sizeof(T));
    return boost::endian::endian_load<T, sizeof(T), boost::endian::order::little>(m_buffer.data() + m_readPos);
}

template<typename T>
T InputMessage::read()
{
    const T value = peek<T>();
    m_readPos += sizeof(T);
    return value;
}

// The widths the header's readers use.
template uint8_t InputMessage::peek<uint8_t>() const;
template uint16_t InputMessage::peek<uint16_t>() const;
template uint32_t InputMessage::peek<uint32_t>() const;
template uint64_t InputMessage::peek<uint64_t>() const;
template uint8_t InputMessage::read<uint8_t>();
template uint16_t InputMessage::read<uint16_t>();
template uint32_t InputMessage::read<uint32_t>();
template uint64_t InputMessage::read<uint64_t>();

std::string InputMessage::getString()
{
    const uint16_t length = peekU16();
    // Checked as a whole, so that a string cut short consumes nothing.
    checkRead(sizeof(uint16_t) + length);
    m_readPos += sizeof(uint16_t);
    std::string text(reinterpret_cast<const char*>(m_buffer.data()) + m_readPos, length);
    m_readPos += length;
    return text;
}

double InputMessage::getDouble()
{
    // All 5 bytes are checked at once, so a double cut short leaves its precision byte unread too.
    checkRead(sizeof(uint8_t) + sizeof(uint32_t));
    const uint8_t precision = getU8();
    // The unsigned subtraction wraps and the cast brings back the sign: with precision 2,
    // 0x80000095 gives 150, so 1.5, and 0x7FFFFFFE gives -1, so -0.01.
    const auto value = static_cast<int32_t>(getU32() - kDoubleBias);
    // 0.01 exactly for the common precision, rather than 10^-2 rounded.
    const double scale = precision == 2 ? 0.01 : std::pow(10.0, -static_cast<double>(precision));
    return value * scale;
}

std::vector<uint8_t> InputMessage::peekBytes(uint8_t count) const
{
    // Negative once the position lies past the end. Asking for 10 bytes with 4 unread returns 4
    // and does not throw.
    const int unread = getUnreadSize();
    if (unread <= 0)
        return {};
    const auto* first = m_buffer.data() + m_readPos;
    return {first, first + std::min<int>(count, unread)};
}

bool InputMessage::decryptRsa(int size)
{
    checkRead(size);
    const RsaKey& key = g_crypt.getRsaKey();
    if (!key.isSet())
        throw stdext::exception("rsa key not set");
    if (size != key.size() || !key.decrypt(std::span(m_buffer.data() + m_readPos, static_cast<size_t>(size))))
        return false;
    // By now the block is overwritten with its deciphered form, and this byte is consumed
    // whichever result is returned.
    return getU8() == 0;
}

void InputMessage::fillBuffer(const uint8_t* bytes, uint16_t count)
{
    // The bytes land at the read position while the size grows from the header, so the two agree
    // only if everything received before has been read.
    if (m_readPos + count > MessageLimits::kBufferSize || m_headerPos + m_messageSize + count > MessageLimits::kBufferSize)
        throw stdext::exception(kInputBufferFull);
    // An empty message may come without bytes at all (a null pointer).
    if (count > 0)
        std::memcpy(m_buffer.data() + m_readPos, bytes, count);
    m_messageSize += count;
}

void InputMessage::setHeaderSize(uint8_t size)
{
    if (size > m_headerReserve)
        throw stdext::exception("InputMessage header of {} bytes exceeds the reserve of {}", size, m_headerReserve);
    // With a reserve of 8, a size of 6 puts both positions at 2.
    m_headerPos = m_headerReserve - size;
    m_readPos = m_headerPos;
}

void InputMessage::setMessageSize(uint32_t size)
{
    if (m_headerPos + size > MessageLimits::kBufferSize)
        throw stdext::exception(kInputBufferFull);
    m_messageSize = size;
}
