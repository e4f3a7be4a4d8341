// The frames and the handshake on their own: the length forms of the frames
// the client sends, the reader's joining and bounds fed in every split, and
// the upgrade request and the checks of its answer.

#include <framework/core/url.h>
#include <framework/net/http/websocketframes.h>

#include <support/loopbackwebsocketserver.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A fixed masking key makes the encoded bytes repeatable, so the test can compare them literally.
constexpr uint8_t kKey[4] = {0x11, 0x22, 0x33, 0x44};

// Builds the string from a range and not from a C string, so zero bytes in the middle, as in the
// 65536 header, are kept.
std::string bytesOf(std::initializer_list<uint8_t> bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Each row is encoded by the client and checked twice: the leading bytes against literals, then
// the whole frame through the test server's codec, so a mistake shared by header and payload code
// still shows.
TEST(WebsocketFramesTest, LengthFormsWithTheMaskBit)
{
    struct Case
    {
        size_t size;
        std::string header;
    };
    // The sizes sit on both sides of each switch of form. With the mask bit 0x80 added, 125 still
    // fits the second byte (0x80 + 125 = 0xFD), 126 turns it into 0xFE with two length bytes, and
    // 65536 into 0xFF with eight, highest byte first.
    const Case cases[] = {
        {0, bytesOf({0x81, 0x80})},
        {125, bytesOf({0x81, 0xFD})},
        {126, bytesOf({0x81, 0xFE, 0x00, 0x7E})},
        {65535, bytesOf({0x81, 0xFE, 0xFF, 0xFF})},
        {65536, bytesOf({0x81, 0xFF, 0, 0, 0, 0, 0, 1, 0, 0})},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.size);
        const std::string payload(row.size, 'p');
        const std::string frame = WebsocketFrames::encode(WebsocketFrames::kTextFrame, payload, kKey);
        EXPECT_EQ(frame.substr(0, row.header.size()), row.header);
        EXPECT_EQ(frame.substr(row.header.size(), 4), bytesOf({0x11, 0x22, 0x33, 0x44}));
        // The test server's own codec reads it back.
        std::string stream = frame;
        const auto decoded = PeerFrameCodec::take(stream);
        // The lines below dereference the result, so a frame that cannot be decoded has to end the
        // test here.
        ASSERT_TRUE(decoded);
        EXPECT_TRUE(decoded->masked);
        EXPECT_EQ(decoded->payload, payload);
        EXPECT_TRUE(stream.empty());
    }
}

struct Read
{
    std::vector<std::string> messages;
    std::string error;
};

// Feeds the stream to one reader in pieces of the given size, the last one possibly shorter, and
// writes each message as "opcode:payload".
Read readInPieces(std::string_view stream, size_t pieceSize, size_t limit)
{
    WebsocketFrameReader reader(limit);
    Read read;
    for (size_t at = 0; at < stream.size(); at += pieceSize) {
        reader.append(stream.substr(at, pieceSize));
        // One piece can complete several messages, so the reader is drained before the next piece
        // is appended.
        while (auto message = reader.next())
            read.messages.push_back(std::to_string(message->opcode) + ":" + message->payload);
    }
    read.error = reader.error();
    return read;
}

// The result must not depend on where the input is cut. Expected errors are compared too, and a
// row without one expects the reader's error to be empty.
TEST(WebsocketFrameReaderTest, SameMessagesInEverySplit)
{
    using Codec = std::string (*)(uint8_t, std::string_view, std::optional<std::array<uint8_t, 4>>);
    const Codec frame = &PeerFrameCodec::encode;
    const std::array<uint8_t, 4> key{9, 8, 7, 6};
    struct Case
    {
        const char* name;
        std::string stream;
        std::vector<std::string> messages;
        std::string error = "";
    };
    // In the first byte 0x80 is FIN and the low bits are the opcode, so 0x01, 0x00, 0x80 is a text
    // message in three fragments. It is reported under its first opcode, after the ping that came
    // between. The joined row breaks the limit only as a sum: 210 + 210 = 420, over 400.
    const Case cases[] = {
        {"two frames", frame(0x81, "one", {}) + frame(0x82, "two", {}), {"1:one", "2:two"}},
        {"masked by the server", frame(0x81, "hidden", key), {"1:hidden"}},
        {"control frames", frame(0x89, "p", {}) + frame(0x8A, "", {}) + frame(0x88, "", {}), {"9:p", "10:", "8:"}},
        {"joined until FIN, a ping between",
            frame(0x01, "abc", {}) + frame(0x89, "x", {}) + frame(0x00, "def", key) + frame(0x80, "ghi", {}), {"9:x", "1:abcdefghi"}},
        {"16-bit length", frame(0x81, std::string(300, 'a'), {}), {"1:" + std::string(300, 'a')}},
        {"unknown opcodes are skipped", frame(0x83, "?", {}) + frame(0x81, "after", {}), {"1:after"}},
        {"frame over the limit", frame(0x81, std::string(401, 'a'), {}), {}, "a message over the limit of 400 bytes"},
        {"joined message over the limit", frame(0x01, std::string(210, 'a'), {}) + frame(0x80, std::string(210, 'b'), {}), {},
            "a message over the limit of 400 bytes"},
        // No sum of the length wraps: it fails before any payload is awaited.
        {"64-bit length", bytesOf({0x81, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}), {},
            "a message over the limit of 400 bytes"},
        {"data frame inside a fragmented one", frame(0x01, "a", {}) + frame(0x81, "b", {}), {}, "a data frame inside a fragmented message"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Tries the piece sizes 1 to 16 one by one, where cuts fall inside headers, then 113, 210
        // and so on, to keep the long streams quick.
        for (size_t pieceSize = 1; pieceSize <= row.stream.size(); pieceSize += pieceSize < 16 ? 1 : 97) {
            SCOPED_TRACE(pieceSize);
            const Read read = readInPieces(row.stream, pieceSize, 400);
            EXPECT_EQ(read.messages, row.messages);
            EXPECT_EQ(read.error, row.error);
        }
    }
}

TEST(WebsocketHandshakeTest, RequestAndItsAnswer)
{
    struct Case
    {
        const char* url;
        std::string_view firstLines;
    };
    // The port is written in the Host line even when it is the scheme's default, 80 for ws and 443
    // for wss.
    const Case cases[] = {
        {"ws://d/a?b=1", "GET /a?b=1 HTTP/1.1\r\nHost: d:80\r\n"},
        {"ws://d/", "GET / HTTP/1.1\r\nHost: d:80\r\n"},
        {"wss://d:9000/x", "GET /x HTTP/1.1\r\nHost: d:9000\r\n"},
        {"wss://d/", "GET / HTTP/1.1\r\nHost: d:443\r\n"},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.url);
        EXPECT_EQ(WebsocketHandshake::request(parseUrl(row.url), "KEY"),
            std::string(row.firstLines) +
                "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: KEY\r\nSec-WebSocket-Version: 13\r\n\r\n");
    }

    // The example of RFC 6455.
    EXPECT_EQ(WebsocketHandshake::acceptFor("dGhlIHNhbXBsZSBub25jZQ=="), "s3pPLMBiTxaQ9kYGzzhZRbK+xOo=");
    const std::string key = "dGhlIHNhbXBsZSBub25jZQ==";
    // The header name is in lower case here, so the lookup has to ignore case.
    EXPECT_EQ(
        WebsocketHandshake::refusal("HTTP/1.1 101 Switching Protocols\r\nsec-websocket-accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", key),
        std::nullopt);
    // The accept value is right, which leaves the status as the only ground for refusal.
    EXPECT_EQ(WebsocketHandshake::refusal("HTTP/1.1 200 OK\r\nSec-WebSocket-Accept: s3pPLMBiTxaQ9kYGzzhZRbK+xOo=\r\n\r\n", key),
        "the status is 200, not 101");
    EXPECT_EQ(WebsocketHandshake::refusal("HTTP/1.1 101 Switching Protocols\r\n\r\n", key), "no Sec-WebSocket-Accept");
    EXPECT_EQ(WebsocketHandshake::refusal("HTTP/1.1 101 Switching Protocols\r\nSec-WebSocket-Accept: x\r\n\r\n", key),
        "a Sec-WebSocket-Accept that does not match the key");
}

} // namespace
