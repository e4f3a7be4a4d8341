// The response reader on its own: the same response fed whole and in
// every split gives the same result; each rule and bound it enforces fails
// the response, in the head or in the body as the session reports it.

#include <framework/net/http/httpresponsereader.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using State = HttpResponseReader::State;

// A copy of the reader's results, since the reader is gone once feedInPieces() returns. The field
// order matches the list returned there.
struct Fed
{
    State state;
    bool hasHead;
    int status;
    std::string body;
    std::string error;
};

// `pieceSize` must be at least 1, or the loop would never advance. `endOfStream` tells a peer that
// closed from one that is merely silent: without it, a body with no length stays in State::Body.
Fed feedInPieces(std::string_view bytes, size_t pieceSize, bool endOfStream, HttpResponseLimits limits = {})
{
    HttpResponseReader reader(limits);
    // substr() shortens the last piece, so 5 bytes in pieces of 2 go in as 2, 2 and 1. Feeding
    // goes on after the reader has completed or failed, so later bytes must not alter its result.
    for (size_t at = 0; at < bytes.size(); at += pieceSize)
        reader.feed(bytes.substr(at, pieceSize));
    if (endOfStream)
        reader.finish();
    return {reader.state(), reader.hasHead(), reader.status(), reader.body(), reader.error()};
}

// `hasHead` separates failures by place: a bad Content-Length fails before the head is accepted, a
// bad chunk size after it. `body` is what had been decoded by then, even for a failed response.
struct Case
{
    const char* name;
    std::string_view bytes;
    bool endOfStream;
    State state;
    bool hasHead;
    std::string_view body;
    std::string_view error;
};

// Chunk sizes are hexadecimal: "A" announces the ten bytes "0123456789", and FFFFFFFFFFFF is
// refused on the announced size, before any data. In the chunk of size 2 holding "abc", "ab" is
// kept and "c" fails because the line should end there.
const Case kCases[] = {
    {"length", "HTTP/1.0 200 OK\r\nContent-Length: 5\r\n\r\nhello", false, State::Complete, true, "hello", ""},
    {"bytes after the length are ignored", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nhello", false, State::Complete, true, "he", ""},
    {"zero length completes with the head", "HTTP/1.1 204 No Content\r\nContent-Length: 0\r\n\r\n", false, State::Complete, true, "", ""},
    {"no length runs to the end", "HTTP/1.0 200 OK\r\nServer: x\r\n\r\nall of it", true, State::Complete, true, "all of it", ""},
    {"no length waits for the end", "HTTP/1.0 200 OK\r\n\r\nsome", false, State::Body, true, "some", ""},
    {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\nTrailer: t\r\n\r\n", false,
        State::Complete, true, "Wikipedia", ""},
    {"chunked wins over a length", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nTransfer-Encoding: chunked\r\n\r\nA\r\n0123456789\r\n0\r\n\r\n",
        false, State::Complete, true, "0123456789", ""},
    {"short body", "HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello", true, State::Failed, true, "hello",
        "the body ended after 5 of 10 bytes"},
    {"chunked body cut short", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWi", true, State::Failed, true, "Wi",
        "the chunked body ended before its last chunk"},
    {"end inside the head", "HTTP/1.0 200 OK\r\nContent-", true, State::Failed, false, "", "the stream ended inside the response head"},
    {"malformed status line", "HTTP/1.0 2x0 OK\r\n\r\n", false, State::Failed, false, "", "malformed status line"},
    {"not HTTP", "SSH-2.0-OpenSSH\r\n\r\n", false, State::Failed, false, "", "malformed status line"},
    {"malformed length", "HTTP/1.0 200 OK\r\nContent-Length: 12a\r\n\r\n", false, State::Failed, false, "", "malformed Content-Length"},
    {"length over the limit fails at once", "HTTP/1.0 200 OK\r\nContent-Length: 101\r\n\r\n", false, State::Failed, false, "",
        "Content-Length 101 is over the limit of 100 bytes"},
    {"malformed chunk size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, State::Failed, true, "",
        "malformed chunk size"},
    {"chunk longer than its size", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n", false, State::Failed, true, "ab",
        "a chunk is longer than its size"},
    {"chunk over the limit", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nFFFFFFFFFFFF\r\n", false, State::Failed, true, "",
        "the body is over the limit of 100 bytes"},
};

TEST(HttpResponseReaderTest, SameResultInEverySplit)
{
    // The 100 is the number in the expected error texts, so the two change together. The head
    // limit is larger than any row and plays no part here.
    const HttpResponseLimits limits{.maxHeadBytes = 1024, .maxBodyBytes = 100};
    for (const Case& row : kCases) {
        SCOPED_TRACE(row.name);
        // Starts at single bytes and ends with the whole response in one call, so cuts also fall
        // inside a CRLF, a header name and a chunk size.
        for (size_t pieceSize = 1; pieceSize <= row.bytes.size(); ++pieceSize) {
            SCOPED_TRACE(pieceSize);
            const Fed fed = feedInPieces(row.bytes, pieceSize, row.endOfStream, limits);
            // A wrong state ends the test here, since the other fields would only repeat the
            // mismatch.
            ASSERT_EQ(fed.state, row.state);
            EXPECT_EQ(fed.hasHead, row.hasHead);
            EXPECT_EQ(fed.body, row.body);
            EXPECT_EQ(fed.error, row.error);
        }
    }
}

TEST(HttpResponseReaderTest, StatusAndHeadSize)
{
    HttpResponseReader reader;
    reader.feed("HTTP/1.1 404 Not Found\r\nContent-Length: 3\r\n\r\nab");
    EXPECT_EQ(reader.status(), 404);
    EXPECT_EQ(reader.statusLine(), "HTTP/1.1 404 Not Found");
    // 22 bytes of status line and 17 of header, each with its CRLF, plus the empty line: 24 + 19 +
    // 2 = 45. The body bytes "ab" in the same call are not counted.
    EXPECT_EQ(reader.headSize(), 45u);
    EXPECT_EQ(reader.contentLength(), 3u);
    // Two of the three announced bytes have come, so the reader still waits.
    EXPECT_EQ(reader.state(), State::Body);
}

TEST(HttpResponseReaderTest, BoundsHeadAndBody)
{
    const HttpResponseLimits limits{.maxHeadBytes = 64, .maxBodyBytes = 10};

    HttpResponseReader head(limits);
    head.feed("HTTP/1.0 200 OK\r\n");
    // 17 bytes are in already and 100 more make 117, over 64. No line end follows, so the limit
    // has to hold for a head that is still incomplete.
    EXPECT_EQ(head.feed(std::string(100, 'x')), State::Failed);
    EXPECT_EQ(head.error(), "the response head is over 64 bytes");

    HttpResponseReader body(limits);
    // Ten bytes are exactly the limit and still allowed. With no length given, the body stays open
    // for more.
    body.feed("HTTP/1.0 200 OK\r\n\r\n0123456789");
    EXPECT_EQ(body.state(), State::Body);
    // The eleventh byte fails the response and is not added to the body, which keeps its first
    // ten.
    EXPECT_EQ(body.feed("!"), State::Failed);
    EXPECT_EQ(body.error(), "the body is over the limit of 10 bytes");
    EXPECT_EQ(body.body(), "0123456789");
}

} // namespace
