#pragma once

// The way to a game server through relay proxies. The proxy layer installs
// its route here; until one is installed, every protocol connects directly.
// A protocol is routed only when a script connects it to the host "proxy".
//
// The callbacks of a session run on the proxy layer's own thread; the
// protocol hands what they bring to the game I/O context itself.
// NOTE: the callbacks hold the protocol. The route lets go of them on the
// logic thread, or the protocol's last owner could be released on the
// proxy thread, away from Lua.

#include <cstdint>
#include <functional>
#include <memory>
#include <system_error>
#include <vector>

class ProxyRoute
{
public:
    // One whole frame, its 2-byte size field included.
    using ReceiveCallback = std::function<void(std::shared_ptr<std::vector<uint8_t>> frame)>;
    // The session ended; called at most once.
    using DisconnectCallback = std::function<void(const std::error_code& error)>;

    virtual ~ProxyRoute() = default;

    // Starts a session to the game server's port and returns its id, never 0.
    virtual uint32_t openSession(uint16_t port, ReceiveCallback onReceive, DisconnectCallback onDisconnect) = 0;
    // One framed message for the live session of that id; dropped when
    // there is none.
    virtual void send(uint32_t sessionId, std::shared_ptr<std::vector<uint8_t>> frame) = 0;
    // Ends the live session of that id with end of stream; nothing when
    // there is none.
    virtual void closeSession(uint32_t sessionId) = 0;
};

// Set by the proxy layer on the logic thread; null uninstalls it.
void setProxyRoute(ProxyRoute* route);
ProxyRoute* proxyRoute();
