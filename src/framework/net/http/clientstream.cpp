/*
 * Carries one client connection whose reads and writes go through the TLS stream when m_tls exists
 * and straight to the socket otherwise. For TLS the order is enableTls, setPeerName, connect,
 * handshake, then transfers; plain TCP needs just connect. close cancels what is pending and,
 * after a completed handshake, leaves the end to shutdownTls, where a timer and the TLS shutdown
 * race to close the socket.
 */
#include "clientstream.h"

#include <asio/connect.hpp>
#include <asio/post.hpp>
#include <asio/ssl.hpp>
#include <asio/write.hpp>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace {

std::error_code lastSslError()
{
    // An empty error queue gives 0, which as an error_code would read as success, so a general
    // internal error takes its place.
    const unsigned long code = ::ERR_get_error();
    return {static_cast<int>(code != 0 ? code : ERR_PACK(ERR_LIB_SSL, 0, ERR_R_INTERNAL_ERROR)), asio::error::get_ssl_category()};
}

asio::ssl::context makeContext()
{
    asio::ssl::context context(asio::ssl::context::tls_client);
    context.set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_compression);
    if (::SSL_CTX_set_min_proto_version(context.native_handle(), TLS1_2_VERSION) != 1)
        throw std::system_error(lastSslError(), "SSL_CTX_set_min_proto_version");
    context.set_default_verify_paths();
    context.set_verify_mode(asio::ssl::verify_peer);
    return context;
}

}

struct ClientStream::Tls
{
    Tls(asio::ip::tcp::socket& socket, asio::ssl::context&& madeContext) : context(std::move(madeContext)), stream(socket, context) {}

    // Declared before the stream, which is built from it and must be destroyed first. The stream
    // also refers to the owner's socket, which therefore has to outlive this object.
    asio::ssl::context context;
    asio::ssl::stream<asio::ip::tcp::socket&> stream;
};

ClientStream::ClientStream(asio::io_context& context) : m_socket(context), m_graceTimer(context) {}

ClientStream::~ClientStream() = default;

std::error_code ClientStream::enableTls()
{
    try {
        m_tls = std::make_unique<Tls>(m_socket, makeContext());
    } catch (const std::system_error& e) {
        return e.code();
    }
    return {};
}

std::error_code ClientStream::setPeerName(const std::string& host)
{
    // Needs enableTls to have succeeded, as m_tls is used unchecked, and must come before the
    // handshake that uses the name.
    SSL* ssl = m_tls->stream.native_handle();
    if (::SSL_set_tlsext_host_name(ssl, host.c_str()) != 1)
        return lastSslError();
    std::error_code notAnAddress;
    // Used as a test: a host that does not parse as an IP literal is checked as a DNS name.
    asio::ip::make_address(host, notAnAddress);
    const bool checked =
        notAnAddress ? ::SSL_set1_host(ssl, host.c_str()) == 1 : ::X509_VERIFY_PARAM_set1_ip_asc(::SSL_get0_param(ssl), host.c_str()) == 1;
    return checked ? std::error_code() : lastSslError();
}

void ClientStream::connect(const asio::ip::tcp::endpoint& endpoint, Completion completion)
{
    m_socket.async_connect(endpoint, std::move(completion));
}

void ClientStream::connect(const asio::ip::tcp::resolver::results_type& addresses, Completion completion)
{
    asio::async_connect(m_socket, addresses,
        [completion = std::move(completion)](const std::error_code& error, const asio::ip::tcp::endpoint&) { completion(error); });
}

void ClientStream::handshake(Completion completion)
{
    m_tls->stream.async_handshake(asio::ssl::stream_base::client, [this, completion = std::move(completion)](const std::error_code& error) {
        // Set before the completion runs, so that a close made inside it already takes the TLS
        // path. The handler holds a bare pointer, so the caller's completion has to keep the
        // stream alive.
        m_handshaken = !error;
        completion(error);
    });
}

void ClientStream::readSome(asio::mutable_buffer buffer, Transfer completion)
{
    if (m_tls)
        m_tls->stream.async_read_some(buffer, std::move(completion));
    else
        m_socket.async_read_some(buffer, std::move(completion));
}

void ClientStream::write(asio::const_buffer buffer, Transfer completion)
{
    if (m_tls)
        asio::async_write(m_tls->stream, buffer, std::move(completion));
    else
        asio::async_write(m_socket, buffer, std::move(completion));
}

void ClientStream::close(std::chrono::milliseconds grace)
{
    // Makes a second close, or one on a socket that was never opened, do nothing.
    if (m_closing || !m_socket.is_open())
        return;
    m_closing = true;
    std::error_code ignored;
    m_socket.cancel(ignored);
    if (m_tls && m_handshaken) {
        // The aborted operations finish with the stream before its shutdown uses it.
        asio::post(m_socket.get_executor(), [self = shared_from_this(), grace] { self->shutdownTls(grace); });
        return;
    }
    // Plain TCP, or TLS whose handshake did not complete: there is no session to end with a
    // close_notify.
    m_socket.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    closeSocket();
}

void ClientStream::shutdownTls(std::chrono::milliseconds grace)
{
    m_graceTimer.expires_after(grace);
    // If the grace runs out first, closing the socket makes the pending shutdown finish with an
    // error. If the shutdown finishes first, it cancels this wait, which then reports an error and
    // does nothing. Both handlers hold the stream until they have run.
    m_graceTimer.async_wait([self = shared_from_this()](const std::error_code& error) {
        if (!error)
            self->closeSocket();
    });
    m_tls->stream.async_shutdown([self = shared_from_this()](const std::error_code&) {
        self->m_graceTimer.cancel();
        self->closeSocket();
    });
}

void ClientStream::closeSocket()
{
    std::error_code ignored;
    m_socket.close(ignored);
}

bool ClientStream::isEndOfStream(const std::error_code& error)
{
    return error == asio::error::eof || error == asio::ssl::error::stream_truncated;
}
