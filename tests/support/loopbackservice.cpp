#include "loopbackservice.h"

#include "testcertificates.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

LoopbackService::LoopbackService(Handler handler, const TlsIdentity* identity) : m_handler(std::move(handler))
{
    if (identity)
        m_tls = std::make_unique<ServerTlsContext>(*identity);
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error(std::string("cannot listen on 127.0.0.1: ") + std::strerror(errno));
    m_port = ntohs(address.sin_port);
    // Started last, since the threads read the listener and the TLS context without a lock.
    m_acceptor = std::thread([this] { acceptLoop(); });
}

LoopbackService::~LoopbackService()
{
    // Once the acceptor is joined no handler can be added, so the list is complete when it is
    // walked.
    stop();
    std::lock_guard lock(m_mutex);
    for (std::thread& handler : m_handlers)
        handler.join();
}

void LoopbackService::stop()
{
    // Only the first call joins and closes; the destructor's call after an explicit stop() returns
    // here.
    if (m_stopping.exchange(true))
        return;
    m_acceptor.join();
    ::close(m_listener);
}

void LoopbackService::acceptLoop()
{
    while (!m_stopping) {
        pollfd entry{m_listener, POLLIN, 0};
        // Waking every 20 ms lets the loop notice m_stopping.
        if (::poll(&entry, 1, 20) <= 0)
            continue;
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        ++m_connections;
        std::lock_guard lock(m_mutex);
        m_handlers.emplace_back([this, socket] { serve(socket); });
    }
}

void LoopbackService::serve(int socket)
{
    ServerChannel channel(socket, m_stopping);
    if (m_tls && !channel.acceptTls(*m_tls)) {
        ++m_failedHandshakes;
        return;
    }
    m_handler(channel);
}
