/*
 * Checks how an incoming message is filled, read and kept inside its fixed buffer. Some tests load
 * bytes through messageOf and compare values, positions and error texts; the others drive the
 * setters directly. The room kept for the header depends on the client version, 8 bytes at 1404
 * and 7 at 1405, and is taken over at a reset. Tests that rely on it therefore set a
 * ScopedClientVersion before they create the message.
 */
#include "scopedclientversion.h"

#include <framework/core/exception.h>
#include <framework/net/inputmessage.h>

#include <support/thrownerror.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace std::string_literals;

// A message holding the bytes, read from their start.
std::shared_ptr<InputMessage> messageOf(const std::string& bytes)
{
    auto message = std::make_shared<InputMessage>();
    message->setBuffer(bytes);
    // setBuffer leaves the position behind the bytes. The reserve is asked for and not written as
    // a number, because it changes with the client version.
    message->setReadPos(message->getHeaderReserve());
    return message;
}

TEST(InputMessage, readsEveryWidthLittleEndian)
{
    // The s suffix keeps the zero bytes. The lowest byte comes first, so 02 03 reads as 0x0302,
    // and a string has a two-byte length in front. Together 1 + 2 + 4 + 8 + 7 + 2 = 24 bytes, the
    // read size expected at the end.
    const auto message =
        messageOf("\x01"s + "\x02\x03"s + "\x04\x05\x06\x07"s + "\x08\x09\x0a\x0b\x0c\x0d\x0e\xff"s + "\x05\x00hello"s + "\x00\x00"s);
    EXPECT_EQ(message->getU8(), 0x01);
    EXPECT_EQ(message->peekU16(), 0x0302);
    EXPECT_EQ(message->getU16(), 0x0302);
    EXPECT_EQ(message->peekU32(), 0x07060504U);
    EXPECT_EQ(message->getU32(), 0x07060504U);
    EXPECT_EQ(message->peekU64(), 0xff0e0d0c0b0a0908ULL);
    EXPECT_EQ(message->getU64(), 0xff0e0d0c0b0a0908ULL);
    EXPECT_EQ(message->getString(), "hello");
    EXPECT_EQ(message->getString(), "");
    EXPECT_TRUE(message->eof());
    EXPECT_EQ(message->getReadSize(), 24);
    EXPECT_EQ(message->getUnreadSize(), 0);
}

// A failed read must change nothing. For the double, the precision byte is present but only three
// of the four value bytes are, and the position must still end up in front of the precision.
TEST(InputMessage, readsPastTheEndRaiseAndKeepThePosition)
{
    const struct
    {
        const char* name;
        std::string bytes;
        std::function<void(InputMessage&)> read;
    } rows[] = {
        {"u8 of nothing", "", [](InputMessage& m) { m.getU8(); }},
        {"u16 of 1", "\x01", [](InputMessage& m) { m.getU16(); }},
        {"u32 of 3", "\x01\x02\x03", [](InputMessage& m) { m.getU32(); }},
        {"peek u64 of 7", "1234567", [](InputMessage& m) { m.peekU64(); }},
        {"string length of 1", "\x05", [](InputMessage& m) { m.getString(); }},
        {"string cut short",
            "\x05\x00"
            "abcd",
            [](InputMessage& m) { m.getString(); }},
        {"double without its value", "\x02\x01\x02\x03", [](InputMessage& m) { m.getDouble(); }},
        {"rsa block longer than the message", "\x00\x01", [](InputMessage& m) { m.decryptRsa(3); }},
        {"rsa block of negative size", "\x00\x01", [](InputMessage& m) { m.decryptRsa(-1); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto message = messageOf(row.bytes);
        const uint32_t position = message->getReadPos();
        EXPECT_EQ(errorOf([&] { row.read(*message); }), "InputMessage eof reached");
        EXPECT_EQ(message->getReadPos(), position);
    }
}

// The value is stored with 0x7FFFFFFF added and is divided by ten to the power of the precision:
// with precision 2, an excess of 150 gives 1.5, and a stored 0 gives -2147483647 / 100.
TEST(InputMessage, getDoubleScalesTheBiasedValue)
{
    const struct
    {
        uint8_t precision;
        uint32_t value;
        double expected;
    } rows[] = {
        {2, 0x7FFFFFFFU + 150, 1.5},
        {2, 0, -21474836.47},
        {2, 0x7FFFFFFF, 0.0},
        {0, 0x7FFFFFFFU + 42, 42.0},
        {3, 0x7FFFFFFFU - 1500, -1.5},
        // The difference wraps to the most negative 32-bit value.
        {1, 0xFFFFFFFF, -214748364.8},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Writes the precision, then the value with its lowest byte first, as the reader expects.
        std::string bytes(1, static_cast<char>(row.precision));
        for (int shift = 0; shift < 32; shift += 8)
            bytes += static_cast<char>(row.value >> shift & 0xFF);
        const auto message = messageOf(bytes);
        EXPECT_DOUBLE_EQ(message->getDouble(), row.expected);
        EXPECT_TRUE(message->eof());
    }
}

TEST(InputMessage, peekBytesCopiesAtMostTheUnreadBytes)
{
    const struct
    {
        size_t unread;
        uint8_t asked;
        size_t expected;
    } rows[] = {{300, 16, 16}, {5, 16, 5}, {0, 16, 0}, {20, 0, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.unread);
        std::string bytes;
        // Two extra bytes go in front and are skipped, so a peek that began at the message's start
        // would show 0 and not 2.
        for (size_t i = 0; i < row.unread + 2; ++i)
            bytes += static_cast<char>(i);
        const auto message = messageOf(bytes);
        message->skipBytes(2);
        const std::vector<uint8_t> peeked = message->peekBytes(row.asked);
        ASSERT_EQ(peeked.size(), row.expected);
        for (size_t i = 0; i < peeked.size(); ++i)
            EXPECT_EQ(peeked[i], static_cast<uint8_t>(i + 2));
        // Still only the two skipped bytes: peeking does not move the position.
        EXPECT_EQ(message->getReadSize(), 2);
    }
}

TEST(InputMessage, setBufferLeavesTheBytesReadUntilThePositionMovesBack)
{
    InputMessage message;
    message.setBuffer("\x07\x00\x08"s);
    EXPECT_TRUE(message.eof());
    EXPECT_EQ(message.getMessageSize(), 3U);
    EXPECT_EQ(message.getBuffer(), "\x07\x00\x08"s);
    message.setReadPos(message.getHeaderReserve());
    EXPECT_EQ(message.getU16(), 7);
    EXPECT_EQ(message.getU8(), 8);
}

// A changed version alone leaves an existing message as it is; the reset takes over the new
// reserve and clears position and size with it.
TEST(InputMessage, headerReserveFollowsTheClientVersionAtEachReset)
{
    ScopedClientVersion version(1404);
    InputMessage message;
    EXPECT_EQ(message.getHeaderReserve(), 8);
    EXPECT_EQ(message.getReadPos(), 8U);
    version.set(1405);
    EXPECT_EQ(message.getHeaderReserve(), 8);
    message.reset();
    EXPECT_EQ(message.getHeaderReserve(), 7);
    EXPECT_EQ(message.getHeaderPos(), 7U);
    EXPECT_EQ(message.getReadPos(), 7U);
    EXPECT_EQ(message.getMessageSize(), 0U);
}

TEST(InputMessage, bytesBeyondTheBufferAreRefused)
{
    ScopedClientVersion version(1404);
    // With 8 bytes reserved this fills the buffer exactly, so a single byte more has to be
    // refused.
    const std::string largest(MessageLimits::kBufferSize - 8, 'x');
    InputMessage message;
    message.setBuffer(largest);
    EXPECT_EQ(message.getReadPos(), MessageLimits::kBufferSize);
    EXPECT_EQ(errorOf([&] { message.setBuffer(largest + "x"); }), "InputMessage max buffer size reached");

    // The last byte of the buffer can be read; a read beyond it cannot, even
    // where the message size would allow it.
    message.setBuffer(largest);
    message.setReadPos(MessageLimits::kBufferSize - 1);
    EXPECT_EQ(message.getU8(), 'x');
    message.setReadPos(MessageLimits::kBufferSize - 1);
    EXPECT_EQ(errorOf([&] { message.getU16(); }), "InputMessage eof reached");
    message.setReadPos(8);
    // Skipping past the end raises nothing by itself; the next read does. A position of 16 bits
    // would wrap 8 + 65535 to 7, and that read would succeed.
    message.skipBytes(65535);
    EXPECT_EQ(errorOf([&] { message.getU8(); }), "InputMessage eof reached");
    EXPECT_TRUE(message.peekBytes(16).empty());
}

TEST(InputMessage, fillBufferAppendsTheNextUnreadBytesWithinTheBuffer)
{
    ScopedClientVersion version(1404);
    InputMessage message;
    // Opens two bytes in front of the reserve's end, so the header lands there and the body starts
    // at position 8.
    message.setHeaderSize(2);
    const uint8_t header[] = {0x03, 0x00};
    message.fillBuffer(header, 2);
    EXPECT_EQ(message.getU16(), 3);
    const uint8_t body[] = {'a', 'b', 'c'};
    message.fillBuffer(body, 3);
    EXPECT_EQ(message.getUnreadSize(), 3);
    EXPECT_EQ(message.getBuffer(),
        "\x03\x00"
        "abc"s);

    // Unread bytes still count: the message's end must stay inside the buffer.
    const std::vector<uint8_t> big(MessageLimits::kBufferSize - 8, 0);
    // The three body bytes are unread again, so new bytes would start at 11. Counted from 8 they
    // would just fit; counted from 11 they end 3 bytes too far.
    message.setReadPos(8);
    EXPECT_EQ(errorOf([&] { message.fillBuffer(big.data(), static_cast<uint16_t>(big.size())); }), "InputMessage max buffer size reached");
    EXPECT_EQ(message.getMessageSize(), 5U);
}

TEST(InputMessage, headerAndSizeSettersStayInsideTheBuffer)
{
    ScopedClientVersion version(1405);
    InputMessage message;
    EXPECT_EQ(errorOf([&] { message.setHeaderSize(8); }), "InputMessage header of 8 bytes exceeds the reserve of 7");
    // A header as large as the reserve moves the message's start to 0, and only then can its size
    // be the whole buffer.
    message.setHeaderSize(7);
    EXPECT_EQ(message.getHeaderPos(), 0U);
    message.setMessageSize(MessageLimits::kBufferSize);
    EXPECT_EQ(message.getBuffer().size(), MessageLimits::kBufferSize);
    message.reset();
    // After the reset the message starts at 7, so this size would end one byte past the buffer.
    EXPECT_EQ(errorOf([&] { message.setMessageSize(MessageLimits::kBufferSize - 6); }), "InputMessage max buffer size reached");
    EXPECT_EQ(message.getMessageSize(), 0U);
}

}
