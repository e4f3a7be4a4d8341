/*
 * Carries one connection's numbered messages over several relays at once. start registers the
 * session and begins a repeating check that picks the relays. Outgoing messages are stored and
 * sent to each relay in the set, and incoming ones wait in a second store until deliver can pass
 * them on in order. These stores and sets are touched only on the proxy thread, so they need no
 * lock. terminate sets a flag once and queues finish, which unregisters the session, reports the
 * error and lets the relays go.
 */
#include "session.h"

#include "proxy.h"
#include "relaychoice.h"

#include <framework/core/logger.h>
#include <framework/net/iocontext.h>
#include <framework/net/neterror.h>

#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <vector>

bool sessionSilentTooLong(std::chrono::nanoseconds silence, std::chrono::milliseconds limit)
{
    const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(silence).count();
    // With a limit of 30000, a silence of 30000.9 ms is cut to 30000 and passes; 30001 ends the
    // session.
    return static_cast<uint32_t>(millis) > static_cast<uint32_t>(limit.count());
}

Session::Session(asio::io_context& context, RelayRegistry& registry, const ProxyTimings& timings, uint32_t id, uint16_t port,
    ReceiveCallback onReceive, DisconnectCallback onDisconnect)
    : m_context(context), m_registry(registry), m_timings(timings), m_timer(context), m_id(id), m_port(port),
      m_onReceive(std::move(onReceive)), m_onDisconnect(std::move(onDisconnect))
{}

Session::~Session() = default;

// NOTE: what a step throws ends the session, never the proxy thread.
template<typename Step>
void Session::guarded(Step&& step)
{
    // Covers the receive callback too, since deliver calls it inside a guarded step.
    try {
        step();
    } catch (const std::exception& e) {
        g_logger.error("Proxy session {}: {}", m_id, e.what());
        terminate(NetError::HandlerFailed);
    }
}

void Session::start()
{
    // Kept out of the constructor because shared_from_this needs an owning shared pointer to exist
    // already.
    asio::post(m_context, [self = shared_from_this()] {
        self->guarded([&] {
            self->m_registry.sessionsById[self->m_id] = self;
            // Set before the first check, which would otherwise measure the silence from the
            // clock's epoch.
            self->m_lastActivity = std::chrono::steady_clock::now();
            self->check({});
        });
    });
}

void Session::check(const std::error_code& error)
{
    // A cancelled wait arrives with an error and ends the chain of checks here.
    if (error || isTerminated())
        return;
    if (sessionSilentTooLong(std::chrono::steady_clock::now() - m_lastActivity, m_timings.sessionIdleLimit)) {
        terminate(NetError::TimedOut);
        return;
    }
    selectProxies();
    m_timer.expires_after(m_timings.sessionCheckInterval);
    // The waiting handler holds the session, which keeps it alive between checks while the manager
    // has only a weak pointer.
    m_timer.async_wait([self = shared_from_this()](const std::error_code& waitError) { self->guarded([&] { self->check(waitError); }); });
}

void Session::selectProxies()
{
    // Relays that were terminated are no longer live, and a relay that
    // connected again since it was opened lost the session with its old
    // connection, however soon it was ready again: they leave the set.
    std::erase_if(m_proxies, [&](const auto& member) {
        const auto& [proxy, connection] = member;
        return !m_registry.liveProxies.contains(proxy) || proxy->getConnects() != connection;
    });
    std::vector<std::shared_ptr<Proxy>> walked;
    std::vector<RelayChoiceEntry> entries;
    walked.reserve(m_registry.liveProxies.size());
    entries.reserve(m_registry.liveProxies.size());
    for (const std::shared_ptr<Proxy>& proxy : m_registry.liveProxies) {
        const bool ready = proxy->isReady();
        if (!ready)
            m_proxies.erase(proxy);
        // Both vectors grow together, so an index in the choice names the same relay in walked.
        walked.push_back(proxy);
        entries.push_back({ready, m_proxies.contains(proxy), proxy->getScore()});
    }
    const RelayChoice choice = chooseRelays(entries, m_maxProxies);
    // Joining comes before closing, so the new relay has the unacknowledged frames before the
    // worst one gives up the session.
    if (choice.join)
        join(walked[*choice.join]);
    if (choice.close) {
        walked[*choice.close]->closeSession(m_id);
        // The relay stays in m_opened, so packets it still brings are accepted.
        m_proxies.erase(walked[*choice.close]);
    }
}

void Session::join(const std::shared_ptr<Proxy>& proxy)
{
    proxy->openSession(m_id, m_port);
    // Remembers which connection was opened; after a reconnect the count differs and selectProxies
    // drops the relay.
    m_proxies.emplace(proxy, proxy->getConnects());
    m_opened.insert(proxy);
    for (const auto& [packetId, frame] : m_sent)
        proxy->send(frame);
}

void Session::send(std::shared_ptr<std::vector<uint8_t>> message)
{
    if (!message || message->empty() || message->size() > RelayFrames::kMaxPayload) {
        terminate(asio::error::eof);
        return;
    }
    asio::post(m_context, [self = shared_from_this(), message = std::move(message)] { self->guarded([&] { self->sendPacket(message); }); });
}

void Session::sendPacket(const std::shared_ptr<std::vector<uint8_t>>& message)
{
    if (isTerminated())
        return;
    // NOTE: bounded: a far side that acknowledges nothing cannot make the store grow for ever.
    if (m_sent.size() >= kMaxStoredMessages || m_sentBytes + message->size() > kMaxStoredBytes) {
        terminate(std::make_error_code(std::errc::no_buffer_space));
        return;
    }
    const uint32_t packetId = m_nextSendId++;
    // Acknowledges the last message delivered in order: with 1 to 5 delivered and 7 waiting, this
    // sends 5. Before anything has arrived it sends 0.
    const RelayFrames::Frame frame = RelayFrames::data(m_id, packetId, m_nextReceiveId - 1, *message);
    // Stored even when no relay is in the set; join sends it later.
    m_sent.emplace(packetId, frame);
    m_sentBytes += frame->size();
    // One frame for every relay and the store.
    for (const auto& [proxy, connection] : m_proxies)
        proxy->send(frame);
}

void Session::onRelayedPacket(Proxy& from, uint32_t packetId, uint32_t acknowledgement, std::span<const uint8_t> message)
{
    guarded([&] {
        // NOTE: only the relays this session opened speak for it.
        if (isTerminated() || !opened(from) || packetId < m_nextReceiveId)
            return;
        // A second copy of a packet still waiting gets this far too: it acknowledges and counts as
        // activity, then goes no further.
        acknowledge(acknowledgement);
        m_lastActivity = std::chrono::steady_clock::now();
        if (m_received.contains(packetId))
            return;
        if (m_received.size() >= kMaxStoredMessages || m_receivedBytes + message.size() > kMaxStoredBytes) {
            terminate(std::make_error_code(std::errc::no_buffer_space));
            return;
        }
        // Copied, because the relay's bytes are gone once this call returns.
        m_received.emplace(packetId, std::make_shared<std::vector<uint8_t>>(message.begin(), message.end()));
        m_receivedBytes += message.size();
        deliver();
    });
}

void Session::acknowledge(uint32_t acknowledgement)
{
    // One number covers everything up to it: with 3 to 6 stored, 5 removes 3, 4 and 5. A late,
    // lower number removes nothing.
    for (auto entry = m_sent.begin(); entry != m_sent.end() && entry->first <= acknowledgement;) {
        m_sentBytes -= entry->second->size();
        entry = m_sent.erase(entry);
    }
}

void Session::deliver()
{
    // A gap holds back what follows: with 4 expected, 5 and 6 wait, and the arrival of 4 delivers
    // all three. The flag is read again each round because a callback may end the session.
    while (!m_received.empty() && m_received.begin()->first == m_nextReceiveId && !isTerminated()) {
        // The counters and the store are settled before the callback, so a throw from it cannot
        // leave the message to be delivered twice.
        ++m_nextReceiveId;
        const std::shared_ptr<std::vector<uint8_t>> message = std::move(m_received.begin()->second);
        m_receivedBytes -= message->size();
        m_received.erase(m_received.begin());
        if (m_onReceive)
            m_onReceive(message);
    }
}

void Session::onRelayClosedSession(Proxy& from)
{
    // One opened relay's notice ends the whole session, even while others still carry it.
    if (opened(from))
        terminate(asio::error::eof);
}

bool Session::opened(const Proxy& proxy) const
{
    // Compared by address, since the caller passes a reference and the set holds shared pointers.
    return std::any_of(m_opened.begin(), m_opened.end(), [&](const std::shared_ptr<Proxy>& entry) { return entry.get() == &proxy; });
}

void Session::terminate(const std::error_code& error)
{
    // The first caller wins, so its error is the one reported.
    if (m_terminated.exchange(true))
        return;
    asio::post(m_context, [self = shared_from_this(), error] { self->finish(error); });
}

void Session::finish(const std::error_code& error)
{
    // Removes only its own entry; another session registered under the same id stays.
    if (const auto found = m_registry.sessionsById.find(m_id); found != m_registry.sessionsById.end() && found->second.lock().get() == this)
        m_registry.sessionsById.erase(found);
    m_timer.cancel();
    // Caught here rather than through guarded, whose terminate would do nothing now, and so that
    // the closes below still run.
    try {
        if (m_onDisconnect)
            m_onDisconnect(error);
    } catch (const std::exception& e) {
        g_logger.error("Proxy session {}: {}", m_id, e.what());
    }
    for (const auto& [proxy, connection] : m_proxies)
        proxy->closeSession(m_id);
    // Drops the shared pointers that would otherwise keep the relays alive as long as the session.
    m_proxies.clear();
    m_opened.clear();
    // Released on the logic thread, which runs the game I/O context.
    asio::post(g_ioContext, [onReceive = std::move(m_onReceive), onDisconnect = std::move(m_onDisconnect)] {});
}
