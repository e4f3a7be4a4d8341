/*
 * Plays the server's end of one accepted connection, in plain bytes or over TLS. ServerTlsContext
 * loads an identity into an OpenSSL context, and acceptTls puts that context's TLS on the
 * channel's socket; from then on send and receive go through it. Reads pass through waitReadable,
 * which watches both a deadline and the shared stop flag. An empty result can mean a time-out, a
 * stop or a close, and the closed flag tells the last one apart.
 */
#include "serverchannel.h"

#include "testcertificates.h"

#include <algorithm>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The longest single poll, and so about the longest that a stop request can go unnoticed while a
// read waits.
constexpr auto kStopCheck = std::chrono::milliseconds(20);

// Works for certificates and keys alike, as the PEM readers share this signature. The caller owns
// the returned object and must free it.
template<typename T>
T* readPem(const std::string& pem, T* (*read)(BIO*, T**, pem_password_cb*, void*))
{
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    T* object = read(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!object)
        throw std::runtime_error("unreadable test PEM");
    return object;
}

}

ServerTlsContext::ServerTlsContext(const TlsIdentity& identity) : m_context(SSL_CTX_new(TLS_server_method()))
{
    X509* certificate = readPem(identity.certificatePem, PEM_read_bio_X509);
    EVP_PKEY* key = readPem(identity.keyPem, PEM_read_bio_PrivateKey);
    // The context takes its own references, so both local objects are freed before the result is
    // checked.
    const bool ready = SSL_CTX_use_certificate(m_context, certificate) == 1 && SSL_CTX_use_PrivateKey(m_context, key) == 1;
    X509_free(certificate);
    EVP_PKEY_free(key);
    if (!ready)
        throw std::runtime_error("the test server's identity does not load");
}

ServerTlsContext::~ServerTlsContext()
{
    SSL_CTX_free(m_context);
}

// The channel owns the socket from here on, but only refers to the stop flag, which must outlive
// it.
ServerChannel::ServerChannel(int socket, const std::atomic<bool>& stopping) : m_socket(socket), m_stopping(stopping) {}

ServerChannel::~ServerChannel()
{
    if (m_ssl)
        SSL_free(m_ssl);
    // The descriptor is closed apart from the SSL object, because SSL_set_fd does not hand over
    // its ownership. After reset it is -1 and is skipped.
    if (m_socket >= 0)
        ::close(m_socket);
}

bool ServerChannel::acceptTls(const ServerTlsContext& context)
{
    m_ssl = SSL_new(context.native());
    SSL_set_fd(m_ssl, m_socket);
    // The socket blocks; a client that stalls the handshake is given up at
    // the socket's time-out.
    timeval limit{5, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    const bool accepted = SSL_accept(m_ssl) == 1;
    // OpenSSL's error queue belongs to the thread; an entry left here could mislead a later
    // SSL_get_error.
    ERR_clear_error();
    return accepted;
}

bool ServerChannel::waitReadable(std::chrono::steady_clock::time_point deadline)
{
    // Bytes that OpenSSL has already decrypted no longer show on the socket, so poll would wait
    // for them in vain.
    if (m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    while (!m_stopping) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return false;
        pollfd entry{m_socket, POLLIN, 0};
        // With 50 ms left the waits are 20, 20 and 10 ms, and the stop flag is read between them.
        if (::poll(&entry, 1, static_cast<int>(std::min(left, kStopCheck).count())) > 0)
            return true;
    }
    return false;
}

bool ServerChannel::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // would end the process.
        const int sent = m_ssl ? SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size()))
                               : static_cast<int>(::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL));
        if (sent <= 0) {
            ERR_clear_error();
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
    return true;
}

std::string ServerChannel::receive(size_t count, std::chrono::milliseconds timeout, bool* closed)
{
    if (closed)
        *closed = false;
    if (!waitReadable(std::chrono::steady_clock::now() + timeout))
        return {};
    std::string bytes(std::min<size_t>(count, 64 * 1024), '\0');
    int got = 0;
    if (m_ssl) {
        got = SSL_read(m_ssl, bytes.data(), static_cast<int>(bytes.size()));
        // The cause must be asked for before the error queue is cleared.
        if (got <= 0 && SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN)
            m_sawCloseNotify = true;
        ERR_clear_error();
    } else {
        got = static_cast<int>(::recv(m_socket, bytes.data(), bytes.size(), 0));
    }
    if (got <= 0) {
        if (closed)
            *closed = true;
        return {};
    }
    bytes.resize(static_cast<size_t>(got));
    return bytes;
}

std::string ServerChannel::receiveUntil(std::string_view marker, size_t limit, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    // One byte at a time, so nothing after the marker is taken.
    while (received.size() < limit && !received.ends_with(marker)) {
        // Passing on the time left keeps the whole loop, not each byte, within the timeout.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::string byte = receive(1, left);
        if (byte.empty())
            break;
        received += byte;
    }
    return received;
}

std::string ServerChannel::receiveExactly(size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const std::string piece = receive(count - received.size(), left);
        if (piece.empty())
            break;
        received += piece;
    }
    return received;
}

bool ServerChannel::waitForClientClose()
{
    while (!m_stopping) {
        bool closed = false;
        receive(64 * 1024, kStopCheck, &closed);
        if (closed)
            return true;
    }
    return false;
}

void ServerChannel::close()
{
    if (m_ssl) {
        // One call sends the close_notify without waiting for the client's answer.
        SSL_shutdown(m_ssl);
        ERR_clear_error();
    }
    ::shutdown(m_socket, SHUT_WR);
}

void ServerChannel::reset()
{
    // A zero linger time makes close send a reset. The descriptor is then forgotten, so the
    // destructor cannot close a reused number.
    const linger abortive{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    ::close(m_socket);
    m_socket = -1;
}
