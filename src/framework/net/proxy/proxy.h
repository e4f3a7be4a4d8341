#pragma once

// One persistent TCP connection to one relay. It connects by itself and
// again after every drop: a check every 2.5 s starts a connection when it
// is idle, drops one that waits too long for its connect or a pong, and
// sends a ping when a ready relay has answered the last one. The first pong
// makes a connected relay ready, and each pong measures its round-trip
// time ("ping"), which with the script's priority gives its score (lower is
// better). It reads relay frames and hands data and closed notices to the
// sessions that opened them, and writes the frames sessions give it, one at
// a time.
//
// Threads: everything but terminate and the readers of the counters runs on
// the proxy thread. The state, ping, priority, counters and flags are
// atomics; the address text is kept under a small lock.

#include "proxytimings.h"
#include "relayframes.h"

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>

struct RelayRegistry;

// What a relay's debug line shows.
struct ProxyStats
{
    uint32_t priority = 0;
    uint32_t ping = 0;
    uint32_t framesIn = 0;
    uint32_t bytesIn = 0;
    uint32_t framesOut = 0;
    uint32_t bytesOut = 0;
    uint32_t connects = 0;
    int32_t sessions = 0;
    std::string address;
};

// priority + ping, wrapping as unsigned 32-bit numbers: a negative priority
// can make the score of a slow relay the worst of all.
uint32_t proxyScore(uint32_t priority, uint32_t ping);
// "P: " score as signed, " RP: " ping as signed, " In: " frames " (" bytes
// ")  Out: " frames " (" bytes ") Conns: " connects " Sess: " sessions as
// unsigned, " R: " address.
std::string proxyDebugLine(const ProxyStats& stats);

class Proxy : public std::enable_shared_from_this<Proxy>
{
public:
    enum State : uint32_t {
        Idle = 0,
        Connecting = 1,
        Connected = 2,
        Ready = 3,
    };

    // The ping a relay shows after a drop.
    static constexpr uint32_t kPingAfterDrop = 5000;

    Proxy(asio::io_context& context, RelayRegistry& registry, std::string host, uint16_t port, int priority, const ProxyTimings& timings);
    ~Proxy();

    // Proxy thread: joins the live relays and connects at once.
    void start();
    // Any thread, acting once: leaves the live relays and disconnects, on
    // the proxy thread; a terminated relay never connects again.
    void terminate();
    // Proxy thread: queues one whole frame.
    void send(const RelayFrames::Frame& frame);
    // Proxy thread: a session takes this relay; its open frame.
    void openSession(uint32_t sessionId, uint16_t port);
    // Proxy thread: a session leaves this relay; its close frame.
    void closeSession(uint32_t sessionId);

    const std::string& getHost() const { return m_host; }
    uint16_t getPort() const { return m_port; }
    uint32_t getState() const { return m_state.load(std::memory_order_relaxed); }
    bool isReady() const { return getState() == Ready; }
    bool isTerminated() const { return m_terminated.load(std::memory_order_relaxed); }
    uint32_t getPing() const { return m_ping.load(std::memory_order_relaxed); }
    uint32_t getPriority() const { return m_priority.load(std::memory_order_relaxed); }
    // Connection attempts so far: a new value means a new connection, which
    // carries no session from before.
    uint32_t getConnects() const { return m_connects.load(std::memory_order_relaxed); }
    uint32_t getScore() const { return proxyScore(getPriority(), getPing()); }
    std::string getDebugInfo() const;

private:
    template<typename Step>
    void guarded(Step&& step);
    void check(const std::error_code& error);
    void armCheck();
    void connect();
    void onResolve(uint64_t attempt, const std::error_code& error, const asio::ip::tcp::resolver::results_type& results);
    void connectTo(uint64_t attempt, const asio::ip::tcp::endpoint& endpoint);
    void onConnect(uint64_t attempt, const std::error_code& error);
    void disconnect();
    void ping();
    void read();
    void onRead(uint64_t attempt, const std::error_code& error, size_t count);
    void handleFrame();
    void writeFront();
    void onWrite(uint64_t attempt, const std::error_code& error, size_t count);
    int64_t millisSinceStamp() const;

    asio::io_context& m_context;
    RelayRegistry& m_registry;
    const ProxyTimings m_timings;
    asio::steady_timer m_checkTimer;
    std::unique_ptr<asio::ip::tcp::socket> m_socket;
    std::unique_ptr<asio::ip::tcp::resolver> m_resolver;
    const std::string m_host;
    const uint16_t m_port;
    // Tells the completions of the current connection attempt from those of
    // earlier ones, whose sockets are gone.
    uint64_t m_attempt = 0;
    RelayFrameReader m_reader;
    std::deque<RelayFrames::Frame> m_sendQueue;
    size_t m_queuedBytes = 0;
    bool m_writing = false;
    bool m_waitingForPong = false;
    std::chrono::steady_clock::time_point m_stamp{};

    std::atomic<uint32_t> m_state{Idle};
    std::atomic<bool> m_terminated{false};
    std::atomic<uint32_t> m_ping{0};
    std::atomic<uint32_t> m_priority;
    std::atomic<uint32_t> m_framesIn{0};
    std::atomic<uint32_t> m_bytesIn{0};
    std::atomic<uint32_t> m_framesOut{0};
    std::atomic<uint32_t> m_bytesOut{0};
    std::atomic<uint32_t> m_connects{0};
    std::atomic<int32_t> m_sessions{0};
    mutable std::mutex m_addressMutex;
    std::string m_address;
};

using ProxyPtr = std::shared_ptr<Proxy>;
