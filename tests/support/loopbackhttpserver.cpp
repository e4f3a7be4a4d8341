/*
 * Answers one request per connection with a scripted reply: serve() reads and records the request,
 * sends the pieces, and ends the connection as the reply says. It runs on the service's threads,
 * so the reply, the records and the stop flag are guarded by m_mutex. m_changed wakes both a
 * waiting test and a handler in its pause.
 */
#include "loopbackhttpserver.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>

namespace {

constexpr size_t kMaxRequestHead = 64 * 1024;
constexpr auto kReadTimeout = std::chrono::seconds(5);

std::string lowered(std::string_view text)
{
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The Content-Length of a request head, whatever the spelling of its name.
size_t requestBodySize(std::string_view head)
{
    const std::string lower = lowered(head);
    const size_t at = lower.find("\r\ncontent-length:");
    if (at == std::string::npos)
        return 0;
    // 17 is the length of the text searched for, line break and colon included. The parse skips
    // the space and stops at the line's end, so "Content-Length: 5" gives 5.
    return std::stoul(lower.substr(at + 17));
}

}

HttpReply HttpReply::withBody(std::string_view body, int status)
{
    HttpReply reply;
    reply.pieces.push_back({head(status, {fmt::format("Content-Length: {}", body.size())}) + std::string(body)});
    return reply;
}

std::string HttpReply::head(int status, const std::vector<std::string>& headers)
{
    std::string text = fmt::format("HTTP/1.0 {} Test\r\n", status);
    for (const std::string& header : headers)
        text += header + "\r\n";
    return text + "\r\n";
}

LoopbackHttpServer::LoopbackHttpServer(HttpReply reply, const TlsIdentity* identity)
    : m_reply(std::move(reply)), m_service([this](ServerChannel& channel) { serve(channel); }, identity)
{}

LoopbackHttpServer::~LoopbackHttpServer()
{
    {
        // Set and announced before the service stops, so that a handler in a long pause() wakes at
        // once instead of holding up the join of its thread.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_service.stop();
}

void LoopbackHttpServer::setReply(HttpReply reply)
{
    std::lock_guard lock(m_mutex);
    m_reply = std::move(reply);
}

std::vector<std::string> LoopbackHttpServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

bool LoopbackHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_requests.size() >= count; });
}

bool LoopbackHttpServer::waitForStallClosed(std::chrono::milliseconds timeout) const
{
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, timeout, [&] { return m_stallsClosed > 0; });
}

bool LoopbackHttpServer::pause(std::chrono::milliseconds duration)
{
    std::unique_lock lock(m_mutex);
    // The wait returns the stop flag's value, hence the negation; a pause of zero passes at once
    // unless the server is stopping.
    return !m_changed.wait_for(lock, duration, [&] { return m_stopping; });
}

void LoopbackHttpServer::serve(ServerChannel& channel)
{
    std::string request = channel.receiveUntil("\r\n\r\n", kMaxRequestHead, kReadTimeout);
    // A head that did not arrive whole is neither recorded nor answered.
    if (!request.ends_with("\r\n\r\n"))
        return;
    request += channel.receiveExactly(requestBodySize(request), kReadTimeout);
    HttpReply reply;
    {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        // Copied, because pause() takes the same mutex and setReply() may run meanwhile; a reply
        // already under way keeps its old script.
        reply = m_reply;
    }
    m_changed.notify_all();

    for (const HttpReply::Piece& piece : reply.pieces) {
        if (!pause(piece.pauseBefore) || !channel.send(piece.bytes))
            return;
    }
    switch (reply.ending) {
    case HttpReply::Ending::Close: channel.close(); break;
    case HttpReply::Ending::Stall:
        if (channel.waitForClientClose()) {
            std::lock_guard lock(m_mutex);
            ++m_stallsClosed;
        }
        m_changed.notify_all();
        break;
    case HttpReply::Ending::Reset: channel.reset(); break;
    }
}
