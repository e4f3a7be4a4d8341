/*
 * Plays a game server for one client at a time on a loopback port. A thread of its own accepts,
 * reads and writes, while the test's calls queue bytes or requests under m_mutex and wake the
 * thread through an event descriptor. Received bytes are split into lines and frames, and each is
 * held against the current script step; a step that is met lets the script queue its next sends.
 * Both threads share the codec, the outbox and the script position, so these are touched only with
 * the lock held.
 */
#include "gamepeer.h"

#include "systemerror.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fmt/format.h>

namespace {

std::string peerHex(std::string_view bytes)
{
    std::string text;
    for (const char byte : bytes)
        fmt::format_to(std::back_inserter(text), "{:02x} ", static_cast<uint8_t>(byte));
    return text;
}

}

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

// The port is left at 0, so the system picks a free one and getsockname reads it back. The thread
// starts last, as it uses the listener and the event at once.
GamePeer::GamePeer(GameFraming framing, WorldNameLine worldNameLine) : m_codec(framing), m_worldNameLine(worldNameLine)
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listener < 0)
        throwSystemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listener, 1) != 0 ||
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwSystemError("listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
    m_wakeEvent = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (m_wakeEvent < 0)
        throwSystemError("eventfd");
    m_thread = std::thread([this] { serveClients(); });
}

GamePeer::~GamePeer()
{
    // The flag is set before the wake, so the thread sees it when poll returns; the descriptors
    // are closed only after the join, when nothing polls them.
    m_stopping = true;
    wake();
    m_thread.join();
    if (m_client >= 0)
        ::close(m_client);
    ::close(m_listener);
    ::close(m_wakeEvent);
}

void GamePeer::send(std::string_view payload, PeerCompression compression, FrameFault fault)
{
    {
        std::lock_guard lock(m_mutex);
        // Encoding and queuing share one lock, so sequence numbers leave in the order they were
        // given, even when the script sends at the same time.
        m_outbox += m_codec.encode(payload, compression, fault);
    }
    wake();
}

// Queues the bytes as they are, past the codec, so no sequence number is used.
void GamePeer::sendBytes(std::string_view bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_outbox += bytes;
    }
    wake();
}

void GamePeer::close()
{
    {
        std::lock_guard lock(m_mutex);
        m_closeRequested = true;
    }
    wake();
}

// Starts the script at its first step. With a client connected, the opening sends are queued now;
// otherwise acceptClient does that. Script problems noted earlier stay in the list.
void GamePeer::run(GamePeerScript script)
{
    {
        std::lock_guard lock(m_mutex);
        m_steps = script.steps();
        m_nextStep = 0;
        m_login.reset();
        if (m_hasClient && !m_clientClosed)
            advanceScript();
    }
    wake();
}

// Also true with no script, and after steps that did not match. A last send or close counts as
// done once it is queued, before it reaches the client.
bool GamePeer::scriptDone() const
{
    std::lock_guard lock(m_mutex);
    return m_nextStep == m_steps.size();
}

std::optional<DecodedLogin> GamePeer::login() const
{
    std::lock_guard lock(m_mutex);
    return m_login;
}

std::optional<std::string> GamePeer::worldName() const
{
    std::lock_guard lock(m_mutex);
    return m_worldName;
}

std::vector<std::string> GamePeer::takeMessages()
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> messages(m_messages.begin(), m_messages.end());
    m_messages.clear();
    return messages;
}

size_t GamePeer::messageCount() const
{
    std::lock_guard lock(m_mutex);
    return m_messages.size();
}

std::string GamePeer::receivedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_received;
}

std::vector<std::string> GamePeer::problems() const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::string> problems = m_codec.problems();
    problems.insert(problems.end(), m_scriptProblems.begin(), m_scriptProblems.end());
    return problems;
}

void GamePeer::wake()
{
    const uint64_t one = 1;
    // The event is a counter, so several wakes before a read merge into one. A full counter would
    // refuse the write, but then poll wakes anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_wakeEvent, &one, sizeof(one));
}

void GamePeer::serveClients()
{
    while (acceptClient()) {
        serveClient();
        ::close(m_client);
        m_client = -1;
        std::lock_guard lock(m_mutex);
        // What the test queued for a client that is gone is not for the next.
        m_outbox.clear();
        m_undecoded.clear();
        m_closeRequested = false;
        m_resetRequested = false;
    }
}

bool GamePeer::acceptClient()
{
    pollfd watched[] = {{m_listener, POLLIN, 0}, {m_wakeEvent, POLLIN, 0}};
    while (!m_stopping) {
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return false;
        if (watched[0].revents & POLLIN) {
            m_client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (m_client < 0)
                return false;
            // Without this, small frames could be held back until earlier ones are acknowledged.
            const int on = 1;
            ::setsockopt(m_client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            m_clientClosed = false;
            m_hasClient = true;
            ++m_clientCount;
            // The new client has to send its own world name line. The script goes on from its
            // current step, so waiting sends are queued before the client says anything.
            std::lock_guard lock(m_mutex);
            m_worldName.reset();
            advanceScript();
            return true;
        }
        uint64_t drained = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wakeEvent, &drained, sizeof(drained));
    }
    return false;
}

void GamePeer::serveClient()
{
    while (!m_stopping && !m_clientClosed) {
        bool writing = false;
        {
            std::lock_guard lock(m_mutex);
            writing = !m_outbox.empty();
            // Both endings wait for an empty outbox, so what was queued still goes out first; a
            // reset wins over a close.
            if (m_resetRequested && !writing) {
                // Closed with a linger time of 0, the socket sends a reset.
                const linger abort{1, 0};
                ::setsockopt(m_client, SOL_SOCKET, SO_LINGER, &abort, sizeof(abort));
                m_clientClosed = true;
                return;
            }
            if (m_closeRequested && !writing) {
                ::shutdown(m_client, SHUT_RDWR);
                m_clientClosed = true;
                return;
            }
        }
        // POLLOUT is asked for only with data waiting, or poll would keep returning at once. A
        // wake that came after the lock was released leaves the event readable, so it is not lost.
        pollfd watched[] = {{m_client, static_cast<short>(POLLIN | (writing ? POLLOUT : 0)), 0}, {m_wakeEvent, POLLIN, 0}};
        if (::poll(watched, 2, -1) < 0 && errno != EINTR)
            return;
        if (watched[1].revents & POLLIN) {
            uint64_t drained = 0;
            [[maybe_unused]] const ssize_t read = ::read(m_wakeEvent, &drained, sizeof(drained));
        }
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR))
            readFromClient();
        if (watched[0].revents & POLLOUT)
            writeToClient();
    }
}

void GamePeer::readFromClient()
{
    char buffer[65536];
    const ssize_t got = ::recv(m_client, buffer, sizeof(buffer), 0);
    if (got < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    if (got <= 0) {
        m_clientClosed = true;
        return;
    }
    std::lock_guard lock(m_mutex);
    m_received.append(buffer, static_cast<size_t>(got));
    m_undecoded.append(buffer, static_cast<size_t>(got));
    decodeReceived();
}

void GamePeer::decodeReceived()
{
    for (;;) {
        // Asked anew on each turn, because the last line or frame may have moved the script. An
        // unfinished line or frame stays in m_undecoded for the next read.
        if (scriptWantsLine() || (m_worldNameLine == WorldNameLine::Expected && !m_worldName)) {
            const size_t end = m_undecoded.find('\n');
            if (end == std::string::npos)
                return;
            std::string line = m_undecoded.substr(0, end);
            m_undecoded.erase(0, end + 1);
            takeLine(std::move(line));
            continue;
        }
        std::optional<std::string> payload = m_codec.takeClientFrame(m_undecoded);
        if (!payload)
            return;
        takeFrame(std::move(*payload));
    }
}

bool GamePeer::scriptWantsLine() const
{
    return m_nextStep < m_steps.size() && m_steps[m_nextStep].kind == GamePeerScript::Kind::Line;
}

void GamePeer::takeLine(std::string line)
{
    m_worldName = line;
    if (!scriptWantsLine())
        return;
    // The line comes without its newline, so the expected bytes must have none either.
    if (line != m_steps[m_nextStep].bytes)
        m_scriptProblems.push_back(
            fmt::format("step {}: the line '{}' where '{}' was expected", m_nextStep, line, m_steps[m_nextStep].bytes));
    ++m_nextStep;
    advanceScript();
}

void GamePeer::takeFrame(std::string payload)
{
    m_messages.push_back(payload);
    if (m_nextStep == m_steps.size())
        return;
    const GamePeerScript::Step& step = m_steps[m_nextStep];
    if (step.kind != GamePeerScript::Kind::Frame) {
        m_scriptProblems.push_back(fmt::format("step {}: a frame of {} bytes where none was expected", m_nextStep, payload.size()));
        return;
    }
    std::string problem;
    // A check returns its complaint as text, and an empty one means the frame passed. It runs with
    // m_mutex held.
    if (step.check) {
        GamePeerScript::PeerState peer{m_codec.framing(), m_login};
        problem = step.check(payload, peer);
    } else if (payload != step.bytes) {
        problem = fmt::format("the frame {} where {} was expected", peerHex(payload), peerHex(step.bytes));
    }
    if (!problem.empty())
        m_scriptProblems.push_back(fmt::format("step {}: {}", m_nextStep, problem));
    // Moves on after a mismatch too, so the rest of the script still runs.
    ++m_nextStep;
    advanceScript();
}

// Runs the steps that need nothing from the client and stops at the next line or frame; the caller
// holds the lock. Endings are only requested: with Send, Close, Send, both sends go out before the
// close. run wakes the thread afterwards, while the other callers are already on it.
void GamePeer::advanceScript()
{
    for (; m_nextStep < m_steps.size(); ++m_nextStep) {
        const GamePeerScript::Step& step = m_steps[m_nextStep];
        switch (step.kind) {
        case GamePeerScript::Kind::Send: m_outbox += m_codec.encode(step.bytes); break;
        case GamePeerScript::Kind::Close: m_closeRequested = true; break;
        case GamePeerScript::Kind::Reset: m_resetRequested = true; break;
        case GamePeerScript::Kind::Line:
        case GamePeerScript::Kind::Frame: return;
        }
    }
}

void GamePeer::writeToClient()
{
    std::lock_guard lock(m_mutex);
    // The socket does not block, so a send may take only part, and the rest waits for the next
    // POLLOUT. MSG_NOSIGNAL makes a broken connection an error instead of a SIGPIPE.
    const ssize_t sent = ::send(m_client, m_outbox.data(), m_outbox.size(), MSG_NOSIGNAL);
    if (sent > 0)
        m_outbox.erase(0, static_cast<size_t>(sent));
    else if (sent < 0 && errno != EAGAIN && errno != EINTR)
        m_clientClosed = true;
}
