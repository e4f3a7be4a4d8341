/*
 * Runs one relay connection as a state machine of asynchronous steps. A timer tick in check starts
 * the chain of resolve, connect, first read and first ping; after that a handled read starts the
 * next one, and a finished write starts the next queued frame. The completions of resolve,
 * connect, read and write carry the m_attempt they were started under and do nothing once that
 * number has moved on, which is how disconnect voids pending work. Failures lead back to Idle,
 * where the next tick tries again.
 */
#include "proxy.h"

#include "relayregistry.h"

#include <framework/core/logger.h>

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>

#include <fmt/format.h>

namespace {

// Taken once, at program start; every ping carries it.
const uint32_t kClientInstanceId = static_cast<uint32_t>(
    std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
constexpr int kSocketBufferSize = 64 * 1024;

}

// With priority -100, held as 4294967196, a ping of 150 wraps to a score of 50, while a ping of 40
// gives 4294967236, which sorts behind ordinary scores.
uint32_t proxyScore(uint32_t priority, uint32_t ping)
{
    return priority + ping;
}

std::string proxyDebugLine(const ProxyStats& stats)
{
    // The casts affect only the display: a score of 4294967236 shows as -60, and a session count
    // of -1 as 4294967295.
    return fmt::format("P: {} RP: {} In: {} ({})  Out: {} ({}) Conns: {} Sess: {} R: {}",
        static_cast<int32_t>(proxyScore(stats.priority, stats.ping)), static_cast<int32_t>(stats.ping), stats.framesIn, stats.bytesIn,
        stats.framesOut, stats.bytesOut, stats.connects, static_cast<uint32_t>(stats.sessions), stats.address);
}

// The context and the registry are held by reference and must outlive the proxy. Nothing connects
// until start, which needs a shared pointer to this object to exist.
Proxy::Proxy(asio::io_context& context, RelayRegistry& registry, std::string host, uint16_t port, int priority, const ProxyTimings& timings)
    : m_context(context), m_registry(registry), m_timings(timings), m_checkTimer(context), m_host(std::move(host)), m_port(port),
      m_priority(static_cast<uint32_t>(priority))
{}

Proxy::~Proxy() = default;

// NOTE: what a step throws drops the connection, never the proxy thread.
template<typename Step>
void Proxy::guarded(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        g_logger.error("Relay {}:{}: {}", m_host, m_port, e.what());
        disconnect();
    }
}

void Proxy::start()
{
    m_registry.liveProxies.insert(shared_from_this());
    // An empty error makes this an ordinary tick: the state is Idle, so it connects and arms the
    // timer.
    check({});
}

void Proxy::terminate()
{
    if (m_terminated.exchange(true))
        return;
    // The registry, socket and timer belong to the proxy thread. The captured pointer keeps the
    // proxy alive until the job has run.
    asio::post(m_context, [self = shared_from_this()] {
        self->m_registry.liveProxies.erase(self);
        self->disconnect();
        // Ends the chain of ticks, as check returns on an error without arming the timer. A tick
        // already queued without an error is stopped by isTerminated.
        self->m_checkTimer.cancel();
    });
}

void Proxy::check(const std::error_code& error)
{
    if (error || isTerminated())
        return;
    guarded([&] {
        const uint32_t state = getState();
        if (state == Idle) {
            connect();
        } else {
            // Limits are tested only once per tick. The slack lets a wait that falls just short of
            // its limit count as over now, rather than last another interval.
            const int64_t waited = millisSinceStamp() + m_timings.limitSlack.count();
            if (state == Connecting || state == Connected || m_waitingForPong) {
                // A Connected relay has been sent its first ping, which restarted the stamp, so
                // the first pong gets a connect limit of its own.
                const auto limit = state == Ready ? m_timings.pongLimit : m_timings.connectLimit;
                if (waited > limit.count())
                    disconnect();
            } else {
                ping();
            }
        }
    });
    // Outside guarded, so that a tick that failed is still followed by another.
    armCheck();
}

void Proxy::armCheck()
{
    m_checkTimer.expires_after(m_timings.checkInterval);
    m_checkTimer.async_wait([self = shared_from_this()](const std::error_code& error) { self->check(error); });
}

void Proxy::connect()
{
    // Leftover frames belong to sessions that the new connection has never opened.
    m_sendQueue.clear();
    m_queuedBytes = 0;
    m_writing = false;
    m_waitingForPong = false;
    m_state = Connecting;
    ++m_connects;
    m_sessions = 0;
    const uint64_t attempt = ++m_attempt;
    m_resolver = std::make_unique<asio::ip::tcp::resolver>(m_context);
    // The port found for "http" is not used: onResolve takes only the address and joins it with
    // m_port.
    m_resolver->async_resolve(m_host, "http",
        [self = shared_from_this(), attempt](const std::error_code& error, const asio::ip::tcp::resolver::results_type& results) {
            self->guarded([&] { self->onResolve(attempt, error, results); });
        });
}

void Proxy::onResolve(uint64_t attempt, const std::error_code& error, const asio::ip::tcp::resolver::results_type& results)
{
    if (attempt != m_attempt || isTerminated())
        return;
    if (!error && !results.empty()) {
        // Only the first address is tried; if it fails, a later tick resolves the name anew.
        connectTo(attempt, asio::ip::tcp::endpoint(results.begin()->endpoint().address(), m_port));
        return;
    }
    // A relay given as a dotted IPv4 literal needs no name service.
    std::error_code notAnAddress;
    const asio::ip::address_v4 literal = asio::ip::make_address_v4(m_host, notAnAddress);
    if (notAnAddress) {
        m_state = Idle;
        return;
    }
    connectTo(attempt, asio::ip::tcp::endpoint(literal, m_port));
}

void Proxy::connectTo(uint64_t attempt, const asio::ip::tcp::endpoint& endpoint)
{
    {
        std::lock_guard lock(m_addressMutex);
        m_address = endpoint.address().to_string();
    }
    m_socket = std::make_unique<asio::ip::tcp::socket>(m_context);
    m_stamp = std::chrono::steady_clock::now();
    std::error_code openError;
    m_socket->open(endpoint.protocol(), openError);
    if (openError) {
        // Posted rather than called, so that this failure also reaches onConnect after connectTo
        // has returned.
        asio::post(m_context, [self = shared_from_this(), attempt, openError] { self->onConnect(attempt, openError); });
        return;
    }
    m_socket->async_connect(endpoint,
        [self = shared_from_this(), attempt](const std::error_code& error) { self->guarded([&] { self->onConnect(attempt, error); }); });
}

void Proxy::onConnect(uint64_t attempt, const std::error_code& error)
{
    if (attempt != m_attempt || isTerminated())
        return;
    if (error) {
        m_state = Idle;
        return;
    }
    std::error_code ignored;
    m_socket->set_option(asio::ip::tcp::no_delay(true), ignored);
    m_socket->set_option(asio::socket_base::send_buffer_size(kSocketBufferSize), ignored);
    m_socket->set_option(asio::socket_base::receive_buffer_size(kSocketBufferSize), ignored);
    // Must precede the ping: send starts a write only from Connected on, and otherwise leaves the
    // frame in the queue.
    m_state = Connected;
    // Forgets a frame that an earlier connection broke off halfway.
    m_reader.reset();
    read();
    ping();
}

void Proxy::disconnect()
{
    // If attempt 7 is dropped the number becomes 8, and the aborted operations, which still carry
    // 7, return at once.
    ++m_attempt;
    if (m_socket) {
        std::error_code ignored;
        m_socket->close(ignored);
    }
    if (m_resolver)
        m_resolver->cancel();
    m_writing = false;
    m_ping = kPingAfterDrop;
    m_state = Idle;
}

void Proxy::ping()
{
    // One stamp times both the connect and the ping, so only one wait can run at a time;
    // m_waitingForPong keeps check from sending a second ping over it.
    m_stamp = std::chrono::steady_clock::now();
    m_waitingForPong = true;
    send(RelayFrames::ping(kClientInstanceId, getPing()));
}

void Proxy::read()
{
    // Completes without an error only when all the wanted bytes are there, so the reader never has
    // to join partial reads.
    asio::async_read(*m_socket, asio::buffer(m_reader.buffer(), m_reader.wanted()),
        [self = shared_from_this(), attempt = m_attempt](
            const std::error_code& error, size_t count) { self->guarded([&] { self->onRead(attempt, error, count); }); });
}

void Proxy::onRead(uint64_t attempt, const std::error_code& error, size_t count)
{
    if (attempt != m_attempt)
        return;
    const RelayFrameReader::Step step = m_reader.take(error ? 0 : count);
    if (step == RelayFrameReader::Step::Malformed) {
        disconnect();
        return;
    }
    m_bytesIn += static_cast<uint32_t>(count);
    // A frame is counted when its size arrives and handled when its body does. Handling can lead
    // to send and so to a disconnect, hence the second comparison of the attempt below.
    if (step == RelayFrameReader::Step::Size)
        ++m_framesIn;
    else
        handleFrame();
    // The next read starts once the frame is handled: a relay's frames
    // reach the sessions in the order they came.
    if (attempt == m_attempt)
        read();
}

void Proxy::handleFrame()
{
    const RelayFrame& frame = m_reader.frame();
    if (frame.kind == RelayFrame::Kind::Pong) {
        // The ping first: who sees the relay ready sees what it measured.
        m_ping = static_cast<uint32_t>(millisSinceStamp());
        m_waitingForPong = false;
        if (getState() == Connected)
            m_state = Ready;
        return;
    }
    const auto found = m_registry.sessionsById.find(frame.sessionId);
    // Sessions are held weakly: an unknown id and a session already destroyed both give null, and
    // the frame is dropped.
    const auto session = found != m_registry.sessionsById.end() ? found->second.lock() : nullptr;
    if (!session)
        return;
    if (frame.kind == RelayFrame::Kind::Closed)
        session->onRelayClosedSession(*this);
    else
        session->onRelayedPacket(*this, frame.packetId, frame.acknowledgement, frame.message);
}

// With a limit of 1000 and 900 bytes queued, a frame of 100 is taken and one of 101 drops the
// connection. Callers can therefore find the relay Idle on return.
void Proxy::send(const RelayFrames::Frame& frame)
{
    // NOTE: bounded: a relay that takes nothing drops, as after a write error.
    if (m_queuedBytes + frame->size() > m_timings.maxSendQueueBytes) {
        disconnect();
        return;
    }
    m_sendQueue.push_back(frame);
    m_queuedBytes += frame->size();
    // Frames wait for a connection; the next connect empties the queue.
    if (!m_writing && getState() >= Connected)
        writeFront();
}

void Proxy::writeFront()
{
    m_writing = true;
    // The frame stays at the front until onWrite, as the write uses its bytes in place. A second
    // write started meanwhile could mix its bytes into this one.
    asio::async_write(*m_socket, asio::buffer(*m_sendQueue.front()),
        [self = shared_from_this(), attempt = m_attempt](
            const std::error_code& error, size_t count) { self->guarded([&] { self->onWrite(attempt, error, count); }); });
}

void Proxy::onWrite(uint64_t attempt, const std::error_code& error, size_t count)
{
    if (attempt != m_attempt)
        return;
    if (error) {
        // The frame stays queued until the next connect empties the queue.
        disconnect();
        return;
    }
    ++m_framesOut;
    m_bytesOut += static_cast<uint32_t>(count);
    // Subtracted only now, so the queue limit also counts the frame being written; its size has to
    // be read before the pop.
    m_queuedBytes -= m_sendQueue.front()->size();
    m_sendQueue.pop_front();
    m_writing = false;
    if (!m_sendQueue.empty())
        writeFront();
}

void Proxy::openSession(uint32_t sessionId, uint16_t port)
{
    send(RelayFrames::openSession(sessionId, port));
    ++m_sessions;
}

void Proxy::closeSession(uint32_t sessionId)
{
    send(RelayFrames::closeSession(sessionId));
    --m_sessions;
}

int64_t Proxy::millisSinceStamp() const
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_stamp).count();
}

std::string Proxy::getDebugInfo() const
{
    // The counters are read one after another, so the line can mix values from slightly different
    // moments.
    ProxyStats stats{getPriority(), getPing(), m_framesIn, m_bytesIn, m_framesOut, m_bytesOut, m_connects, m_sessions, {}};
    {
        std::lock_guard lock(m_addressMutex);
        stats.address = m_address;
    }
    return proxyDebugLine(stats);
}
