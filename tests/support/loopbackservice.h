#pragma once

// A test server's listening side on 127.0.0.1 at a port the system
// chooses: every connection it accepts is served by the handler on a
// thread of its own (behind TLS when an identity is given), so a stalled
// client holds up nobody else. Destruction stops the handlers' waits and
// joins them.

#include "serverchannel.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class LoopbackService
{
public:
    using Handler = std::function<void(ServerChannel& channel)>;

    explicit LoopbackService(Handler handler, const TlsIdentity* identity = nullptr);
    ~LoopbackService();
    LoopbackService(const LoopbackService&) = delete;
    LoopbackService& operator=(const LoopbackService&) = delete;

    uint16_t port() const { return m_port; }
    int connectionCount() const { return m_connections; }
    // Connections whose TLS handshake the client gave up on.
    int failedHandshakes() const { return m_failedHandshakes; }
    // Stops accepting and ends the handlers' waits; the destructor's first step.
    void stop();

private:
    void acceptLoop();
    void serve(int socket);

    const Handler m_handler;
    std::unique_ptr<ServerTlsContext> m_tls;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_connections{0};
    std::atomic<int> m_failedHandshakes{0};
    std::mutex m_mutex;
    std::vector<std::thread> m_handlers;
    std::thread m_acceptor;
};
