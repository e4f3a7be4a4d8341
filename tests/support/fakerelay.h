#pragma once

// A relay proxy for tests, on 127.0.0.1 at a port the system chooses, with
// a frame codec of its own (RelayPeerCodec), written apart from the
// client's. It answers pings with pongs after a given delay, or never,
// records every frame a client sends, sends any bytes the test gives to the
// latest connection, and drops connections when asked.

#include "loopbackservice.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct RelayPeerFrame
{
    uint16_t size = 0;
    uint32_t session = 0;
    uint32_t packet = 0;
    uint32_t word = 0;
    std::string payload;
    // Which connection of the relay it came on, from 1.
    int connection = 0;
};

namespace RelayPeerCodec {

// A frame with its size field, 12 + the payload unless one is given.
std::string encode(
    uint32_t session, uint32_t packet, uint32_t word, std::string_view payload = {}, std::optional<uint16_t> size = std::nullopt);
// Takes the first whole frame off the front of the bytes; nothing while it is not whole.
std::optional<RelayPeerFrame> take(std::string& bytes);
uint32_t u32At(std::string_view bytes, size_t at);

}

class RelayHub;

class FakeRelay
{
public:
    using Frames = std::vector<RelayPeerFrame>;

    FakeRelay();
    ~FakeRelay();

    uint16_t port() const { return m_service.port(); }
    // Nothing: pings go unanswered.
    void setPongDelay(std::optional<std::chrono::milliseconds> delay);
    // Each connection's pings after the first `count` go unanswered.
    void setPongsPerConnection(std::optional<int> count);

    Frames frames() const;
    bool waitFor(const std::function<bool(const Frames&)>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    int connectionCount() const { return m_service.connectionCount(); }
    bool waitForConnections(int count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

    // To the latest connection, byte for byte.
    void send(std::string_view bytes);
    // Ends the latest connection with a reset.
    void dropConnection();
    // Relays the sessions opened from now on through the hub.
    void relayTo(std::shared_ptr<RelayHub> hub);
    // Whether the relay reads what clients send; one that does not lets their buffers fill.
    void setReading(bool reading);

private:
    struct Connection;

    void serve(ServerChannel& channel);
    void handleFrame(Connection& connection, ServerChannel& channel, RelayPeerFrame& frame);
    void answerPings(Connection& connection, ServerChannel& channel);
    void sendOn(ServerChannel& channel, std::string_view bytes);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Of the writes to a connection, which the hub makes too; taken after m_mutex.
    std::mutex m_sendMutex;
    std::shared_ptr<RelayHub> m_hub;
    bool m_reading = true;
    std::optional<std::chrono::milliseconds> m_pongDelay = std::chrono::milliseconds(0);
    std::optional<int> m_pongsPerConnection;
    Frames m_frames;
    // The latest connection's, guarded by m_mutex.
    ServerChannel* m_latest = nullptr;
    bool m_dropRequested = false;
    bool m_stopping = false;
    int m_connections = 0;
    LoopbackService m_service;
};
