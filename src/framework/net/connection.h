#pragma once

// One TCP connection to a login or game server, or accepted by the
// script-visible server. It resolves and connects with a time-out, reads
// exactly the number of bytes asked for, gathers everything written during
// one pass of the game I/O context into a single socket write, and reports
// every failure once through its error callback, after which it is closed.
//
// Everything runs on the logic thread: the operations are called there and
// their completions run inside Connection::poll. A connection is always
// owned by a shared pointer; each pending operation holds a reference, so a
// connection lives until its last operation has completed.
//
// NOTE: an exception thrown by a connect or read callback (a malformed
// message, say) is logged and closes the connection with
// NetError::HandlerFailed; it never leaves the poll.

#include "declarations.h"

#include <framework/core/microtimer.h>
#include <framework/lua/luaobject.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

struct ConnectionAcceptor;

class Connection : public LuaObject
{
public:
    using ConnectCallback = std::function<void()>;
    using ErrorCallback = std::function<void(const std::error_code&)>;
    using ReadCallback = std::function<void(const uint8_t* bytes, uint16_t count)>;
    using AcceptCallback = std::function<void(const std::error_code&)>;

    // Of the resolve step, the connect step, each read and each write.
    static constexpr std::chrono::seconds kDefaultTimeout{30};

    Connection();
    ~Connection() override;

    void connect(const std::string& host, uint16_t port, ConnectCallback callback);
    // Takes the next connection that arrives at the acceptor: connecting
    // until then, connected when it succeeds. The callback runs either way.
    void accept(ConnectionAcceptor& acceptor, AcceptCallback callback);
    void setErrorCallback(ErrorCallback callback) { m_errorCallback = std::move(callback); }
    // Only while connected; one read at a time.
    void read(uint16_t bytes, ReadCallback callback);
    // Queued for the write at the end of this pass; only while connected.
    void write(const uint8_t* data, size_t size);
    // Hands queued output to the socket and shuts it down once it is
    // written. Nothing happens on a connection that is not open.
    void close();

    void setKeepAlive(bool enabled);
    bool isConnected() const { return m_connected; }
    bool isConnecting() const { return m_connecting; }
    // Since the connect or the last read completed; -1 while not connected.
    int64_t millisSinceActivity() const { return m_connected ? m_activity.elapsedMillis() : -1; }
    // The remote IPv4 address with its first octet in the lowest byte; 0
    // (and a logged error) without one.
    uint32_t getIp();
    const std::error_code& getError() const { return m_error; }

    void setTimeout(std::chrono::steady_clock::duration timeout) { m_timeout = timeout; }

    // What one poll may spend on handlers, whatever is ready: past it the
    // logic thread goes on with its other work and the rest runs at the
    // next poll. A handler that starts in time runs to its end.
    static constexpr std::chrono::milliseconds kPollBudget{4};

    // Runs the ready handlers of the game I/O context, in their order and
    // without waiting, until none is ready or the budget is spent.
    static void poll();
    // Runs the next handler of the game I/O context, waiting for one in the
    // system until the time at the latest; true once one ran or the time
    // came. The logic thread waits so while it paces its loop: a reply is
    // handled as soon as it arrives, and a thread asleep in the system is
    // woken at once on a machine busy with other work, where one that polls
    // and yields waits for its turn. False at once when nothing is pending
    // on the context (no operation, timer or posted handler), since nothing
    // would end the wait: the caller sleeps instead.
    static bool runOneUntil(std::chrono::steady_clock::time_point until);
    // Stops the game I/O context and drops the kept output buffers; once,
    // while the application shuts down.
    static void terminate();

private:
    struct Io;
    struct Deadline;
    struct Resolved;

    ConnectionPtr self();
    void startDeadline(Deadline& deadline);
    void waitForDeadline(Deadline& deadline);
    // The step ended in time; the timer winds down by itself.
    void clearDeadline(Deadline& deadline);
    // Cancels the wait, so that it no longer holds the connection.
    void stopDeadline(Deadline& deadline);

    void onResolve(const std::error_code& error, const Resolved& resolved);
    void onConnect(const std::error_code& error);
    void onRead(const std::error_code& error, size_t count);
    void onDelayedWrite();
    void onWrite(const std::error_code& error, std::shared_ptr<std::vector<uint8_t>> buffer);
    void onTimeout();
    void internalWrite();
    void handleError(const std::error_code& error);
    // Runs a callback; an exception it throws closes the connection.
    template<typename Callback>
    void runCallback(Callback&& callback);
    void shutdownSocket();

    std::unique_ptr<Io> m_io;
    ConnectCallback m_connectCallback;
    ErrorCallback m_errorCallback;
    ReadCallback m_readCallback;
    std::shared_ptr<std::vector<uint8_t>> m_pendingOutput;
    // The read in progress fills one buffer while the read callback is given
    // the other, so that a read armed from the callback cannot touch its bytes.
    std::vector<uint8_t> m_readBuffer;
    std::vector<uint8_t> m_receivedBuffer;
    std::chrono::steady_clock::duration m_timeout = kDefaultTimeout;
    std::error_code m_error;
    MicroTimer m_activity;
    bool m_connected = false;
    bool m_connecting = false;
    bool m_reading = false;
    bool m_writing = false;
    // Closed while output was still being written: the socket is shut down
    // when the write completes.
    bool m_closing = false;
};
