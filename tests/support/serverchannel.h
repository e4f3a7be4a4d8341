#pragma once

// The server side of one accepted test connection, plain or TLS through
// OpenSSL's own server calls, on blocking sockets: it shares no code with
// the client it talks to. Every wait ends at a deadline, or when the
// service that owns the channel stops.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

struct TlsIdentity;
typedef struct ssl_ctx_st SSL_CTX;
typedef struct ssl_st SSL;

// A server's TLS context for one identity.
class ServerTlsContext
{
public:
    explicit ServerTlsContext(const TlsIdentity& identity);
    ~ServerTlsContext();
    ServerTlsContext(const ServerTlsContext&) = delete;
    ServerTlsContext& operator=(const ServerTlsContext&) = delete;

    SSL_CTX* native() const { return m_context; }

private:
    SSL_CTX* m_context = nullptr;
};

class ServerChannel
{
public:
    ServerChannel(int socket, const std::atomic<bool>& stopping);
    ~ServerChannel();
    ServerChannel(const ServerChannel&) = delete;
    ServerChannel& operator=(const ServerChannel&) = delete;

    // The TLS handshake; false when the client gave up on it.
    bool acceptTls(const ServerTlsContext& context);
    bool isTls() const { return m_ssl != nullptr; }

    // False when the client is gone.
    bool send(std::string_view bytes);
    // What arrives before the deadline, at most `count` bytes; empty once
    // the client closed (closed is then set) or the deadline passed.
    std::string receive(size_t count, std::chrono::milliseconds timeout, bool* closed = nullptr);
    // Until the bytes end with the marker, at most `limit` bytes.
    std::string receiveUntil(std::string_view marker, size_t limit, std::chrono::milliseconds timeout);
    // Exactly `count` bytes, or fewer at the deadline or the client's close.
    std::string receiveExactly(size_t count, std::chrono::milliseconds timeout);
    // Waits, reading and dropping what comes, until the client closes or the
    // service stops; true when the client closed.
    bool waitForClientClose();
    // Whether the client sent a TLS close_notify before it closed; over a
    // plain connection, false.
    bool sawCloseNotify() const { return m_sawCloseNotify; }

    // An orderly end: the TLS close_notify, then the end of the stream.
    void close();
    // An abortive end: a reset, with no close_notify.
    void reset();

private:
    bool waitReadable(std::chrono::steady_clock::time_point deadline);

    int m_socket = -1;
    SSL* m_ssl = nullptr;
    const std::atomic<bool>& m_stopping;
    bool m_sawCloseNotify = false;
};
