#include "proxymanager.h"

#include "proxy.h"
#include "relayregistry.h"

#include <framework/core/logger.h>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <optional>
#include <thread>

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
    terminate();
}

void ProxyManager::init()
{
    if (m_started)
        return;
    m_started = true;
    m_io->context.restart();
    m_io->guard.emplace(asio::make_work_guard(m_io->context));
    m_io->thread = std::thread([this] {
        // NOTE: each relay's steps catch what they throw; this only keeps a
        // stray exception from ending the thread, which runs until stopped.
        for (;;) {
            try {
                m_io->context.run();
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
    clear();
    m_io->guard.reset();
    // A resolve in progress cannot be cut short; the loop stops after a grace period.
    const auto deadline = std::chrono::steady_clock::now() + m_timings.terminateGrace;
    while (!m_io->context.stopped() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    m_io->context.stop();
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
    for (const auto& entry : m_proxies) {
        if (const auto proxy = entry.lock())
            proxy->terminate();
    }
    m_proxies.clear();
}

void ProxyManager::setMaxActiveProxies(int maxProxies)
{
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
