// 1 KiB game messages through a proxied session and a loopback relay that
// echoes each data frame, against a blocking socket that writes the same
// data frames to the same relay and reads the echoes, in the same run. Each
// iteration is one message there and back.

#include <framework/net/proxy/proxy.h>
#include <framework/net/proxy/proxymanager.h>
#include <framework/net/proxy/relayframes.h>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Measures the round trip of one length-prefixed game message over loopback TCP, once with relay
// frames sent on a blocking socket and once through ProxyManager. Both benchmarks start their own
// EchoRelay, whose thread accepts a connection, renumbers the data frames it gets and returns
// them. The proxied run has to wait until the proxy is ready and the session has joined before it
// sends. In both, a message goes out only after the previous echo has arrived, so the figure is
// latency.
constexpr size_t kGameMessageSize = 1024;
// A run that gets no answer this long ends with an error instead of hanging.
constexpr auto kEchoTimeout = std::chrono::seconds(5);

// Loops because send and recv may move fewer bytes than asked. A result of 0, which for recv means
// the peer closed, fails like an error, and MSG_NOSIGNAL makes a send to a closed peer return an
// error instead of raising SIGPIPE.
bool moveExactly(int socket, char* bytes, size_t size, bool sending)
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

// Little-endian: starting at the highest byte, 01 02 00 00 gives 0, 0, 2, then 2 * 256 + 1 = 513.
// The cast keeps bytes from 0x80 up from being added as negative numbers.
uint32_t readU32(const char* bytes)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = value * 256 + static_cast<uint8_t>(bytes[i]);
    return value;
}

// Serves connections one after the other: pongs for pings, and every data
// frame sent back with the relay's own packet id and the client's as the
// acknowledgement.
class EchoRelay
{
public:
    // The port is left at 0, so the system picks a free one and getsockname reads it back. The
    // thread starts last, once the listener it polls is ready.
    EchoRelay()
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    // The flag has to be set before the join, and the listener closed after it, since the thread
    // polls that socket until it sees the flag.
    ~EchoRelay()
    {
        m_stopping = true;
        m_thread.join();
        ::close(m_listener);
    }

    uint16_t port() const { return m_port; }

private:
    void serve()
    {
        while (!m_stopping) {
            pollfd entry{m_listener, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            const int on = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
            echo(client);
            ::close(client);
        }
    }

    // Serves one client until it disconnects or the relay stops. A frame is a two-byte
    // little-endian size and a body, with the session at offset 2, the packet id at 6, the
    // acknowledgement at 10 and the payload from 14.
    void echo(int client)
    {
        std::vector<char> frame(2 + 65535);
        uint32_t packet = 0;
        while (!m_stopping) {
            pollfd entry{client, POLLIN, 0};
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            if (!moveExactly(client, frame.data(), 2, false))
                return;
            const size_t size = static_cast<uint8_t>(frame[0]) + 256 * static_cast<uint8_t>(frame[1]);
            if (!moveExactly(client, frame.data() + 2, size, false))
                return;
            const uint32_t session = readU32(frame.data() + 2);
            const uint32_t clientPacket = readU32(frame.data() + 6);
            // Frames of a session with packet id 0 or kClosedPacket get no echo; frames of session
            // 0 pass this test and go back unchanged.
            if (session != 0 && (clientPacket == 0 || clientPacket == RelayFrames::kClosedPacket))
                continue;
            if (session != 0) {
                ++packet;
                // clientPacket was copied out above, because this overwrites it. The first data
                // frame echoed on a connection gets packet id 1.
                std::memcpy(frame.data() + 6, &packet, 4);
                std::memcpy(frame.data() + 10, &clientPacket, 4);
            }
            if (!moveExactly(client, frame.data(), 2 + size, true))
                return;
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

std::string gameMessage()
{
    std::string message(2 + kGameMessageSize, 'g');
    message[0] = static_cast<char>(kGameMessageSize & 0xFF);
    message[1] = static_cast<char>(kGameMessageSize >> 8);
    return message;
}

void BM_RawRelayFrameEcho(benchmark::State& state)
{
    EchoRelay relay;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(relay.port());
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
    const std::string message = gameMessage();
    const std::span<const uint8_t> payload(reinterpret_cast<const uint8_t*>(message.data()), message.size());
    // Two size bytes, 12 header bytes and the 1026-byte message make 1040, which must match the
    // echo exactly or the next read would start inside a frame.
    std::vector<char> echoed(2 + 12 + message.size());
    uint32_t packet = 0;
    for (auto _ : state) {
        ++packet;
        // Ids start at 1 because the relay drops packet id 0. The relay numbers its echoes the
        // same way, so packet - 1 acknowledges the last echo read.
        const RelayFrames::Frame frame = RelayFrames::data(77, packet, packet - 1, payload);
        // Read as a relay connection reads: the size, then the body.
        if (!moveExactly(socket, const_cast<char*>(reinterpret_cast<const char*>(frame->data())), frame->size(), true) ||
            !moveExactly(socket, echoed.data(), 2, false) || !moveExactly(socket, echoed.data() + 2, echoed.size() - 2, false)) {
            state.SkipWithError("echo failed");
            break;
        }
        benchmark::DoNotOptimize(echoed.data());
    }
    ::close(socket);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_RawRelayFrameEcho)->UseRealTime();

void BM_ProxySessionEcho(benchmark::State& state)
{
    EchoRelay relay;
    ProxyManager manager;
    ProxyTimings timings;
    timings.sessionCheckInterval = std::chrono::milliseconds(5);
    manager.setTimings(timings);
    manager.init();
    manager.addProxy("127.0.0.1", relay.port(), 0);
    const auto proxy = manager.findProxy("127.0.0.1", relay.port());
    const auto readyBy = std::chrono::steady_clock::now() + kEchoTimeout;
    while (!proxy->isReady() && std::chrono::steady_clock::now() < readyBy)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!proxy->isReady()) {
        state.SkipWithError("the relay never answered");
        manager.terminate();
        return;
    }
    std::atomic<size_t> received{0};
    const uint32_t id = manager.openSession(
        7171, [&](std::shared_ptr<std::vector<uint8_t>>) { received.fetch_add(1, std::memory_order_release); },
        [](const std::error_code&) {});
    // The session joins the relay at its first check.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string message = gameMessage();
    for (auto _ : state) {
        const size_t expected = received.load(std::memory_order_acquire) + 1;
        manager.send(id, std::make_shared<std::vector<uint8_t>>(message.begin(), message.end()));
        // Yielding, so that the proxy thread gets a core on a busy machine.
        const auto deadline = std::chrono::steady_clock::now() + kEchoTimeout;
        while (received.load(std::memory_order_acquire) < expected && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
        // The wait ends on either an echo or the deadline, so the count decides which it was.
        if (received.load(std::memory_order_acquire) < expected) {
            state.SkipWithError("no echo through the session");
            break;
        }
    }
    // Runs while the relay and received, which the session callback refers to, are still alive.
    manager.terminate();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ProxySessionEcho)->UseRealTime();

} // namespace
