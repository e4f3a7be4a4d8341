/*
 * Parses a response as a state machine that keeps its place between calls, so a piece may end at
 * any byte. feed gathers the head first, reads the status and the body's framing from it, and
 * passes the bytes left over to the body step in the same call. The body then goes through the
 * identity or the chunked path until the state becomes Complete or Failed, after which feed
 * changes nothing. The caller reports the end of the stream through finish, the only way a body
 * without a length or chunks can complete.
 */
#include "httpresponsereader.h"

#include "httptext.h"

#include <algorithm>
#include <charconv>

#include <fmt/format.h>

namespace {

// Header names are looked for at the start of a line.
constexpr std::string_view kContentLength = "\r\nContent-Length: ";
constexpr std::string_view kTransferEncoding = "\r\nTransfer-Encoding: ";
// A chunk-size line with its extensions.
constexpr size_t kMaxChunkLine = 4096;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

std::string_view trimmed(std::string_view text)
{
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The value of the first header of that name, or nothing.
std::optional<std::string_view> headerValue(std::string_view head, std::string_view lineStart)
{
    const size_t at = head.find(lineStart);
    if (at == std::string_view::npos)
        return std::nullopt;
    // The value is a view into the head, not a copy, and runs to the end of its line.
    const size_t valueStart = at + lineStart.size();
    return head.substr(valueStart, head.find(HttpText::kLineEnd, valueStart) - valueStart);
}

}

// The two tests run in sequence, not as alternatives: feedHead moves the view past the head and
// may set Body, so one piece can carry both parts.
HttpResponseReader::State HttpResponseReader::feed(std::string_view bytes)
{
    if (m_state == State::Head)
        feedHead(bytes);
    if (m_state == State::Body && !bytes.empty())
        feedBody(bytes);
    return m_state;
}

HttpResponseReader::State HttpResponseReader::finish()
{
    if (m_state == State::Head) {
        fail("the stream ended inside the response head");
    } else if (m_state == State::Body) {
        if (m_chunked)
            fail("the chunked body ended before its last chunk");
        else if (m_contentLength)
            fail(fmt::format("the body ended after {} of {} bytes", m_body.size(), *m_contentLength));
        else
            m_state = State::Complete;
    }
    return m_state;
}

std::string_view HttpResponseReader::statusLine() const
{
    const std::string_view head(m_head);
    return head.substr(0, head.find(HttpText::kLineEnd));
}

void HttpResponseReader::feedHead(std::string_view& bytes)
{
    // The end may straddle two pieces: the search starts a few bytes back.
    const size_t searchFrom = m_head.size() < HttpText::kHeadEnd.size() ? 0 : m_head.size() - (HttpText::kHeadEnd.size() - 1);
    // Cannot wrap: the head never grows past the limit, and one that fills it without an end fails
    // below.
    const size_t room = m_limits.maxHeadBytes - m_head.size();
    const size_t taken = std::min(bytes.size(), room);
    m_head.append(bytes.substr(0, taken));
    const size_t end = m_head.find(HttpText::kHeadEnd, searchFrom);
    if (end == std::string::npos) {
        if (m_head.size() >= m_limits.maxHeadBytes)
            fail(fmt::format("the response head is over {} bytes", m_limits.maxHeadBytes));
        bytes = {};
        return;
    }
    m_headSize = end + HttpText::kHeadEnd.size();
    // What came after the head belongs to the body.
    const size_t bodyInHead = m_head.size() - m_headSize;
    // With 90 bytes held and a piece of 50, a head of 100 bytes leaves 40 for the body, so the
    // view skips 50 - 40 = 10 bytes.
    bytes = bytes.substr(taken - bodyInHead);
    m_head.resize(m_headSize);
    m_headRead = readHead();
    if (m_headRead)
        m_state = State::Body;
    // No body byte will come to trigger completion when the length is 0. A missing length is an
    // empty optional, which does not equal 0, so that body stays open.
    if (m_state == State::Body && !m_chunked && m_contentLength == 0u)
        m_state = State::Complete;
}

bool HttpResponseReader::readHead()
{
    return readStatusLine() && readLengthHeaders();
}

bool HttpResponseReader::readStatusLine()
{
    // "HTTP/1.1 200 OK": a version, one space, three digits, then a space
    // before the reason or the end of the line.
    const std::string_view line = statusLine();
    // In "HTTP/1.1 200 OK" the space is at 8, the digits at 9 to 11 and the next space at 12. The
    // test for a missing space must come before the size test, where npos + 4 would wrap to 3.
    const size_t space = line.find(' ');
    const bool wellFormed = line.starts_with("HTTP/1.") && space != std::string_view::npos && line.size() >= space + 4 &&
        std::all_of(line.begin() + space + 1, line.begin() + space + 4, isDigit) && (line.size() == space + 4 || line[space + 4] == ' ');
    if (!wellFormed) {
        fail("malformed status line");
        return false;
    }
    std::from_chars(line.data() + space + 1, line.data() + space + 4, m_status);
    return true;
}

bool HttpResponseReader::readLengthHeaders()
{
    // The status line's own line end starts the search, so the first header counts too.
    const std::string_view headers = std::string_view(m_head).substr(statusLine().size());
    // Chunks win over a Content-Length, which is then not even read. The last coding decides, so
    // "gzip, chunked" counts as chunked.
    if (const auto encoding = headerValue(headers, kTransferEncoding))
        m_chunked = trimmed(*encoding).ends_with("chunked");
    if (m_chunked)
        return true;
    const auto length = headerValue(headers, kContentLength);
    if (!length)
        return true;
    const std::string_view digits = trimmed(*length);
    uint64_t value = 0;
    // The number must fill the whole value: "12, 12", "-1" and one too big for 64 bits are all
    // refused.
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
        fail("malformed Content-Length");
        return false;
    }
    // Checked before the reserve below, so the header cannot ask for more memory than the limit.
    // It also lets feedIdentity append without a further check.
    if (value > m_limits.maxBodyBytes) {
        fail(fmt::format("Content-Length {} is over the limit of {} bytes", value, m_limits.maxBodyBytes));
        return false;
    }
    m_contentLength = value;
    m_body.reserve(value);
    return true;
}

void HttpResponseReader::feedBody(std::string_view bytes)
{
    if (m_chunked)
        feedChunked(bytes);
    else
        feedIdentity(bytes);
}

void HttpResponseReader::feedIdentity(std::string_view bytes)
{
    if (!m_contentLength) {
        appendBody(bytes);
        return;
    }
    // With a length of 10 and 7 bytes held, a piece of 5 adds 3 and the other 2 are dropped.
    const uint64_t left = *m_contentLength - m_body.size();
    m_body.append(bytes.substr(0, std::min<uint64_t>(left, bytes.size())));
    if (m_body.size() == *m_contentLength)
        m_state = State::Complete;
}

// Takes "5", "hello", an empty line, "0" and an empty line through SizeLine, Data, DataEnd,
// SizeLine and Trailer. Each pass consumes input or fails, so the loop ends; what is left of a
// step waits in m_line or m_chunkLeft for the next piece.
void HttpResponseReader::feedChunked(std::string_view bytes)
{
    while (m_state == State::Body && !bytes.empty()) {
        switch (m_chunkStep) {
        case ChunkStep::SizeLine:
            if (takeLine(bytes))
                readChunkSize();
            break;
        case ChunkStep::Data: {
            const size_t taken = std::min<uint64_t>(m_chunkLeft, bytes.size());
            if (!appendBody(bytes.substr(0, taken)))
                return;
            bytes.remove_prefix(taken);
            m_chunkLeft -= taken;
            if (m_chunkLeft == 0)
                m_chunkStep = ChunkStep::DataEnd;
            break;
        }
        case ChunkStep::DataEnd:
            if (!takeLine(bytes))
                break;
            if (!m_line.empty())
                fail("a chunk is longer than its size");
            m_chunkStep = ChunkStep::SizeLine;
            break;
        case ChunkStep::Trailer:
            if (!takeLine(bytes))
                break;
            // Trailer lines are counted and thrown away. The count covers them all, since the
            // limit on one line would not bound their number.
            m_trailerBytes += m_line.size() + HttpText::kLineEnd.size();
            if (m_line.empty())
                m_state = State::Complete;
            else if (m_trailerBytes > m_limits.maxHeadBytes)
                fail(fmt::format("the trailer is over {} bytes", m_limits.maxHeadBytes));
            m_line.clear();
            break;
        }
    }
}

// Needs at least one byte, which the loop in feedChunked ensures. Callers must empty m_line once
// they have used it, because the next line is appended to it.
bool HttpResponseReader::takeLine(std::string_view& bytes)
{
    // "1A" and CR ending one piece leave the CR in m_line; a LF opening the next completes the
    // line as "1A".
    if (!m_line.empty() && m_line.back() == '\r' && bytes.front() == '\n') {
        // The line end straddled two pieces.
        m_line.pop_back();
        bytes.remove_prefix(1);
        return true;
    }
    const size_t end = bytes.find(HttpText::kLineEnd);
    const size_t taken = end == std::string_view::npos ? bytes.size() : end;
    if (m_line.size() + taken > kMaxChunkLine) {
        fail("a line of the chunked body is too long");
        return false;
    }
    m_line.append(bytes.substr(0, taken));
    bytes.remove_prefix(end == std::string_view::npos ? taken : taken + HttpText::kLineEnd.size());
    return end != std::string_view::npos;
}

void HttpResponseReader::readChunkSize()
{
    // The size in hexadecimal, then extensions after ";", which are ignored.
    const std::string_view line = trimmed(std::string_view(m_line).substr(0, m_line.find(';')));
    uint64_t size = 0;
    const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size, 16);
    if (line.empty() || error != std::errc() || end != line.data() + line.size()) {
        fail("malformed chunk size");
        return;
    }
    // Only now, as the view parsed above points into m_line.
    m_line.clear();
    // Compares with the room left because adding a huge size to the body's could wrap. An
    // oversized chunk is thus refused before its data arrives.
    if (size > m_limits.maxBodyBytes - m_body.size()) {
        fail(fmt::format("the body is over the limit of {} bytes", m_limits.maxBodyBytes));
        return;
    }
    m_chunkLeft = size;
    // Size 0 marks the last chunk, so Data is entered only with bytes to wait for.
    m_chunkStep = size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
}

bool HttpResponseReader::appendBody(std::string_view bytes)
{
    if (bytes.size() > m_limits.maxBodyBytes - m_body.size()) {
        fail(fmt::format("the body is over the limit of {} bytes", m_limits.maxBodyBytes));
        return false;
    }
    m_body.append(bytes);
    return true;
}

void HttpResponseReader::fail(std::string reason)
{
    m_error = std::move(reason);
    m_state = State::Failed;
}
