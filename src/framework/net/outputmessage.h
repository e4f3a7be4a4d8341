#pragma once

// A message to send: the senders write its body after a header reserve, and
// the framing layer then prepends its header into that reserve in place.
// Integers are little-endian, strings carry a 16-bit length. Every write and
// every position or size a caller sets is checked against the buffer and
// raises stdext::exception when it does not fit.
//
// NOTE: the buffer is not cleared when a message is made. The message keeps
// track of how far it was written and zero-fills whatever a moved position
// or a larger size would otherwise expose, so what it sends was always
// written by its own caller.

#include "declarations.h"
#include "messagelimits.h"

#include <framework/lua/luaobject.h>

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

class OutputMessage : public LuaObject
{
public:
    OutputMessage();
    ~OutputMessage() override;

    static OutputMessagePtr create();

    void reset();
    void setBuffer(std::string_view bytes);
    // The message from its header position on.
    std::string_view getBuffer() const;

    void addU8(uint8_t value) { add(value); }
    void addU16(uint16_t value) { add(value); }
    void addU32(uint32_t value) { add(value); }
    void addU64(uint64_t value) { add(value); }
    void addString(std::string_view text);
    void addBytes(std::string_view bytes);
    // Nothing for a count of 0 or less.
    void addPaddingBytes(int count, uint8_t byte = 0);

    uint32_t getMessageSize() const { return m_messageSize; }
    void setMessageSize(uint32_t size);
    uint32_t getWritePos() const { return m_writePos; }
    void setWritePos(uint32_t position);

    // Enciphers, in place with the program's public RSA key, the key-sized
    // block that ends at the write position.
    void encryptRsa();

    // For the framing layer: header fields written below the message, into
    // the reserve.
    void prependU8(uint8_t value) { prepend(value); }
    void prependU16(uint16_t value) { prepend(value); }
    void prependU32(uint32_t value) { prepend(value); }
    uint32_t getHeaderPos() const { return m_headerPos; }
    // The whole message, for enciphering it in place.
    std::span<uint8_t> getMutableBuffer() { return {m_buffer.data() + m_headerPos, m_messageSize}; }

private:
    void checkWrite(int64_t count) const;
    // Records `count` bytes written at the write position.
    void advance(uint32_t count);
    // Zero-fills from the end of what was written up to `end`.
    void coverUpTo(uint32_t end);
    template<typename T>
    void add(T value);
    template<typename T>
    void prepend(T value);

    uint8_t m_headerReserve = 0;
    uint32_t m_headerPos = 0;
    // NOTE: positions and sizes may reach the buffer size, one more than 16
    // bits hold.
    uint32_t m_writePos = 0;
    uint32_t m_messageSize = 0;
    // Every byte from the header position up to here was written (or zeroed)
    // since the last reset.
    uint32_t m_writtenEnd = 0;
    std::array<uint8_t, MessageLimits::kBufferSize> m_buffer;
};
