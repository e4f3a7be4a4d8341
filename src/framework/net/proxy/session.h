#pragma once

// One game connection carried through relay proxies. The session numbers
// its outgoing messages and sends each through every relay it uses, keeps
// each until the far side acknowledges it and sends the unacknowledged ones
// again through every relay that joins, delivers incoming messages once and
// in order whichever relay brought them, chooses its relays by score (up to
// its maximum, one more per check, swapping its worst for a candidate more
// than 20 better), and ends after 30 s without data.
//
// Threads: construction, start, send, terminate and getId run on the
// calling thread and only post; everything else, both callbacks included,
// runs on the proxy thread.
// NOTE: the callbacks hold what they call into (a protocol); the session
// hands them to the logic thread's game I/O context to be released there.

#include "proxytimings.h"
#include "relayframes.h"
#include "relayregistry.h"

#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <system_error>
#include <vector>

class Proxy;

// Whether a session silent for that long ends: the silence in whole
// milliseconds, taken as an unsigned 32-bit number, over the limit.
bool sessionSilentTooLong(std::chrono::nanoseconds silence, std::chrono::milliseconds limit);

class Session : public RelaySessionSink, public std::enable_shared_from_this<Session>
{
public:
    // One game message, its u16 length included.
    using ReceiveCallback = std::function<void(std::shared_ptr<std::vector<uint8_t>> message)>;
    using DisconnectCallback = std::function<void(const std::error_code& error)>;

    // Of either store; beyond, the session ends with "no buffer space".
    static constexpr size_t kMaxStoredMessages = 4096;
    static constexpr size_t kMaxStoredBytes = 8 * 1024 * 1024;

    Session(asio::io_context& context, RelayRegistry& registry, const ProxyTimings& timings, uint32_t id, uint16_t port,
        ReceiveCallback onReceive, DisconnectCallback onDisconnect);
    ~Session() override;

    // Before start.
    void setMaxProxies(size_t maxProxies) { m_maxProxies = maxProxies; }
    void start();
    uint32_t getId() const { return m_id; }
    // 1 to 65521 bytes; anything else ends the session with end of stream.
    void send(std::shared_ptr<std::vector<uint8_t>> message);
    // Acts once, from any thread.
    void terminate(const std::error_code& error);
    bool isTerminated() const { return m_terminated.load(std::memory_order_relaxed); }

    // Proxy thread: the relay joins the set: its open frame, then every
    // unacknowledged frame in packet order.
    void join(const std::shared_ptr<Proxy>& proxy);

    // From the relays, on the proxy thread.
    void onRelayedPacket(Proxy& from, uint32_t packetId, uint32_t acknowledgement, std::span<const uint8_t> message) override;
    void onRelayClosedSession(Proxy& from) override;

private:
    template<typename Step>
    void guarded(Step&& step);
    void check(const std::error_code& error);
    void selectProxies();
    void sendPacket(const std::shared_ptr<std::vector<uint8_t>>& message);
    void acknowledge(uint32_t acknowledgement);
    void deliver();
    bool opened(const Proxy& proxy) const;
    void finish(const std::error_code& error);

    asio::io_context& m_context;
    RelayRegistry& m_registry;
    const ProxyTimings m_timings;
    asio::steady_timer m_timer;
    const uint32_t m_id;
    const uint16_t m_port;
    std::atomic<bool> m_terminated{false};
    ReceiveCallback m_onReceive;
    DisconnectCallback m_onDisconnect;
    size_t m_maxProxies = 2;
    // In the order of the relays' addresses, each with the connection
    // (its connects count) that the session opened.
    std::map<std::shared_ptr<Proxy>, uint32_t> m_proxies;
    // Every relay this session opened; only they speak for it.
    std::set<std::shared_ptr<Proxy>> m_opened;
    std::map<uint32_t, std::shared_ptr<std::vector<uint8_t>>> m_received;
    size_t m_receivedBytes = 0;
    std::map<uint32_t, RelayFrames::Frame> m_sent;
    size_t m_sentBytes = 0;
    uint32_t m_nextReceiveId = 1;
    uint32_t m_nextSendId = 1;
    std::chrono::steady_clock::time_point m_lastActivity;
};

using SessionPtr = std::shared_ptr<Session>;
