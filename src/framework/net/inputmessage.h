#pragma once

// One received frame, read field by field. The framing layer fills it behind
// a header reserve and checks and deciphers it in place; parsers and scripts
// then read little-endian integers and strings with a 16-bit length. Every
// read is checked against the message size and the buffer, and a failed one
// raises stdext::exception without moving the read position.

#include "messagelimits.h"

#include <framework/lua/luaobject.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class InputMessage : public LuaObject
{
public:
    InputMessage();
    ~InputMessage() override;

    void reset();
    // Copies the bytes behind the header reserve and leaves the read position
    // after them: the message reads as consumed until setReadPos moves back.
    void setBuffer(std::string_view bytes);
    // The message from its header position on.
    std::string_view getBuffer() const;

    uint8_t getU8() { return read<uint8_t>(); }
    uint16_t getU16() { return read<uint16_t>(); }
    uint32_t getU32() { return read<uint32_t>(); }
    uint64_t getU64() { return read<uint64_t>(); }
    uint8_t peekU8() const { return peek<uint8_t>(); }
    uint16_t peekU16() const { return peek<uint16_t>(); }
    uint32_t peekU32() const { return peek<uint32_t>(); }
    uint64_t peekU64() const { return peek<uint64_t>(); }
    std::string getString();
    // A precision byte p and a 32-bit value v biased by 0x7FFFFFFF: the value
    // (v - 0x7FFFFFFF) scaled by 10^-p.
    double getDouble();
    // Up to `count` of the unread bytes, without reading them.
    std::vector<uint8_t> peekBytes(uint8_t count) const;

    // Neither is checked: every later read is.
    void skipBytes(uint16_t count) { m_readPos += count; }
    void setReadPos(uint32_t position) { m_readPos = position; }
    uint32_t getReadPos() const { return m_readPos; }
    int getReadSize() const { return static_cast<int>(m_readPos) - static_cast<int>(m_headerPos); }
    int getUnreadSize() const { return static_cast<int>(m_messageSize) - getReadSize(); }
    uint32_t getMessageSize() const { return m_messageSize; }
    bool eof() const { return getReadSize() >= static_cast<int>(m_messageSize); }

    // Deciphers the `size` bytes at the read position in place with the
    // program's private RSA key, then reads one byte: true when that byte is
    // 0. False when the size is not the key's or the key cannot decipher.
    bool decryptRsa(int size);

    // For the framing layer. Appends received bytes at the read position,
    // where they become the next unread ones.
    void fillBuffer(const uint8_t* bytes, uint16_t count);
    // Moves the header and read positions `size` bytes below the reserve,
    // so that a header of that size ends exactly at it.
    void setHeaderSize(uint8_t size);
    // Cuts or extends the message; it must stay inside the buffer.
    void setMessageSize(uint32_t size);
    uint32_t getHeaderPos() const { return m_headerPos; }
    uint8_t getHeaderReserve() const { return m_headerReserve; }
    // The unread bytes, for deciphering in place.
    uint8_t* getReadBuffer() { return m_buffer.data() + m_readPos; }
    uint8_t getPaddingSize() const { return m_paddingSize; }
    void setPaddingSize(uint8_t size) { m_paddingSize = size; }

private:
    void checkRead(int64_t count) const;
    template<typename T>
    T peek() const;
    template<typename T>
    T read();

    uint8_t m_headerReserve = 0;
    uint32_t m_headerPos = 0;
    // NOTE: positions and sizes may reach the buffer size, one more than 16
    // bits hold.
    uint32_t m_readPos = 0;
    uint32_t m_messageSize = 0;
    uint8_t m_paddingSize = 0;
    std::array<uint8_t, MessageLimits::kBufferSize> m_buffer{};
};
