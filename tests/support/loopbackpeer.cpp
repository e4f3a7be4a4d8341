/*
 * Plays the far end of a TCP connection with raw sockets. LoopbackListener binds a port, and its
 * accept() hands each connection to a LoopbackPeer, which owns the socket and closes it. Reads
 * wait against one deadline fixed at the start of the call, so bytes that trickle in do not
 * stretch the time-out. A socket of -1 means closed or moved away.
 */
#include "loopbackpeer.h"

#include "systemerror.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <utility>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Whether the socket became readable before the deadline.
bool waitReadable(int socket, std::chrono::steady_clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd entry{socket, POLLIN, 0};
    // A negative time-out would make poll wait forever, so a deadline that has passed becomes 0,
    // which still checks once. A hang-up or error also counts as readable, and the recv that
    // follows reports it.
    return ::poll(&entry, 1, static_cast<int>(std::max<int64_t>(left.count(), 0))) > 0;
}

}

// Leaves -1 behind, so that only the new owner closes the socket.
LoopbackPeer::LoopbackPeer(LoopbackPeer&& other) noexcept : m_socket(std::exchange(other.m_socket, -1)) {}

LoopbackPeer::~LoopbackPeer()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

void LoopbackPeer::send(std::string_view bytes)
{
    while (!bytes.empty()) {
        // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and end the
        // process; this way it fails with an error and throws.
        const ssize_t sent = ::send(m_socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0)
            throwSystemError("send");
        // One send may take only part of the bytes; the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(sent));
    }
}

std::string LoopbackPeer::receive(size_t count, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    while (received.size() < count && waitReadable(m_socket, deadline)) {
        char buffer[65536];
        // Never asks for more than is still missing, so later bytes stay in the socket for the
        // next call. With a count of 100000, a first full read of 65536 leaves at most 34464 for
        // the next.
        const ssize_t got = ::recv(m_socket, buffer, std::min(sizeof(buffer), count - received.size()), 0);
        if (got <= 0)
            break;
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

std::string LoopbackPeer::receiveUntilClosed(bool& closed, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string received;
    closed = false;
    while (waitReadable(m_socket, deadline)) {
        char buffer[65536];
        const ssize_t got = ::recv(m_socket, buffer, sizeof(buffer), 0);
        // 0 is an orderly end and a negative result an error such as a reset; both count as
        // closed. Running out of time leaves closed false.
        if (got <= 0) {
            closed = true;
            break;
        }
        received.append(buffer, static_cast<size_t>(got));
    }
    return received;
}

void LoopbackPeer::shutdownSending()
{
    ::shutdown(m_socket, SHUT_WR);
}

void LoopbackPeer::reset()
{
    // Lingering switched on with a time of zero makes close() drop unsent data and send a reset.
    const linger abortive{1, 0};
    ::setsockopt(m_socket, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    ::close(std::exchange(m_socket, -1));
}

uint16_t LoopbackPeer::remotePort() const
{
    sockaddr_in address{};
    socklen_t length = sizeof(address);
    if (::getpeername(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwSystemError("getpeername");
    return ntohs(address.sin_port);
}

LoopbackListener::LoopbackListener()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        throwSystemError("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    // Port 0 lets the system choose; getsockname then overwrites the address with the port it
    // picked.
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_socket, 8) != 0 ||
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throwSystemError("listen on 127.0.0.1");
    m_port = ntohs(address.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    close();
}

void LoopbackListener::close()
{
    if (m_socket >= 0)
        ::close(std::exchange(m_socket, -1));
}

LoopbackPeer LoopbackListener::accept(std::chrono::milliseconds timeout)
{
    // accept4 blocks without a limit on this socket, so the time-out has to be spent here first.
    if (!waitReadable(m_socket, std::chrono::steady_clock::now() + timeout))
        throw std::runtime_error("nobody connected to the loopback listener");
    const int peer = ::accept4(m_socket, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0)
        throwSystemError("accept");
    return LoopbackPeer(peer);
}
