#pragma once

// One client connection over TCP, or over TLS on TCP, with one set of
// operations for both. TLS verifies the server's chain against the system's
// trust store (OpenSSL's default paths, which SSL_CERT_FILE replaces) and
// its name against the host (an IP literal as an address), sends the host
// as the server name, and speaks TLS 1.2 at least; nothing turns the
// checks off.
//
// Held by a shared pointer: a close that waits for the TLS close_notify
// keeps the stream alive by itself. The caller keeps itself alive in the
// completions it passes.

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

class ClientStream : public std::enable_shared_from_this<ClientStream>
{
public:
    using Completion = std::function<void(const std::error_code& error)>;
    using Transfer = std::function<void(const std::error_code& error, size_t bytes)>;

    explicit ClientStream(asio::io_context& context);
    ~ClientStream();
    ClientStream(const ClientStream&) = delete;
    ClientStream& operator=(const ClientStream&) = delete;

    // Makes the TLS context the stream speaks from now on; an error when
    // OpenSSL cannot make it or cannot load the trust store.
    std::error_code enableTls();
    bool isTls() const { return m_tls != nullptr; }
    // TLS: the name sent and checked in the handshake.
    std::error_code setPeerName(const std::string& host);

    void connect(const asio::ip::tcp::endpoint& endpoint, Completion completion);
    // To each address in turn, until one connects; the error is the last one's.
    void connect(const asio::ip::tcp::resolver::results_type& addresses, Completion completion);
    void handshake(Completion completion);
    void readSome(asio::mutable_buffer buffer, Transfer completion);
    // The whole buffer.
    void write(asio::const_buffer buffer, Transfer completion);
    // Ends the connection: pending operations end aborted; over TLS the
    // close_notify goes out first, the peer's answer awaited at most `grace`.
    void close(std::chrono::milliseconds grace);
    bool isOpen() const { return m_socket.is_open(); }

    // Whether the error is how the peer ends the stream: the end of the
    // stream, or over TLS its close without a close_notify.
    static bool isEndOfStream(const std::error_code& error);

private:
    struct Tls;

    void shutdownTls(std::chrono::milliseconds grace);
    void closeSocket();

    asio::ip::tcp::socket m_socket;
    asio::steady_timer m_graceTimer;
    std::unique_ptr<Tls> m_tls;
    bool m_handshaken = false;
    bool m_closing = false;
};
