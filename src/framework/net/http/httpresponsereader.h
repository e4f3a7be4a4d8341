#pragma once

// Reads one HTTP/1.x response from the bytes of its stream, fed in pieces
// of any size: the status line and the head, then the body, delimited by
// its Content-Length, by chunks (decoded), or by the end of the stream.
// Both parts are bounded; what breaks a rule or a bound fails the response,
// and whatever follows a complete response is ignored.
//
// NOTE: as the servers of this client have always been read, the two
// header names it looks for, "Content-Length" and "Transfer-Encoding", are
// matched in exactly that spelling.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct HttpResponseLimits
{
    size_t maxHeadBytes = 64 * 1024;
    size_t maxBodyBytes = 512 * 1024 * 1024;
};

class HttpResponseReader
{
public:
    enum class State {
        Head,
        Body,
        Complete,
        Failed,
    };

    explicit HttpResponseReader(HttpResponseLimits limits = {}) : m_limits(limits) {}

    State feed(std::string_view bytes);
    // The end of the stream: it completes a body that runs to it and fails
    // any other response that is not complete yet.
    State finish();

    State state() const { return m_state; }
    // Whether the status line and the head were read whole and passed.
    bool hasHead() const { return m_headRead; }
    // Of a read head.
    int status() const { return m_status; }
    size_t headSize() const { return m_headSize; }
    std::string_view statusLine() const;
    const std::optional<uint64_t>& contentLength() const { return m_contentLength; }
    bool isChunked() const { return m_chunked; }

    // The decoded body so far.
    const std::string& body() const { return m_body; }
    std::string takeBody() { return std::move(m_body); }
    // Why the response failed.
    const std::string& error() const { return m_error; }

private:
    enum class ChunkStep {
        SizeLine,
        Data,
        DataEnd,
        Trailer,
    };

    void feedHead(std::string_view& bytes);
    bool readHead();
    bool readStatusLine();
    bool readLengthHeaders();
    void feedBody(std::string_view bytes);
    void feedIdentity(std::string_view bytes);
    void feedChunked(std::string_view bytes);
    // A line of the chunked framing, gathered across pieces; false until it is whole.
    bool takeLine(std::string_view& bytes);
    void readChunkSize();
    bool appendBody(std::string_view bytes);
    void fail(std::string reason);

    const HttpResponseLimits m_limits;
    State m_state = State::Head;
    std::string m_head;
    size_t m_headSize = 0;
    bool m_headRead = false;
    int m_status = 0;
    std::optional<uint64_t> m_contentLength;
    bool m_chunked = false;
    ChunkStep m_chunkStep = ChunkStep::SizeLine;
    uint64_t m_chunkLeft = 0;
    std::string m_line;
    size_t m_trailerBytes = 0;
    std::string m_body;
    std::string m_error;
};
