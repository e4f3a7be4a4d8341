#include "connection.h"

#include "connectionacceptor.h"
#include "iocontext.h"
#include "neterror.h"
#include "outputbufferpool.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>
#include <framework/core/statszone.h>

#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/post.hpp>
#include <asio/read.hpp>
#include <asio/steady_timer.hpp>
#include <asio/write.hpp>

#include <optional>

namespace {

bool isAborted(const std::error_code& error)
{
    return error == asio::error::operation_aborted;
}

}

// The time-out of the step under way. Steps follow each other quickly, so
// the timer is not set anew for each: a step only moves the due time, and a
// wait that ends early sleeps again until it. The generation tells a wait
// that was replaced from the one in place.
struct Connection::Deadline
{
    explicit Deadline(asio::io_context& context) : timer(context) {}

    asio::steady_timer timer;
    std::optional<std::chrono::steady_clock::time_point> due;
    bool waiting = false;
    uint64_t generation = 0;
};

struct Connection::Io
{
    explicit Io(asio::io_context& context) : readDeadline(context), writeDeadline(context), resolver(context), socket(context) {}

    // Also times the resolve and connect steps.
    Deadline readDeadline;
    Deadline writeDeadline;
    asio::ip::tcp::resolver resolver;
    asio::ip::tcp::socket socket;
};

struct Connection::Resolved
{
    asio::ip::tcp::resolver::results_type results;
};

Connection::Connection() : m_io(std::make_unique<Io>(g_ioContext)) {}

Connection::~Connection() = default;

ConnectionPtr Connection::self()
{
    return static_self_cast<Connection>();
}

void Connection::poll()
{
    const StatsZone zone(StatsCategory::Polling, "PollConnection");
    const auto deadline = std::chrono::steady_clock::now() + kPollBudget;
    g_ioContext.restart();
    // One handler at a time, so that a flood (of accepts, each making the
    // next one ready at once) ends the poll at its budget: the handlers left
    // run, in their order, at the next poll.
    for (;;) {
        try {
            while (g_ioContext.poll_one() != 0) {
                if (std::chrono::steady_clock::now() >= deadline)
                    return;
            }
            return;
        } catch (const std::exception& e) {
            // The handlers after it still run.
            g_logger.error("A network handler failed: {}", e.what());
        }
    }
}

bool Connection::runOneUntil(std::chrono::steady_clock::time_point until)
{
    g_ioContext.restart();
    try {
        if (g_ioContext.run_one_until(until) != 0)
            return true;
    } catch (const std::exception& e) {
        g_logger.error("A network handler failed: {}", e.what());
        return true;
    }
    // Nothing ran and the context stopped: it ran out of work.
    return !g_ioContext.stopped();
}

void Connection::terminate()
{
    g_ioContext.stop();
    g_outputBufferPool.clear();
}

void Connection::startDeadline(Deadline& deadline)
{
    deadline.due = std::chrono::steady_clock::now() + m_timeout;
    // A wait in place that ends before the new due time simply sleeps again.
    if (!deadline.waiting || *deadline.due < deadline.timer.expiry())
        waitForDeadline(deadline);
}

void Connection::waitForDeadline(Deadline& deadline)
{
    deadline.waiting = true;
    deadline.timer.expires_at(*deadline.due);
    deadline.timer.async_wait([self = self(), &deadline, generation = ++deadline.generation](const std::error_code& error) {
        if (generation != deadline.generation)
            return;
        deadline.waiting = false;
        if (isAborted(error) || !deadline.due)
            return;
        if (std::chrono::steady_clock::now() < *deadline.due) {
            self->waitForDeadline(deadline);
            return;
        }
        deadline.due.reset();
        self->onTimeout();
    });
}

void Connection::clearDeadline(Deadline& deadline)
{
    deadline.due.reset();
}

void Connection::stopDeadline(Deadline& deadline)
{
    deadline.due.reset();
    deadline.waiting = false;
    ++deadline.generation;
    deadline.timer.cancel();
}

void Connection::connect(const std::string& host, uint16_t port, ConnectCallback callback)
{
    m_connected = false;
    m_connecting = true;
    m_error.clear();
    m_connectCallback = std::move(callback);

    m_io->resolver.async_resolve(host, std::to_string(port), asio::ip::resolver_base::address_configured,
        [self = self()](const std::error_code& error, asio::ip::tcp::resolver::results_type results) {
            self->onResolve(error, Resolved{std::move(results)});
        });
    startDeadline(m_io->readDeadline);
}

void Connection::accept(ConnectionAcceptor& acceptor, AcceptCallback callback)
{
    m_connected = false;
    m_connecting = true;
    m_error.clear();
    acceptor.acceptor.async_accept(m_io->socket, [self = self(), callback = std::move(callback)](const std::error_code& error) {
        self->m_connecting = false;
        if (!error) {
            self->m_connected = true;
            self->m_activity.restart();
            std::error_code optionError;
            self->m_io->socket.set_option(asio::ip::tcp::no_delay(true), optionError);
        }
        self->runCallback([&] { callback(error); });
    });
}

void Connection::onResolve(const std::error_code& error, const Resolved& resolved)
{
    clearDeadline(m_io->readDeadline);
    if (isAborted(error))
        return;
    if (error) {
        handleError(error);
        return;
    }
    if (resolved.results.empty()) {
        handleError(asio::error::host_not_found);
        return;
    }
    // Only the first address is tried.
    const asio::ip::tcp::endpoint endpoint = resolved.results.begin()->endpoint();
    if (!m_io->socket.is_open()) {
        std::error_code openError;
        m_io->socket.open(endpoint.protocol(), openError);
        if (openError) {
            onConnect(openError);
            return;
        }
    }
    m_io->socket.async_connect(endpoint, [self = self()](const std::error_code& connectError) { self->onConnect(connectError); });
    startDeadline(m_io->readDeadline);
}

void Connection::onConnect(const std::error_code& error)
{
    clearDeadline(m_io->readDeadline);
    m_activity.restart();
    if (isAborted(error))
        return;
    if (error) {
        handleError(error);
        m_connecting = false;
        return;
    }
    m_connected = true;
    m_connecting = false;
    std::error_code optionError;
    m_io->socket.set_option(asio::ip::tcp::no_delay(true), optionError);
    if (optionError)
        g_logger.warning("Unable to send small messages at once on a connection: {}", optionError.message());
    // Taken out first: the callback may connect again or close.
    if (ConnectCallback callback = std::move(m_connectCallback))
        runCallback(callback);
}

void Connection::read(uint16_t bytes, ReadCallback callback)
{
    if (!m_connected)
        return;
    if (m_reading)
        throw stdext::exception("a read is already pending on this connection");
    m_reading = true;
    m_readCallback = std::move(callback);
    m_readBuffer.resize(bytes);
    asio::async_read(m_io->socket, asio::buffer(m_readBuffer),
        [self = self()](const std::error_code& error, size_t count) { self->onRead(error, count); });
    startDeadline(m_io->readDeadline);
}

void Connection::onRead(const std::error_code& error, size_t count)
{
    clearDeadline(m_io->readDeadline);
    m_activity.restart();
    m_reading = false;
    if (isAborted(error) || !m_connected)
        return;
    if (error) {
        handleError(error);
        return;
    }
    m_receivedBuffer.swap(m_readBuffer);
    // Taken out first: the callback usually arms the next read.
    ReadCallback callback = std::move(m_readCallback);
    if (callback)
        runCallback([&] { callback(m_receivedBuffer.data(), static_cast<uint16_t>(count)); });
}

void Connection::write(const uint8_t* data, size_t size)
{
    if (!m_connected)
        return;
    if (!m_pendingOutput) {
        m_pendingOutput = g_outputBufferPool.take();
        // Runs once whoever is writing now has returned to the poll, which
        // runs it within the same pass: everything written until then leaves
        // in one socket write.
        // NOTE: posted rather than a timer of no delay, which costs two
        // kernel timer updates per message for the same grouping.
        asio::post(g_ioContext, [self = self()] { self->onDelayedWrite(); });
    }
    m_pendingOutput->insert(m_pendingOutput->end(), data, data + size);
}

void Connection::onDelayedWrite()
{
    // Closed meanwhile: close has handed the output to the socket already.
    if (m_connected)
        internalWrite();
}

void Connection::internalWrite()
{
    // NOTE: one socket write at a time, or their bytes could interleave;
    // what is queued meanwhile leaves when the write in flight completes.
    if (!m_pendingOutput || m_writing)
        return;
    m_writing = true;
    std::shared_ptr<std::vector<uint8_t>> buffer = std::move(m_pendingOutput);
    asio::async_write(m_io->socket, asio::buffer(*buffer),
        [self = self(), buffer](const std::error_code& error, size_t) { self->onWrite(error, buffer); });
    startDeadline(m_io->writeDeadline);
}

void Connection::onWrite(const std::error_code& error, std::shared_ptr<std::vector<uint8_t>> buffer)
{
    clearDeadline(m_io->writeDeadline);
    m_writing = false;
    if (isAborted(error))
        return;
    g_outputBufferPool.give(std::move(buffer));
    if (m_connected) {
        if (error)
            handleError(error);
        else
            internalWrite();
    } else if (m_closing) {
        if (!error && m_pendingOutput)
            internalWrite();
        else
            shutdownSocket();
    }
}

void Connection::onTimeout()
{
    if (m_connected || m_connecting) {
        handleError(NetError::TimedOut);
        return;
    }
    // A closing connection whose last output could not be written in time.
    if (m_closing)
        shutdownSocket();
}

void Connection::handleError(const std::error_code& error)
{
    if (isAborted(error))
        return;
    m_error = error;
    // A copy: the callback may clear its own by closing the connection.
    if (ErrorCallback callback = m_errorCallback) {
        try {
            callback(error);
        } catch (const std::exception& e) {
            g_logger.error("A connection's error handler failed: {}", e.what());
        }
    }
    if (m_connected || m_connecting)
        close();
}

template<typename Callback>
void Connection::runCallback(Callback&& callback)
{
    try {
        callback();
    } catch (const std::exception& e) {
        g_logger.error("Closing a connection whose handler failed: {}", e.what());
        if (m_connected || m_connecting)
            handleError(NetError::HandlerFailed);
    }
}

void Connection::close()
{
    if (!m_connected && !m_connecting)
        return;
    const bool flush = m_connected && !m_error && (m_pendingOutput || m_writing);
    if (flush)
        internalWrite();

    m_connected = false;
    m_connecting = false;
    m_connectCallback = nullptr;
    m_errorCallback = nullptr;
    m_readCallback = nullptr;

    m_io->resolver.cancel();
    stopDeadline(m_io->readDeadline);
    if (flush) {
        // The write's completion (or its time-out) shuts the socket down.
        m_closing = true;
        return;
    }
    shutdownSocket();
}

void Connection::shutdownSocket()
{
    m_closing = false;
    stopDeadline(m_io->readDeadline);
    stopDeadline(m_io->writeDeadline);
    if (!m_io->socket.is_open())
        return;
    std::error_code ignored;
    m_io->socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    m_io->socket.close(ignored);
}

void Connection::setKeepAlive(bool enabled)
{
    if (!m_io->socket.is_open())
        return;
    std::error_code ignored;
    m_io->socket.set_option(asio::socket_base::keep_alive(enabled), ignored);
}

uint32_t Connection::getIp()
{
    std::error_code error;
    const asio::ip::tcp::endpoint endpoint = m_io->socket.remote_endpoint(error);
    if (error) {
        g_logger.error("Getting remote ip");
        return 0;
    }
    // NOTE: an IPv6 peer raises asio's bad address cast.
    const asio::ip::address_v4::bytes_type bytes = endpoint.address().to_v4().to_bytes();
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 | static_cast<uint32_t>(bytes[2]) << 16 |
        static_cast<uint32_t>(bytes[3]) << 24;
}
