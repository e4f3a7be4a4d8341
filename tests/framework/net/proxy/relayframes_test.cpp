// The relay frames on their own: the bytes of each frame the client sends,
// as the test relay's codec reads them, and the reader's verdict on each
// kind of frame a relay may send.

#include <framework/net/proxy/relayframes.h>

#include <support/fakerelay.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Checks both directions of the relay protocol as plain bytes, without a socket. Going out, the
// frames that RelayFrames builds are turned into strings and compared with what the test relay's
// codec encodes for the same values. Coming in, readStream() feeds an encoded stream to a fresh
// RelayFrameReader and records its steps, so that the table can check the last step and, for a
// complete frame, its kind and message.
std::string text(const RelayFrames::Frame& frame)
{
    return std::string(frame->begin(), frame->end());
}

TEST(RelayFramesTest, FramesTheClientSends)
{
    // A u16 length, low byte first, then that many bytes: 3, 0 stands before the three letters.
    const uint8_t payload[] = {3, 0, 'a', 'b', 'c'};
    struct Case
    {
        const char* name;
        RelayFrames::Frame frame;
        std::string expected;
    };
    // The ping's second argument travels as four bytes, low byte first: 5000 is 0x1388, hence 88
    // 13 00 00.
    const Case cases[] = {
        {"ping", RelayFrames::ping(0xA1B2C3D4, 5000), RelayPeerCodec::encode(0, 0, 0xA1B2C3D4, std::string("\x88\x13\0\0", 4))},
        {"open", RelayFrames::openSession(77, 7171), RelayPeerCodec::encode(77, 0, 7171)},
        {"close", RelayFrames::closeSession(77), RelayPeerCodec::encode(77, 0xFFFFFFFF, 0)},
        {"data", RelayFrames::data(77, 1, 0, payload), RelayPeerCodec::encode(77, 1, 0, std::string("\3\0abc", 5))},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(text(row.frame), row.expected);
    }
    // The size field does not count itself: three 4-byte words and the 4-byte ping payload make
    // 16, and the two size bytes bring the frame to 18.
    EXPECT_EQ(RelayFrames::ping(1, 0)->size(), 18u);
    EXPECT_EQ((*RelayFrames::ping(1, 0))[0], 16);
}

struct Verdict
{
    std::vector<RelayFrameReader::Step> steps;
    RelayFrame frame;
    std::string message;
};

// Reads the stream as a proxy does, `wanted()` bytes at a time.
Verdict readStream(const std::string& stream)
{
    RelayFrameReader reader;
    Verdict verdict;
    size_t at = 0;
    // After a Size step the body is still to come, so the loop asks wanted() again; another step
    // ends it. When the stream runs out, take() gets fewer bytes than wanted, which the reader
    // must answer with Malformed.
    while (verdict.steps.empty() || verdict.steps.back() == RelayFrameReader::Step::Size) {
        const size_t count = std::min(reader.wanted(), stream.size() - at);
        std::memcpy(reader.buffer(), stream.data() + at, count);
        at += count;
        verdict.steps.push_back(reader.take(count));
    }
    if (verdict.steps.back() == RelayFrameReader::Step::Frame) {
        verdict.frame = reader.frame();
        verdict.message.assign(reader.frame().message.begin(), reader.frame().message.end());
    }
    return verdict;
}

TEST(RelayFrameReaderTest, VerdictOnEachKind)
{
    using Step = RelayFrameReader::Step;
    using Kind = RelayFrame::Kind;
    struct Case
    {
        const char* name;
        std::string stream;
        Step last;
        Kind kind = Kind::Pong;
        std::string message = "";
    };
    // Size 11 cannot hold the three 4-byte words, size 20 promises 8 bytes more than the 12 that
    // follow, and L = 5 claims more than the 2 bytes behind it.
    const Case cases[] = {
        {"bare pong", RelayPeerCodec::encode(0, 0, 0), Step::Frame, Kind::Pong},
        {"pong with a payload", RelayPeerCodec::encode(0, 5, 6, "ignored"), Step::Frame, Kind::Pong},
        {"closed notice", RelayPeerCodec::encode(9, 0xFFFFFFFF, 0), Step::Frame, Kind::Closed},
        {"data", RelayPeerCodec::encode(9, 1, 0, std::string("\2\0hi", 4)), Step::Frame, Kind::Data, std::string("\2\0hi", 4)},
        // Bytes after the message are not handed on.
        {"data with slack", RelayPeerCodec::encode(9, 1, 0, std::string("\2\0hi??", 6)), Step::Frame, Kind::Data, std::string("\2\0hi", 4)},
        {"size 11", RelayPeerCodec::encode(0, 0, 0, {}, 11), Step::Malformed},
        {"body cut short", RelayPeerCodec::encode(0, 0, 0, {}, 20), Step::Malformed},
        {"bad L", RelayPeerCodec::encode(9, 1, 0, std::string("\5\0hi", 4)), Step::Malformed},
        {"data without its length", RelayPeerCodec::encode(9, 1, 0), Step::Malformed},
        {"no size", std::string("\x10"), Step::Malformed},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        const Verdict verdict = readStream(row.stream);
        EXPECT_EQ(verdict.steps.back(), row.last);
        if (row.last != Step::Frame)
            continue;
        EXPECT_EQ(verdict.frame.kind, row.kind);
        EXPECT_EQ(verdict.message, row.message);
    }
    // Twelve different bytes in the three words, so that a swapped field or a wrong byte order
    // would show. L = 0 is a valid, empty message.
    const Verdict data = readStream(RelayPeerCodec::encode(0x01020304, 0x0A0B0C0D, 0x11121314, std::string("\0\0", 2)));
    EXPECT_EQ(data.frame.sessionId, 0x01020304u);
    EXPECT_EQ(data.frame.packetId, 0x0A0B0C0Du);
    EXPECT_EQ(data.frame.acknowledgement, 0x11121314u);
}

} // namespace
