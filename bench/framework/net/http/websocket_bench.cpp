// 1 KiB messages echoed by a loopback WebSocket server: through a
// WebsocketSession on its I/O context, against a blocking socket that
// writes the same masked frames to the same server and reads the echoes,
// in the same run. Each iteration is one message there and back.

#include <framework/net/http/websocketframes.h>
#include <framework/net/http/websocketsession.h>

#include <asio/io_context.hpp>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Sends one message at a time to a server thread in this process and waits for its echo, with a
// bare socket and with a WebsocketSession. WebsocketEchoServer handles the upgrade and then works
// on frames of one fixed size, so both clients must send payloads of exactly kEchoSize bytes. The
// socket helpers are shared by the server and the bare client. The server serves one client until
// it disconnects, so each benchmark has to close its connection before the server object is
// destroyed.
constexpr size_t kEchoSize = 1024;

// Repeats until the full size is moved, since a stream socket may take or deliver only part of it.
// False means an error or a closed peer, possibly after some bytes have moved.
bool moveAll(int socket, char* bytes, size_t size, bool sending)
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

bool readUpgradeHead(int socket, std::string& head)
{
    char byte = 0;
    // Reading single bytes stops exactly after the blank line. A larger read could swallow the
    // start of the first frame, and the fixed-size reads that follow would be out of step.
    while (!head.ends_with("\r\n\r\n")) {
        if (::recv(socket, &byte, 1, 0) != 1)
            return false;
        head += byte;
    }
    return true;
}

void setNoDelay(int socket)
{
    // Without this, a small write can be held back until earlier data is acknowledged, and the
    // round trip would measure that delay.
    const int on = 1;
    ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof(on));
}

// Accepts connections one after the other; answers the upgrade, then
// echoes each masked 1 KiB text frame as an unmasked one until the client
// goes.
class WebsocketEchoServer
{
public:
    WebsocketEchoServer()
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
    ~WebsocketEchoServer()
    {
        // The flag is looked at only between clients: an idle server notices it within the 20 ms
        // poll, but echo() first has to see its client go.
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
            setNoDelay(client);
            echo(client);
            ::close(client);
        }
    }

    static void echo(int client)
    {
        std::string head;
        if (!readUpgradeHead(client, head))
            return;
        // 19 is the length of the header name with its colon and space, so keyAt points to the
        // first character of the key.
        const size_t keyAt = head.find("Sec-WebSocket-Key: ") + 19;
        const std::string key = head.substr(keyAt, head.find("\r\n", keyAt) - keyAt);
        std::string answer = "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Accept: " +
            WebsocketHandshake::acceptFor(key) + "\r\n\r\n";
        if (!moveAll(client, answer.data(), answer.size(), true))
            return;
        // 0x81, 0xFE, two length bytes, the key, the payload.
        char frame[4 + 4 + kEchoSize];
        // The answer's header is four bytes: a final text frame, the mark for a 16-bit length, and
        // the length with its high byte first. 1024 is 0x0400, so the bytes are 4 and 0. The
        // constant zero holds only while kEchoSize is a multiple of 256.
        char echoed[4 + kEchoSize] = {static_cast<char>(0x81), 0x7E, static_cast<char>(kEchoSize >> 8), 0};
        // One read takes a whole masked frame of 4 + 4 + 1024 = 1032 bytes. False, when the client
        // has closed, is the normal way out.
        while (moveAll(client, frame, sizeof(frame), false)) {
            for (size_t i = 0; i < kEchoSize; ++i)
                echoed[4 + i] = static_cast<char>(frame[8 + i] ^ frame[4 + i % 4]);
            if (!moveAll(client, echoed, sizeof(echoed), true))
                return;
        }
    }

    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

void BM_PlainSocketFrameEcho(benchmark::State& state)
{
    WebsocketEchoServer server;
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server.port());
    if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        state.SkipWithError("connect failed");
        return;
    }
    setNoDelay(socket);
    std::string upgrade = "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                          "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";
    std::string head;
    moveAll(socket, upgrade.data(), upgrade.size(), true);
    // The answer has to be read to its end before the loop, or its bytes would be taken for the
    // first echo.
    readUpgradeHead(socket, head);
    const std::string message(kEchoSize, 'm');
    const uint8_t key[4] = {1, 2, 3, 4};
    char echoed[4 + kEchoSize];
    for (auto _ : state) {
        // Encoded anew on each pass, so that the baseline pays for building and masking the frame
        // as well.
        std::string frame = WebsocketFrames::encode(WebsocketFrames::kTextFrame, message, key);
        // The echo is unmasked and so four bytes shorter than the frame sent: 1028 bytes, read
        // exactly to stay in step with the next one.
        if (!moveAll(socket, frame.data(), frame.size(), true) || !moveAll(socket, echoed, sizeof(echoed), false)) {
            state.SkipWithError("echo failed");
            break;
        }
        benchmark::DoNotOptimize(echoed);
    }
    ::close(socket);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainSocketFrameEcho)->UseRealTime();

void BM_WebsocketEcho(benchmark::State& state)
{
    WebsocketEchoServer server;
    asio::io_context context;
    int received = 0;
    bool open = false;
    bool failed = false;
    auto session = std::make_shared<WebsocketSession>(context, "ws://127.0.0.1:" + std::to_string(server.port()) + "/", false,
        std::chrono::seconds(10), std::make_shared<HttpResult>(), [&](WebsocketCallbackType type, const std::string&) {
            // Once set, the flags stay set. The comparison below adds one for a message and zero
            // for other events.
            open = open || type == WebsocketCallbackType::Open;
            received += type == WebsocketCallbackType::Message;
            failed = failed || type == WebsocketCallbackType::Error || type == WebsocketCallbackType::Close;
        });
    session->start();
    // The callback runs inside run_one, on this thread, so plain variables are enough. A return of
    // zero means that the context has no work left, which ends the wait.
    while (!open && !failed && context.run_one() > 0) {}
    const std::string message(kEchoSize, 'm');
    for (auto _ : state) {
        // Taken before the send, so an echo counted at any moment after this line satisfies the
        // wait.
        const int expected = received + 1;
        session->send(message);
        while (received < expected && !failed && context.run_one() > 0) {}
        if (failed) {
            state.SkipWithError("echo failed");
            break;
        }
    }
    // The close needs the context to run once more. run() returns when the remaining work is done,
    // and this comes before the server's destructor joins its thread.
    session->close();
    session.reset();
    context.run();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WebsocketEcho)->UseRealTime();

} // namespace
