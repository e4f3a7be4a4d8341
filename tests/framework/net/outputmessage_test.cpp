/*
 * Checks how OutputMessage lays bytes into its fixed buffer. Payload is written forward from a
 * start position that leaves room for a header, prepends fill that room backwards, and getBuffer
 * returns what lies between the two ends. The start position follows the client version when a
 * message is made or reset, so tests that count absolute positions first set a version (8 bytes of
 * room for 1404, 7 for 1405). errorOf hands back the text of a raised error, which lets a test go
 * on with the same message.
 */
#include "scopedclientversion.h"

#include <framework/core/exception.h>
#include <framework/net/outputmessage.h>

#include <support/thrownerror.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using namespace std::string_literals;

TEST(OutputMessage, writesEveryWidthLittleEndian)
{
    const struct
    {
        const char* name;
        std::function<void(OutputMessage&)> write;
        // Expected bytes that hold a zero need the s suffix: a std::string built from a plain
        // literal ends at the first null.
        std::string bytes;
    } rows[] = {
        {"u8", [](OutputMessage& m) { m.addU8(0xAB); }, "\xab"},
        {"u16", [](OutputMessage& m) { m.addU16(0x0102); }, "\x02\x01"},
        {"u32", [](OutputMessage& m) { m.addU32(0x01020304); }, "\x04\x03\x02\x01"},
        {"u64", [](OutputMessage& m) { m.addU64(0x0102030405060708ULL); }, "\x08\x07\x06\x05\x04\x03\x02\x01"},
        {"string", [](OutputMessage& m) { m.addString("hi"); }, "\x02\x00hi"s},
        {"empty string", [](OutputMessage& m) { m.addString(""); }, "\x00\x00"s},
        {"bytes", [](OutputMessage& m) { m.addBytes("\x00\x01"s); }, "\x00\x01"s},
        {"padding", [](OutputMessage& m) { m.addPaddingBytes(3, 0x33); }, "\x33\x33\x33"},
        {"padding of 0", [](OutputMessage& m) { m.addPaddingBytes(0, 0x33); }, ""},
        {"negative padding", [](OutputMessage& m) { m.addPaddingBytes(-4, 0x33); }, ""},
        {"set buffer",
            [](OutputMessage& m) {
                m.addU8(1);
                m.setBuffer("xyz");
            },
            "xyz"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const OutputMessagePtr message = OutputMessage::create();
        // The start depends on the client version in force, which this test does not set, so
        // positions are compared relative to it.
        const uint32_t start = message->getWritePos();
        row.write(*message);
        EXPECT_EQ(message->getBuffer(), row.bytes);
        EXPECT_EQ(message->getMessageSize(), row.bytes.size());
        EXPECT_EQ(message->getWritePos(), start + row.bytes.size());
    }
}

TEST(OutputMessage, writesBeyondTheBufferRaise)
{
    ScopedClientVersion version(1404);
    OutputMessage message;
    // Starts at 8 and adds 65536 - 9 bytes, which leaves one free byte at 65535. The two-byte
    // write must fail whole, without moving the position, and a one-byte write then still fits.
    message.addPaddingBytes(static_cast<int>(MessageLimits::kBufferSize) - 9, 0);
    EXPECT_EQ(message.getWritePos(), 65535U);
    EXPECT_EQ(errorOf([&] { message.addU16(1); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(message.getWritePos(), 65535U);
    message.addU8(1);
    EXPECT_EQ(message.getWritePos(), MessageLimits::kBufferSize);
    EXPECT_EQ(errorOf([&] { message.addU8(1); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(errorOf([&] { message.addPaddingBytes(1, 0); }), "OutputMessage max buffer size reached");

    message.reset();
    EXPECT_EQ(errorOf([&] { message.addString(std::string(65537, 'x')); }), "string length > 65536");
    // The length itself is allowed, but its 2-byte prefix makes 65529 bytes where 65528 are free
    // after the reserve. The size of 0 below shows that no prefix is left behind.
    EXPECT_EQ(errorOf([&] { message.addString(std::string(65527, 'x')); }), "OutputMessage max buffer size reached");
    EXPECT_EQ(message.getMessageSize(), 0U);
}

TEST(OutputMessage, headerReserveFollowsTheClientVersionAtEachReset)
{
    ScopedClientVersion version(1404);
    OutputMessage message;
    EXPECT_EQ(message.getWritePos(), 8U);
    version.set(1405);
    EXPECT_EQ(message.getWritePos(), 8U);
    message.reset();
    EXPECT_EQ(message.getWritePos(), 7U);
    EXPECT_EQ(message.getHeaderPos(), 7U);
}

TEST(OutputMessage, prependsFillTheReserveAndNoMore)
{
    ScopedClientVersion version(1405);
    OutputMessage message;
    message.addU8(0xEE);
    message.prependU8(0x01);
    message.prependU16(0x0302);
    // 1 + 2 + 4 bytes use up the reserve of 7. Each prepend goes in front of the one before it,
    // little endian, so the last one made comes first in the buffer.
    message.prependU32(0x07060504);
    EXPECT_EQ(message.getHeaderPos(), 0U);
    EXPECT_EQ(message.getBuffer(), "\x04\x05\x06\x07\x02\x03\x01\xee"s);
    // The old framing's 8-byte header does not fit a reserve of 7.
    EXPECT_EQ(errorOf([&] { message.prependU8(0); }), "OutputMessage header reserve of 7 bytes exhausted");
    EXPECT_EQ(message.getMessageSize(), 8U);
}

TEST(OutputMessage, setPositionsAndSizesStayInsideTheBuffer)
{
    ScopedClientVersion version(1404);
    OutputMessage message;
    EXPECT_EQ(errorOf([&] { message.setWritePos(MessageLimits::kBufferSize + 1); }), "OutputMessage max buffer size reached");
    // The size counts from the start at 8, so 65536 - 7 would end one byte past the buffer.
    EXPECT_EQ(errorOf([&] { message.setMessageSize(MessageLimits::kBufferSize - 7); }), "OutputMessage max buffer size reached");
    message.setMessageSize(MessageLimits::kBufferSize - 8);
    EXPECT_EQ(message.getBuffer().size(), MessageLimits::kBufferSize - 8);

    // A write moved back still grows the message, whose end must fit too.
    message.reset();
    message.addPaddingBytes(static_cast<int>(MessageLimits::kBufferSize) - 8, 1);
    message.setWritePos(8);
    EXPECT_EQ(errorOf([&] { message.addU8(2); }), "OutputMessage max buffer size reached");
}

TEST(OutputMessage, sendsNoByteItsCallerDidNotWrite)
{
    ScopedClientVersion version(1404);
    OutputMessage message;
    // Fills the buffer with a visible value, so that stale bytes would show up in the messages
    // below.
    message.addPaddingBytes(64, 0xFF);

    message.reset();
    message.addU8(0x11);
    message.setMessageSize(6);
    EXPECT_EQ(message.getBuffer(), "\x11\x00\x00\x00\x00\x00"s);

    message.reset();
    // Skips positions 8 to 11, which must read as zeros and not as the old 0xFF.
    message.setWritePos(12);
    message.addU8(0x22);
    message.setMessageSize(5);
    EXPECT_EQ(message.getBuffer(), "\x00\x00\x00\x00\x22"s);

    // Patching an earlier field moves back without losing what follows.
    message.reset();
    message.addU16(0);
    message.addU8(0x33);
    message.setWritePos(8);
    message.addU16(0x0201);
    // Rewriting two bytes has grown the size from 3 to 5, so the position goes back to the end, 8
    // + 3, and the size is set to 3.
    message.setWritePos(11);
    message.setMessageSize(3);
    EXPECT_EQ(message.getBuffer(), "\x01\x02\x33"s);
}

}
