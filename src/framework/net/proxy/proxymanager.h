#pragma once

// The relay proxies that scripts list (g_proxy), and the one I/O thread of
// the whole proxy layer: every socket, timer and frame of the relays and of
// the proxied sessions runs on it. The logic thread owns the lists and only
// posts work to that thread, or reads the relays' counters.
//
// It is also the protocols' route through the relays: a protocol connected
// to the host "proxy" opens a session here, sends through it and closes it.

#include "proxytimings.h"

#include <framework/net/proxyroute.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Proxy;
class Session;

class ProxyManager : public ProxyRoute
{
public:
    ProxyManager();
    ~ProxyManager() override;
    ProxyManager(const ProxyManager&) = delete;
    ProxyManager& operator=(const ProxyManager&) = delete;

    // Starts the proxy thread; again after terminate.
    void init();
    // Clears everything, then waits a short grace period for the pending
    // work before it stops the loop and joins the thread.
    void terminate();

    // The route: a session to the game server's port, with a fresh id from
    // the system's random source; its frames; its end.
    uint32_t openSession(uint16_t port, ReceiveCallback onReceive, DisconnectCallback onDisconnect) override;
    void send(uint32_t sessionId, std::shared_ptr<std::vector<uint8_t>> frame) override;
    void closeSession(uint32_t sessionId) override;

    void addSession(const std::shared_ptr<Session>& session);
    // The first live session of that id, or null.
    std::shared_ptr<Session> findSession(uint32_t sessionId) const;
    // Ends every live session of that id with end of stream; prunes the expired.
    void removeSession(uint32_t sessionId);

    // Nothing when a live listed relay has the same host, byte for byte,
    // and port; its priority stays.
    void addProxy(const std::string& host, uint16_t port, int priority);
    // Every listed relay of that host and port, and the expired entries.
    void removeProxy(const std::string& host, uint16_t port);
    // Ends every session with end of stream, then every relay.
    void clear();
    // How many relays a session created afterwards uses at once; 0 or less stores 1.
    void setMaxActiveProxies(int maxProxies);
    int getMaxActiveProxies() const { return m_maxActiveProxies; }
    // "host:port" to ping, and to the debug line, in ascending key order.
    std::map<std::string, uint32_t> getProxies() const;
    std::map<std::string, std::string> getProxiesDebugInfo() const;
    // The smallest ping that is not 0; 0 when there is none.
    int getPing() const;
    bool hasProxies() const { return !m_proxies.empty(); }

    // Before the relays are listed, for tests.
    void setTimings(const ProxyTimings& timings) { m_timings = timings; }
    // The live listed relay of that host and port, or null.
    std::shared_ptr<Proxy> findProxy(const std::string& host, uint16_t port) const;

private:
    struct Io;

    template<typename Visit>
    void forLiveProxies(Visit&& visit) const;

    std::unique_ptr<Io> m_io;
    bool m_started = false;
    ProxyTimings m_timings;
    int m_maxActiveProxies = 2;
    std::vector<std::weak_ptr<Proxy>> m_proxies;
    std::vector<std::weak_ptr<Session>> m_sessions;
};

extern ProxyManager g_proxy;
