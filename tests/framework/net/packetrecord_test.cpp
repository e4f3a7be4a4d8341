// The text form of recorded sessions: what a line holds, and how a record
// is read back, malformed parts included.

#include <framework/net/packetrecord.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::pair<int64_t, Bytes>> entries(const std::deque<RecordedPacket>& queue)
{
    std::vector<std::pair<int64_t, Bytes>> result;
    for (const RecordedPacket& packet : queue)
        result.emplace_back(packet.time, *packet.bytes);
    return result;
}

TEST(PacketRecordText, writesTheDirectionTheTimeAndLowerCaseHex)
{
    const Bytes bytes = {0x00, 0x0A, 0xFF, 0x14};
    EXPECT_EQ(PacketRecordText::formatLine('>', 1250, bytes), "> 1250 000aff14\n");
    EXPECT_EQ(PacketRecordText::formatLine('<', 0, {}), "< 0 \n");
}

TEST(PacketRecordText, decodesHexTwoCharactersAByte)
{
    const struct
    {
        const char* hex;
        Bytes bytes;
    } rows[] = {
        {"0aff", {0x0A, 0xFF}},
        {"ABcd", {0xAB, 0xCD}},
        // A last lone digit is a byte of its own.
        {"abc", {0xAB, 0x0C}},
        // The leading hex digit of a pair counts; a pair that starts with
        // anything else is 0.
        {"ag", {0x0A}},
        {"ga", {0x00}},
        {"-1zz", {0x00, 0x00}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(PacketRecordText::decodeHex(row.hex), row.bytes);
    }
}

TEST(PacketRecordText, sortsTheLinesByDirectionInFileOrder)
{
    const PacketRecord record = PacketRecordText::parse("< 0 0a\n> 10 01\n< 1000 0b\n? 5 ff\n>   20\t02\n");
    EXPECT_EQ(entries(record.received), (std::vector<std::pair<int64_t, Bytes>>{{0, {0x0A}}, {1000, {0x0B}}}));
    EXPECT_EQ(entries(record.sent), (std::vector<std::pair<int64_t, Bytes>>{{10, {0x01}}, {20, {0x02}}}));
}

TEST(PacketRecordText, stopsAtTheFirstLineThatCannotBeRead)
{
    const struct
    {
        const char* name;
        const char* text;
        size_t received;
    } rows[] = {
        {"a time that is no number", "< 0 0a\n< soon 0b\n< 20 0c\n", 1},
        {"a time beyond 64 bits", "< 0 0a\n< 99999999999999999999 0b\n", 1},
        {"a direction alone", "< 0 0a\n<\n< 20 0c\n", 1},
        {"nothing", "", 0},
        {"blanks only", " \n\t\n", 0},
        // As a stream reads it: the number ends where its digits do.
        {"a time glued to its bytes", "< 12ab\n", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PacketRecordText::parse(row.text).received.size(), row.received);
    }
}

TEST(PacketRecordText, dropsAMessageLargerThanABufferWithALoggedError)
{
    const std::string tooLarge((PacketRecordText::kMaxPacketSize + 1) * 2, 'a');
    const std::string largest(PacketRecordText::kMaxPacketSize * 2, 'a');
    const LogCapture log;
    const PacketRecord record = PacketRecordText::parse("< 0 " + tooLarge + "\n< 5 " + largest + "\n< 9 0c\n");
    ASSERT_EQ(record.received.size(), 2U);
    EXPECT_EQ(record.received[0].bytes->size(), PacketRecordText::kMaxPacketSize);
    EXPECT_EQ(record.received[1].time, 9);
    EXPECT_TRUE(log.saw("ERROR: Skipping record line 1: a message of 65529 bytes exceeds the 65528 a message holds")) << log.text();
}

// An empty message used to be read across its line end, taking the next
// line's direction for its bytes: every later line was read out of step.
TEST(PacketRecordText, anEmptyMessageRoundTripsAndTheLinesAfterItStayInStep)
{
    using Entries = std::vector<std::pair<int64_t, Bytes>>;
    const std::string text = PacketRecordText::formatLine('>', 0, {}) + "< 5 0a\n" + PacketRecordText::formatLine('<', 9, {}) +
        "> 12 0b\n"
        // As an editor that trims trailing blanks leaves it, at the end.
        "< 20";
    const PacketRecord record = PacketRecordText::parse(text);
    EXPECT_EQ(entries(record.received), (Entries{{5, {0x0A}}, {9, {}}, {20, {}}}));
    EXPECT_EQ(entries(record.sent), (Entries{{0, {}}, {12, {0x0B}}}));
}

TEST(PacketRecordText, dropsALineOfMoreItemsWithALoggedErrorAndReadsTheNext)
{
    const LogCapture log;
    const PacketRecord record = PacketRecordText::parse("< 0 0a 0b\r\n\r\n< 5 0c\r\n");
    EXPECT_EQ(entries(record.received), (std::vector<std::pair<int64_t, Bytes>>{{5, {0x0C}}}));
    EXPECT_TRUE(log.saw("ERROR: Skipping record line 1: more than a direction, a time and the bytes")) << log.text();
}

}
