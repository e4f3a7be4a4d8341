// 1 KiB messages sent to an echoing loopback peer and received back: through
// a Connection and the polled game I/O context, against a plain blocking
// socket moving the same bytes to the same peer in the same run.

#include <framework/net/connection.h>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr size_t kMessageSize = 1024;
// About what the logic loop's pacing waits at most.
constexpr std::chrono::milliseconds kLongestWait{1};

bool transferAll(int socket, char* bytes, size_t size, bool sending)
{
    while (size > 0) {
        const ssize_t done = sending ? ::send(socket, bytes, size, MSG_NOSIGNAL) : ::recv(socket, bytes, size, 0);
        if (done <= 0)
            return false;
        bytes += done;
        size -= static_cast<size_t>(done);
    }
    return true;
}

// Accepts one connection on 127.0.0.1 and sends back every message it
// reads, until the other side closes.
class EchoPeer
{
public:
    EchoPeer()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listener, 1) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { echo(); });
    }
    ~EchoPeer()
    {
        m_thread.join();
        ::close(m_listener);
    }

    uint16_t port() const { return m_port; }

private:
    void echo()
    {
        const int peer = ::accept(m_listener, nullptr, nullptr);
        const int on = 1;
        ::setsockopt(peer, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
        std::array<char, kMessageSize> message;
        while (transferAll(peer, message.data(), message.size(), false) && transferAll(peer, message.data(), message.size(), true)) {}
        ::close(peer);
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::thread m_thread;
};

void BM_BaselineBlockingSocket(benchmark::State& state)
{
    EchoPeer peer;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(peer.port());
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    std::array<char, kMessageSize> message{};
    for (auto _ : state) {
        transferAll(socket, message.data(), message.size(), true);
        transferAll(socket, message.data(), message.size(), false);
        benchmark::DoNotOptimize(message);
    }
    ::close(socket);
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * kMessageSize));
}

void BM_ConnectionPolled(benchmark::State& state)
{
    EchoPeer peer;
    const auto connection = std::make_shared<Connection>();
    bool connected = false;
    bool failed = false;
    connection->setErrorCallback([&](const std::error_code&) { failed = true; });
    connection->connect("127.0.0.1", peer.port(), [&] { connected = true; });
    while (!connected && !failed)
        Connection::poll();
    if (failed) {
        state.SkipWithError("connect failed");
        return;
    }
    const std::array<uint8_t, kMessageSize> message{};
    bool received = false;
    for (auto _ : state) {
        received = false;
        connection->write(message.data(), message.size());
        connection->read(kMessageSize, [&](const uint8_t*, uint16_t) { received = true; });
        // The logic thread waits like this while it paces its loop (see
        // LogicLoopTiming): asleep in the system until the reply's handler
        // is ready. With no other work, this one waits so on every pass.
        // Polling and yielding instead, it kept the echoing thread waiting
        // behind it on a machine busy with other work, as the blocking
        // socket, which sleeps in the system, does not.
        while (!received && !failed)
            Connection::runOneUntil(std::chrono::steady_clock::now() + kLongestWait);
    }
    connection->close();
    for (int pass = 0; pass < 10; ++pass)
        Connection::poll();
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * kMessageSize));
}

}

BENCHMARK(BM_BaselineBlockingSocket)->UseRealTime();
BENCHMARK(BM_ConnectionPolled)->UseRealTime();
