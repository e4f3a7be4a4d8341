#pragma once

// The far side of a TCP connection under test, on 127.0.0.1 at a port the
// system chooses. Written with plain blocking sockets, so that it shares no
// code with the connection it talks to. Every wait has a time-out; what
// times out returns what arrived so far.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

class LoopbackPeer
{
public:
    explicit LoopbackPeer(int socket) : m_socket(socket) {}
    ~LoopbackPeer();
    LoopbackPeer(LoopbackPeer&& other) noexcept;
    LoopbackPeer& operator=(LoopbackPeer&&) = delete;
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    void send(std::string_view bytes);
    // Exactly `count` bytes, or fewer when the time runs out or the other
    // side closes first.
    std::string receive(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Everything until the other side closes; closed tells whether it did.
    std::string receiveUntilClosed(bool& closed, std::chrono::milliseconds timeout = std::chrono::seconds(5));
    // Ends sending; the other side reads the end of the stream.
    void shutdownSending();
    // Closes at once with a reset instead of an orderly end.
    void reset();
    // The port of the other side, as this side sees it.
    uint16_t remotePort() const;

private:
    int m_socket = -1;
};

class LoopbackListener
{
public:
    LoopbackListener();
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    uint16_t port() const { return m_port; }
    // Stops listening: connecting to the port is then refused.
    void close();
    // Throws std::runtime_error when nobody connects in time.
    LoopbackPeer accept(std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    int m_socket = -1;
    uint16_t m_port = 0;
};
