// The wire format on its own, message buffer to message buffer: what the
// client frames is checked against byte vectors and against the test peer's
// own decoder, and what the peer frames must come out of the client whole,
// or be refused with its reason logged.

#include "scopedclientversion.h"

#include <framework/net/inputmessage.h>
#include <framework/net/messageframing.h>
#include <framework/net/messagelimits.h>
#include <framework/net/outputmessage.h>
#include <support/gameframecodec.h>
#include <support/logcapture.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// Checks message framing in both directions by pairing the client's side, wrapped in Framing, with
// a GameFrameCodec playing the peer. Versions below 1405 use the old framing and the rest the new
// one. Both ends are set up from the same version, switches and key. Sequence numbers, the
// compression mode and the stream history live in these objects from one message to the next, so
// table rows get fresh ones and the frames of a pair must be read in the order they were made.
// Refusals are judged by an empty result together with the captured log.
constexpr uint16_t kFirstNewFramingVersion = 1405;
constexpr std::array<uint32_t, 4> kFramingKey = {0x00010203, 0x04050607, 0x08090A0B, 0x0C0D0E0F};

std::string hex(std::string_view bytes)
{
    std::string text;
    // The cast keeps bytes from 0x80 up at two digits: 0xaf must give "af", while a signed char
    // would be formatted as a negative number.
    for (const char byte : bytes)
        text += fmt::format("{:02x}", static_cast<uint8_t>(byte));
    return text;
}

struct FramingSwitches
{
    bool checksum = false;
    bool sequenced = false;
    bool xtea = false;
};

// 1404 still gives Old, 1405 is the first to give New.
GameFraming::Generation generationOf(uint16_t version)
{
    return version < kFirstNewFramingVersion ? GameFraming::Generation::Old : GameFraming::Generation::New;
}

// The key is passed even when xtea is off, just as Framing sets it without condition, so the
// switch alone decides whether blocks are enciphered.
GameFraming peerFraming(uint16_t version, FramingSwitches switches)
{
    return {.generation = generationOf(version),
        .checksum = switches.checksum,
        .sequenced = switches.sequenced,
        .xtea = switches.xtea,
        .key = kFramingKey};
}

// The client's framing with its switches, over the client version.
class Framing
{
public:
    // m_version is the first member, so the client version is in place before the framing and the
    // message are constructed, and it goes away after them. Keep that order of declaration.
    Framing(uint16_t version, FramingSwitches switches) : m_version(version)
    {
        // Setting the key does not turn XTEA on: the rows without the switch expect their bytes in
        // the clear.
        m_framing.setXteaKey(kFramingKey);
        if (switches.checksum)
            m_framing.enableChecksum();
        if (switches.sequenced)
            m_framing.enableSequenced();
        if (switches.xtea)
            m_framing.enableXtea();
    }

    // Each call frames a new message, but m_framing lives on, so a second call on a sequenced
    // client carries the next number. The result is copied because getBuffer() gives a view into
    // the local message.
    std::string frame(std::string_view body)
    {
        OutputMessage message;
        message.addBytes(body);
        m_framing.frame(message);
        return std::string(message.getBuffer());
    }

    // The payload of one whole frame; none when the client refuses it.
    std::optional<std::string> receive(std::string_view frame)
    {
        // Mirrors a connection's two reads: first the two bytes of the size field, then the rest.
        // Preparing comes first, since it readies the message for the header the switches call
        // for. The frame must hold at least two bytes, and what follows them must fit in 16 bits.
        m_framing.prepareReceive(m_message);
        const auto* bytes = reinterpret_cast<const uint8_t*>(frame.data());
        // The field counts bytes in the old framing and 8-byte blocks in the new one, where the
        // four bytes of checksum or word come on top: 02 00 gives 2 * 8 + 4 = 20, the rest of a
        // 22-byte frame. A size of zero or one beyond the buffer ends here.
        const std::optional<uint16_t> size = m_framing.readFrameSize(m_message, bytes, 2);
        if (!size)
            return std::nullopt;
        EXPECT_EQ(*size, frame.size() - 2) << "the size field must count exactly the rest of the frame";
        if (!m_framing.readFrameBody(m_message, bytes + 2, static_cast<uint16_t>(frame.size() - 2))) {
            EXPECT_EQ(m_message.getUnreadSize(), 0) << "nothing of a refused frame may stay readable";
            return std::nullopt;
        }
        return payload();
    }

    // The buffer view still begins with the header, so the bytes already read are cut off and the
    // unread rest is left.
    std::string payload() const { return std::string(m_message.getBuffer().substr(static_cast<size_t>(m_message.getReadSize()))); }

    MessageFraming& framing() { return m_framing; }
    InputMessage& message() { return m_message; }

private:
    ScopedClientVersion m_version;
    MessageFraming m_framing;
    InputMessage m_message;
};

// One row serves both directions: body must become frame when sent, and frame must give body back
// when received. The body holds raw bytes, the frame is written in hex.
struct VectorCase
{
    const char* name;
    uint16_t version;
    FramingSwitches switches;
    std::string body;
    std::string frame;
    // The received header's length: it ends exactly at the reserve.
    uint8_t headerSize;
};

// The lengths are picked for the padding. Old framing puts a two-byte length before the body: 2 +
// 3 = 5, so three bytes fill a block. New framing puts one count byte there: 1 + 10 = 11 needs
// five more to reach 16, and 1 + 7 = 8 needs none. The strings must stand above kVectors, which
// copies them during initialisation in file order.
const std::string kThreeBytes = "\x01\x02\x03"s;
const std::string kTenBytes = "\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13"s;
const std::string kSevenBytes = "\x01\x02\x03\x04\x05\x06\x07"s;

// Numbers are little-endian. In the second row the size is 4 + 3 = 7, and the checksum is the
// Adler-32 of 01 02 03: the low half is 1 + 1 + 2 + 3 = 7, the high half 2 + 4 + 7 = 13, giving 07
// 00 0d 00. headerSize counts the size field, the checksum's four bytes if that switch is on, and
// the inner length or padding count. A sequence word adds nothing to it, which is why "old,
// sequenced" has 2 and not 6.
const VectorCase kVectors[] = {
    {"old, bare", kOldVersion, {}, kThreeBytes, "0300010203", 2},
    {"old, checksum", kOldVersion, {.checksum = true}, kThreeBytes, "070007000d00010203", 6},
    {"old, sequenced", kOldVersion, {.sequenced = true}, kThreeBytes, "070000000000010203", 2},
    {"old, sequenced wins over checksum", kOldVersion, {.checksum = true, .sequenced = true}, kThreeBytes, "070000000000010203", 6},
    {"old, xtea", kOldVersion, {.xtea = true}, kThreeBytes, "0800afefe1f977c78e40", 4},
    // Inner length 3, three zero bytes of padding, the checksum of the 8
    // enciphered bytes, length 12: 14 bytes.
    {"old, xtea and checksum", kOldVersion, {.checksum = true, .xtea = true}, kThreeBytes, "0c008505b91bafefe1f977c78e40", 8},
    {"old, xtea and sequenced", kOldVersion, {.sequenced = true, .xtea = true}, kThreeBytes, "0c0000000000afefe1f977c78e40", 4},
    // Padding count 5, five zero bytes, 16 enciphered bytes, the sequence
    // number, block count 2: 22 bytes.
    {"new, xtea and sequenced", kFirstNewFramingVersion, {.sequenced = true, .xtea = true}, kTenBytes, "020000000000cd70762f215da39c07607f09e8b1a29f",
        3},
    {"new, xtea and checksum", kFirstNewFramingVersion, {.checksum = true, .xtea = true}, kTenBytes, "02006907413bcd70762f215da39c07607f09e8b1a29f", 7},
    {"new, seven bytes need no padding", kFirstNewFramingVersion, {.sequenced = true, .xtea = true}, kSevenBytes, "0100000000004309eff4c7d55dc9", 3},
    {"new, blocks in the clear", kFirstNewFramingVersion, {.sequenced = true}, kTenBytes, "020000000000050a0b0c0d0e0f101112130000000000", 3},
};

TEST(MessageFraming, framesEachGenerationAndSwitchAsTheByteVectors)
{
    for (const VectorCase& row : kVectors) {
        SCOPED_TRACE(row.name);
        Framing client(row.version, row.switches);
        const std::string frame = client.frame(row.body);
        EXPECT_EQ(hex(frame), row.frame);

        GameFrameCodec peer(peerFraming(row.version, row.switches));
        // The peer takes its frame off the front of the string, so it gets a copy, and an empty
        // rest proves that the size field covered the whole frame.
        std::string stream = frame;
        EXPECT_EQ(peer.takeClientFrame(stream), row.body);
        EXPECT_TRUE(stream.empty());
        // The text after << is evaluated only when the expectation fails, so front() is not called
        // on an empty list.
        EXPECT_TRUE(peer.problems().empty()) << peer.problems().front();
    }
}

TEST(MessageFraming, readsTheByteVectorsWithTheHeaderEndingAtTheReserve)
{
    for (const VectorCase& row : kVectors) {
        SCOPED_TRACE(row.name);
        // NOTE: without XTEA the new framing's receiver leaves the padding
        // count and the padding in the payload; only enciphered blocks are
        // opened.
        if (row.version >= kFirstNewFramingVersion && !row.switches.xtea)
            continue;
        Framing client(row.version, row.switches);
        std::string frame;
        // Two hex digits make one byte: "0300010203" becomes the five bytes 03 00 01 02 03.
        for (size_t at = 0; at < std::string_view(row.frame).size(); at += 2)
            frame += static_cast<char>(std::stoul(std::string(row.frame).substr(at, 2), nullptr, 16));
        EXPECT_EQ(client.receive(frame), row.body);
        // The header grows backwards from a fixed reserve, so its start shows how many bytes the
        // switches claimed: with XTEA and checksum in the old framing, 2 + 4 + 2 = 8 before the
        // reserve.
        EXPECT_EQ(client.message().getHeaderPos(), client.message().getHeaderReserve() - row.headerSize);
    }
}

TEST(MessageFraming, numbersSentMessagesFromZeroAndNeverMarksThem)
{
    for (const uint16_t version : {kOldVersion, kFirstNewFramingVersion}) {
        SCOPED_TRACE(version);
        Framing client(version, {.sequenced = true, .xtea = true});
        GameFrameCodec peer(peerFraming(version, {.sequenced = true, .xtea = true}));
        // All three frames are joined before the peer reads any, so it also has to find each
        // border from the size field.
        std::string stream;
        for (int i = 0; i < 3; ++i)
            stream += client.frame("message " + std::to_string(i));
        // The counter holds the number of the next message: after 0, 1 and 2 it stands at 3.
        EXPECT_EQ(client.framing().getSendSequence(), 3U);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(peer.takeClientFrame(stream), "message " + std::to_string(i));
        // The peer checks 0, 1, 2 and that bit 31 stays clear.
        EXPECT_TRUE(peer.problems().empty()) << peer.problems().front();
    }
}

TEST(MessageFraming, paddingFollowsTheLastByteWhereverTheWriterStopped)
{
    // The Framing helper is not used here because the test has to move the write position between
    // filling the message and framing it.
    const ScopedClientVersion version(kFirstNewFramingVersion);
    MessageFraming framing;
    framing.enableSequenced();
    OutputMessage message;
    message.addBytes("abcdef");
    // Six bytes are written but the position is put back after the second. The padding has to
    // follow the message's size: 1 + 6 = 7 leaves one zero byte, placed after "f". Padded from the
    // write position, it would land on "c". XTEA stays off so that the bytes can be read in the
    // result.
    message.setWritePos(message.getHeaderPos() + 2);
    framing.frame(message);
    EXPECT_EQ(hex(message.getBuffer()),
        "010000000000"
        "01"
        "616263646566"
        "00");
}

struct RoundTripCase
{
    const char* name;
    uint16_t version;
    FramingSwitches switches;
    PeerCompression compression;
};

TEST(MessageFraming, takesWhatThePeerFramesInEveryCombination)
{
    const RoundTripCase rows[] = {
        {"old, bare", kOldVersion, {}, PeerCompression::None},
        {"old, checksum", kOldVersion, {.checksum = true}, PeerCompression::None},
        {"old, checksum and xtea", kOldVersion, {.checksum = true, .xtea = true}, PeerCompression::None},
        {"old, sequenced, whole streams", kOldVersion, {.sequenced = true}, PeerCompression::WholeStream},
        {"old, sequenced and xtea, sync flushes", kOldVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlush},
        {"old, sync flushes without the tail", kOldVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlushWithoutTail},
        {"new, checksum", kFirstNewFramingVersion, {.checksum = true, .xtea = true}, PeerCompression::None},
        {"new, whole streams", kFirstNewFramingVersion, {.sequenced = true, .xtea = true}, PeerCompression::WholeStream},
        {"new, sync flushes", kFirstNewFramingVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlush},
        {"new, sync flushes without the tail", kFirstNewFramingVersion, {.sequenced = true, .xtea = true}, PeerCompression::SyncFlushWithoutTail},
    };
    // Repeated text, so that a continuous stream refers back into earlier messages.
    const std::vector<std::string> payloads = {
        "hello, hello, hello"s, "\x00\x01\x02"s, "hello, hello again, hello"s, std::string(3000, 'z'), "!"s};
    // One client and one peer carry all five payloads of a row, so numbering and, for sync
    // flushes, the deflate history run on from message to message.
    for (const RoundTripCase& row : rows) {
        SCOPED_TRACE(row.name);
        Framing client(row.version, row.switches);
        GameFrameCodec peer(peerFraming(row.version, row.switches));
        const LogCapture log;
        for (const std::string& payload : payloads)
            EXPECT_EQ(client.receive(peer.encode(payload, row.compression)), payload);
        EXPECT_TRUE(log.lines().empty()) << log.text();
        // Both kinds of sync flush must be recognised as the same mode, whether or not the tail
        // was sent. Without compression nothing settles the mode, and it stays Unknown.
        const auto expectedMode = row.compression == PeerCompression::None ? MessageInflater::Mode::Unknown
            : row.compression == PeerCompression::WholeStream              ? MessageInflater::Mode::WholeStream
                                                                           : MessageInflater::Mode::SyncFlush;
        EXPECT_EQ(client.framing().getCompressionMode(), expectedMode);
    }
}

TEST(MessageFraming, theFirstCompressedMessageFixesTheModeForGood)
{
    Framing client(kFirstNewFramingVersion, {.sequenced = true, .xtea = true});
    GameFrameCodec peer(peerFraming(kFirstNewFramingVersion, {.sequenced = true, .xtea = true}));
    // A word without bit 31 is never inflated, whatever the mode.
    EXPECT_EQ(client.receive(peer.encode("plain")), "plain");
    EXPECT_EQ(client.framing().getCompressionMode(), MessageInflater::Mode::Unknown);
    EXPECT_EQ(client.receive(peer.encode("whole", PeerCompression::WholeStream)), "whole");
    EXPECT_EQ(client.framing().getCompressionMode(), MessageInflater::Mode::WholeStream);
    EXPECT_EQ(client.receive(peer.encode("plain again")), "plain again");

    // The capture starts after the good messages, so the error it sees can come only from the
    // flushed one.
    const LogCapture log;
    // With the mode fixed to whole streams, the client must not try the bytes again as a sync
    // flush. It refuses the message, and the failure leaves the mode as it was.
    EXPECT_EQ(client.receive(peer.encode("flushed", PeerCompression::SyncFlushWithoutTail)), std::nullopt);
    EXPECT_TRUE(log.saw("ERROR: failed to decompress message - ")) << log.text();
    EXPECT_EQ(client.framing().getCompressionMode(), MessageInflater::Mode::WholeStream);
}

TEST(MessageFraming, aContinuousStreamKeepsItsHistoryAcrossMessages)
{
    // Without XTEA there is no padding to blocks, so the size of a frame shows directly how short
    // the deflated data is.
    Framing client(kOldVersion, {.sequenced = true});
    GameFrameCodec peer(peerFraming(kOldVersion, {.sequenced = true}));
    const std::string text(2000, 'q');
    EXPECT_EQ(client.receive(peer.encode(text, PeerCompression::SyncFlush)), text);
    // Deflated against the first message, it is only a back-reference.
    const std::string second = peer.encode(text, PeerCompression::SyncFlushWithoutTail);
    // The limit is for the whole frame. Less the size field and the word, 2 + 4 bytes, at most 25
    // are left for the 2000 letters.
    EXPECT_LT(second.size(), 32U);
    EXPECT_EQ(client.receive(second), text);
    // A flush with its tail after one without must still fit the same stream, so the client has to
    // keep both ends in step whichever form arrives.
    EXPECT_EQ(client.receive(peer.encode(text, PeerCompression::SyncFlush)), text);
}

struct FramingFaultCase
{
    const char* name;
    uint16_t version;
    FramingSwitches switches;
    PeerCompression compression;
    FrameFault fault;
    // The beginnings of the expected log lines, in order. Their number counts too: a line more or
    // less fails the row.
    std::vector<std::string> logged;
};

TEST(MessageFraming, refusesABrokenFrameAndSaysWhy)
{
    const FramingSwitches sequencedXtea{.sequenced = true, .xtea = true};
    // The two limits in the last rows come from where the payload starts in the 65536-byte buffer:
    // 11 bytes in for the new framing with XTEA, leaving 65525, and 12 for the old one without it,
    // leaving 65524.
    const FramingFaultCase rows[] = {
        {"zero length", kOldVersion, {}, PeerCompression::None, FrameFault::ZeroLength, {"ERROR: invalid packet size = 0"}},
        {"length beyond the room", kOldVersion, {}, PeerCompression::None, FrameFault::LengthBeyondRoom,
            {"ERROR: invalid packet size = 65535"}},
        // In 16 bits, 8192 blocks would wrap round to a size of 4.
        {"block count beyond the room", kFirstNewFramingVersion, sequencedXtea, PeerCompression::None, FrameFault::LengthBeyondRoom,
            {"ERROR: invalid packet size = 65540"}},
        {"no blocks", kFirstNewFramingVersion, sequencedXtea, PeerCompression::None, FrameFault::ZeroLength,
            {"ERROR: invalid encrypted network message", "ERROR: failed to decrypt message"}},
        {"bad checksum", kOldVersion, {.checksum = true}, PeerCompression::None, FrameFault::BadChecksum,
            {"ERROR: got a network message with invalid checksum, header: "}},
        {"ragged blocks", kOldVersion, sequencedXtea, PeerCompression::None, FrameFault::RaggedBlocks,
            {"ERROR: invalid encrypted network message", "ERROR: failed to decrypt message"}},
        {"inner length beyond the body", kOldVersion, sequencedXtea, PeerCompression::None, FrameFault::InnerLengthBeyondBody,
            {"ERROR: invalid decrypted network message", "ERROR: failed to decrypt message"}},
        {"padding count beyond the body", kFirstNewFramingVersion, sequencedXtea, PeerCompression::None, FrameFault::InnerLengthBeyondBody,
            {"ERROR: invalid decrypted network message", "ERROR: failed to decrypt message"}},
        {"corrupt whole stream", kFirstNewFramingVersion, sequencedXtea, PeerCompression::WholeStream, FrameFault::CorruptDeflate,
            {"ERROR: failed to decompress message - invalid block type"}},
        {"corrupt sync flush", kOldVersion, {.sequenced = true}, PeerCompression::SyncFlush, FrameFault::CorruptDeflate,
            {"ERROR: failed to decompress message - invalid block type"}},
        {"whole stream beyond the buffer", kFirstNewFramingVersion, sequencedXtea, PeerCompression::WholeStream, FrameFault::InflatedBeyondBuffer,
            {"ERROR: failed to decompress message - the output exceeds the 65525 bytes left in the message"}},
        {"sync flush beyond the buffer", kOldVersion, {.sequenced = true}, PeerCompression::SyncFlush, FrameFault::InflatedBeyondBuffer,
            {"ERROR: failed to decompress message - the output exceeds the 65524 bytes left in the message"}},
    };
    for (const FramingFaultCase& row : rows) {
        SCOPED_TRACE(row.name);
        Framing client(row.version, row.switches);
        GameFrameCodec peer(peerFraming(row.version, row.switches));
        const std::string frame = peer.encode("payload", row.compression, row.fault);
        // Capturing begins once the frame is built, so the lines counted are those of the client's
        // receive.
        const LogCapture log;
        EXPECT_EQ(client.receive(frame), std::nullopt);
        const std::vector<std::string> lines = log.lines();
        // This has to stop the test on a mismatch, because the loop below indexes row.logged by
        // the number of captured lines.
        ASSERT_EQ(lines.size(), row.logged.size()) << log.text();
        // Only the start is compared, since a line can run on with details such as the header
        // bytes or a trace.
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].starts_with(row.logged[i])) << lines[i];
    }
}

TEST(MessageFraming, namesTheHeaderAndSizeOfAFrameWithABadChecksum)
{
    Framing client(kOldVersion, {.checksum = true});
    const LogCapture log;
    // Size 5 covers the four checksum bytes and the payload AB. A checksum of zero does not match
    // that payload. The log names all 7 bytes of the frame and prints the six of the header, each
    // followed by a space, hence the gap before the comma.
    EXPECT_EQ(client.receive("\x05\x00\x00\x00\x00\x00\xAB"s), std::nullopt);
    ASSERT_EQ(log.lines().size(), 1U);
    EXPECT_TRUE(log.lines()[0].starts_with("ERROR: got a network message with invalid checksum, header: 05 00 00 00 00 00 , size: 7\nat:"))
        << log.text();
}

TEST(MessageFraming, refusesFramesThatCannotHoldWhatTheSwitchesAskFor)
{
    // The first row promises two bytes where the word needs four. In the second, one block gives 8
    // + 4 = 12 bytes, no multiple of 8. In the third, size 9 is the word plus five bytes; the word
    // has just bit 31 set, so number 0 and compressed, and the five bytes are an empty stored
    // block that inflates to nothing. The s suffix keeps the zero bytes in the strings.
    const struct
    {
        const char* name;
        uint16_t version;
        FramingSwitches switches;
        std::string frame;
        const char* logged;
    } rows[] = {
        {"a word in two bytes", kOldVersion, {.sequenced = true}, "\x02\x00\x01\x02"s, "ERROR: InputMessage eof reached"},
        // Nothing reads the word, so the enciphered part is 4 bytes longer than whole blocks.
        {"the new framing without a word", kFirstNewFramingVersion, {.xtea = true}, "\x01\x00"s + std::string(12, '\0'),
            "ERROR: invalid encrypted network message"},
        {"an empty sync flush", kOldVersion, {.sequenced = true},
            "\x09\x00\x00\x00\x00\x80"
            "\x00\x00\x00\xff\xff"s,
            "ERROR: invalid size of decompressed message - 0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Framing client(row.version, row.switches);
        const LogCapture log;
        EXPECT_EQ(client.receive(row.frame), std::nullopt);
        EXPECT_TRUE(log.saw(row.logged)) << log.text();
    }
}

TEST(MessageFraming, inflatesUpToTheLastByteOfTheBufferAndNotOneMore)
{
    // New framing, sequenced, XTEA: the payload starts 11 bytes in (header
    // position 4, size field, word, padding count).
    constexpr uint32_t kRoom = MessageLimits::kBufferSize - 11;
    for (const PeerCompression compression : {PeerCompression::WholeStream, PeerCompression::SyncFlush}) {
        SCOPED_TRACE(static_cast<int>(compression));
        // A new pair for each compression is needed, as the first compressed message fixes the
        // client's mode.
        Framing client(kFirstNewFramingVersion, {.sequenced = true, .xtea = true});
        GameFrameCodec peer(peerFraming(kFirstNewFramingVersion, {.sequenced = true, .xtea = true}));
        // A run of one letter deflates to a small frame, so it is the inflated size that meets the
        // limit, not the size of the frame.
        const std::string fits(kRoom, 'f');
        EXPECT_EQ(client.receive(peer.encode(fits, compression)), fits);

        const LogCapture log;
        EXPECT_EQ(client.receive(peer.encode(fits + "!", compression)), std::nullopt);
        EXPECT_TRUE(log.saw("the output exceeds the 65525 bytes left in the message")) << log.text();
    }
}

TEST(MessageFraming, takesTheLargestBlockCountThatFits)
{
    // With the checksum the header starts at the buffer's first byte.
    Framing client(kFirstNewFramingVersion, {.checksum = true, .xtea = true});
    GameFrameCodec peer(peerFraming(kFirstNewFramingVersion, {.checksum = true, .xtea = true}));
    // 8191 blocks: 65,532 bytes follow the size field.
    const std::string payload(8191 * 8 - 1, 'b');
    // The payload's 65,527 bytes and the padding count fill 8191 * 8 = 65,528 with no padding, and
    // the checksum adds four. One block more would give 65,540, beyond the buffer.
    const std::string frame = peer.encode(payload);
    ASSERT_EQ(frame.size(), 2U + 65532U);
    EXPECT_EQ(client.receive(frame), payload);
}

}
