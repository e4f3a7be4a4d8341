/*
 * Runs one asio loop on its own thread and passes it relays and sessions created on the calling
 * thread. Both lists hold weak pointers, so they keep nothing alive: a walk locks an entry before
 * using it and skips or prunes the expired ones. The registry inside Io is shared by the relays
 * and sessions and belongs to the loop's thread while that runs. Work posted before init waits in
 * the context, and terminate ends the sessions, then the relays, then the thread.
 */
#include "proxymanager.h"

#include "proxy.h"
#include "relayregistry.h"
#include "session.h"

#include <framework/core/logger.h>

#include <asio/error.hpp>
#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <optional>
#include <stdexcept>
#include <thread>

#include <sys/random.h>

namespace {

uint32_t randomId()
{
    uint32_t id = 0;
    // A failed or short read throws, so a partly filled id is never returned.
    if (getrandom(&id, sizeof(id), 0) != static_cast<ssize_t>(sizeof(id)))
        throw std::runtime_error("no random session id");
    return id;
}

}

// The context is declared first so that it is destroyed last: the guard refers to it, and the
// relays in the registry were built on it.
struct ProxyManager::Io
{
    asio::io_context context;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> guard;
    std::thread thread;
    // The proxy thread's.
    RelayRegistry registry;
};

ProxyManager::ProxyManager() : m_io(std::make_unique<Io>()) {}

ProxyManager::~ProxyManager()
{
    // Must come before the members go: destroying a std::thread that is still joinable ends the
    // process.
    terminate();
    // Protocols released later must not find a route that is gone.
    if (proxyRoute() == this)
        setProxyRoute(nullptr);
}

void ProxyManager::init()
{
    if (m_started)
        return;
    m_started = true;
    // A loop that was stopped, or ran out of work, returns from run at once until it is restarted.
    m_io->context.restart();
    // Taken before the thread starts; with no work queued yet, run would otherwise return
    // immediately and the thread would end.
    m_io->guard.emplace(asio::make_work_guard(m_io->context));
    m_io->thread = std::thread([this] {
        // NOTE: each relay's steps catch what they throw; this only keeps a
        // stray exception from ending the thread, which runs until stopped.
        for (;;) {
            try {
                m_io->context.run();
                // A normal return means the loop was stopped or ran dry after the guard was
                // released. After an exception, run can be entered again without a restart.
                return;
            } catch (const std::exception& e) {
                g_logger.error("Proxy I/O thread: {}", e.what());
            }
        }
    });
}

void ProxyManager::terminate()
{
    if (!m_started)
        return;
    m_started = false;
    // Queues the endings while the guard still holds the loop open; releasing the guard then lets
    // run return by itself once they are done.
    clear();
    m_io->guard.reset();
    // A resolve in progress cannot be cut short; the loop stops after a grace period.
    const auto deadline = std::chrono::steady_clock::now() + m_timings.terminateGrace;
    while (!m_io->context.stopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m_io->context.stop();
    // Only after the join may this thread touch the registry, which the loop's handlers use
    // without a lock.
    m_io->thread.join();
    // What stayed queued holds relays; they go with the loop's next run or the manager.
    m_io->registry = {};
}

void ProxyManager::addProxy(const std::string& host, uint16_t port, int priority)
{
    if (findProxy(host, port))
        return;
    auto proxy = std::make_shared<Proxy>(m_io->context, m_io->registry, host, port, priority, m_timings);
    m_proxies.push_back(proxy);
    // The queued task owns the relay until start runs, since the list has only a weak pointer to
    // it.
    asio::post(m_io->context, [proxy] { proxy->start(); });
}

void ProxyManager::removeProxy(const std::string& host, uint16_t port)
{
    std::erase_if(m_proxies, [&](const std::weak_ptr<Proxy>& entry) {
        const auto proxy = entry.lock();
        if (!proxy)
            return true;
        if (proxy->getHost() != host || proxy->getPort() != port)
            return false;
        proxy->terminate();
        return true;
    });
}

void ProxyManager::clear()
{
    // Sessions go first: each one's finish is queued before a relay is told to end, and it still
    // calls closeSession on the relays it uses.
    for (const auto& entry : m_sessions) {
        if (const auto session = entry.lock())
            session->terminate(asio::error::eof);
    }
    m_sessions.clear();
    for (const auto& entry : m_proxies) {
        if (const auto proxy = entry.lock())
            proxy->terminate();
    }
    m_proxies.clear();
}

void ProxyManager::setMaxActiveProxies(int maxProxies)
{
    // For example, -3 and 0 both store 1, while 5 stores 5. Sessions already open keep the limit
    // they were given.
    m_maxActiveProxies = maxProxies <= 0 ? 1 : maxProxies;
}

template<typename Visit>
void ProxyManager::forLiveProxies(Visit&& visit) const
{
    for (const auto& entry : m_proxies) {
        if (const auto proxy = entry.lock())
            visit(*proxy);
    }
}

std::map<std::string, uint32_t> ProxyManager::getProxies() const
{
    std::map<std::string, uint32_t> pings;
    forLiveProxies([&](const Proxy& proxy) { pings[proxy.getHost() + ":" + std::to_string(proxy.getPort())] = proxy.getPing(); });
    return pings;
}

std::map<std::string, std::string> ProxyManager::getProxiesDebugInfo() const
{
    std::map<std::string, std::string> lines;
    forLiveProxies([&](const Proxy& proxy) { lines[proxy.getHost() + ":" + std::to_string(proxy.getPort())] = proxy.getDebugInfo(); });
    return lines;
}

int ProxyManager::getPing() const
{
    uint32_t smallest = 0;
    forLiveProxies([&](const Proxy& proxy) {
        const uint32_t ping = proxy.getPing();
        // A ping of 0 counts as not measured and never wins: 0, 80 and 35 give 35.
        if (ping != 0 && (smallest == 0 || ping < smallest))
            smallest = ping;
    });
    return static_cast<int>(smallest);
}

std::shared_ptr<Proxy> ProxyManager::findProxy(const std::string& host, uint16_t port) const
{
    for (const auto& entry : m_proxies) {
        const auto proxy = entry.lock();
        if (proxy && proxy->getHost() == host && proxy->getPort() == port)
            return proxy;
    }
    return nullptr;
}

uint32_t ProxyManager::openSession(uint16_t port, ReceiveCallback onReceive, DisconnectCallback onDisconnect)
{
    // NOTE: from the system's random source, never 0 nor a live session's:
    // other users of a relay cannot guess it.
    uint32_t id = 0;
    // Draws again on 0, because session 0 marks ping and pong frames on the wire.
    while (id == 0 || findSession(id))
        id = randomId();
    auto session =
        std::make_shared<Session>(m_io->context, m_io->registry, m_timings, id, port, std::move(onReceive), std::move(onDisconnect));
    // The setter keeps the value at 1 or more, so the cast cannot turn a negative into a huge
    // size. It is set before start because the proxy thread reads it without a lock.
    session->setMaxProxies(static_cast<size_t>(m_maxActiveProxies));
    session->start();
    addSession(session);
    return id;
}

void ProxyManager::send(uint32_t sessionId, std::shared_ptr<std::vector<uint8_t>> frame)
{
    // A frame for an id with no live session is dropped without an error.
    if (const auto session = findSession(sessionId))
        session->send(std::move(frame));
}

void ProxyManager::closeSession(uint32_t sessionId)
{
    removeSession(sessionId);
}

void ProxyManager::addSession(const std::shared_ptr<Session>& session)
{
    m_sessions.push_back(session);
}

std::shared_ptr<Session> ProxyManager::findSession(uint32_t sessionId) const
{
    for (const auto& entry : m_sessions) {
        const auto session = entry.lock();
        if (session && session->getId() == sessionId)
            return session;
    }
    return nullptr;
}

void ProxyManager::removeSession(uint32_t sessionId)
{
    std::erase_if(m_sessions, [&](const std::weak_ptr<Session>& entry) {
        const auto session = entry.lock();
        if (!session)
            return true;
        if (session->getId() != sessionId)
            return false;
        // Acts once per session, so one that has already ended just loses its list entry.
        session->terminate(asio::error::eof);
        return true;
    });
}
