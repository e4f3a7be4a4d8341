// 16 MiB downloaded from a loopback HTTP server: through an HttpSession on
// its I/O context, against a blocking socket that sends the same request
// and reads the same response to its end, in the same run.

#include <framework/core/url.h>
#include <framework/net/http/httprequest.h>
#include <framework/net/http/httpsession.h>

#include <asio/io_context.hpp>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <fmt/format.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Downloads the same large body from a server thread in this process, with a bare socket and with
// an HttpSession, and compares the wall time. Both benchmarks take their request from
// downloadRequest, and the bare one turns it into text with HttpRequestText::build. DownloadServer
// closes after each response, so every iteration includes a new connection. Each side checks the
// size of the body it ends with, so a truncated transfer is reported as an error.
constexpr size_t kBodySize = 16 * 1024 * 1024;

// Answers every connection with the same response: it reads the request's
// head, writes the head and body, and closes.
class DownloadServer
{
public:
    // The whole response is built once, before the thread starts, and is const afterwards, so the
    // server thread reads it without a lock.
    DownloadServer() : m_response(fmt::format("HTTP/1.0 200 OK\r\nContent-Length: {}\r\n\r\n", kBodySize) + std::string(kBodySize, 'z'))
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof(address);
        // The port is left at zero, so the system picks a free one at bind; getsockname then reads
        // back which.
        if (::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || ::listen(m_listener, 4) != 0 ||
            ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        m_port = ntohs(address.sin_port);
        // Started last, when the listener is ready and the other members are set, because serve()
        // uses them at once.
        m_thread = std::thread([this] { serve(); });
    }
    ~DownloadServer()
    {
        // The flag must be set before the join, or serve() would never leave its loop. The
        // listener is closed only once the thread no longer uses it.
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
            // The wait is limited to 20 ms so that the stop flag is looked at even when nobody
            // connects. A timeout or an interrupted poll just goes round again.
            if (::poll(&entry, 1, 20) <= 0)
                continue;
            const int client = ::accept(m_listener, nullptr, nullptr);
            std::string head;
            char byte = 0;
            // Reads one byte at a time up to the blank line that ends the head; a client that
            // closes early ends the loop too.
            while (!head.ends_with("\r\n\r\n") && ::recv(client, &byte, 1, 0) == 1)
                head += byte;
            const char* bytes = m_response.data();
            size_t left = m_response.size();
            while (left > 0) {
                // A send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
                // vanished client into an error return instead of a SIGPIPE that would end the
                // process.
                const ssize_t sent = ::send(client, bytes, left, MSG_NOSIGNAL);
                if (sent <= 0)
                    break;
                bytes += sent;
                left -= static_cast<size_t>(sent);
            }
            ::shutdown(client, SHUT_WR);
            ::close(client);
        }
    }

    const std::string m_response;
    int m_listener = -1;
    uint16_t m_port = 0;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};

HttpRequest downloadRequest(uint16_t port)
{
    HttpRequest request;
    request.url = fmt::format("http://127.0.0.1:{}/big", port);
    request.userAgent = "Bench/1";
    request.timeout = std::chrono::seconds(10);
    return request;
}

void BM_PlainSocketDownload(benchmark::State& state)
{
    DownloadServer server;
    const HttpRequest request = downloadRequest(server.port());
    const std::string text = HttpRequestText::build(parseUrl(request.url), request);
    for (auto _ : state) {
        const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(server.port());
        if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
            state.SkipWithError("connect failed");
            break;
        }
        ::send(socket, text.data(), text.size(), MSG_NOSIGNAL);
        std::string response;
        // Room for the body and a short head, so that appending does not reallocate and copy
        // megabytes while being timed.
        response.reserve(kBodySize + 256);
        char buffer[64 * 1024];
        ssize_t got = 0;
        // A return of zero means the server has closed its side, which marks the end of the
        // response here; Content-Length is not read.
        while ((got = ::recv(socket, buffer, sizeof(buffer), 0)) > 0)
            response.append(buffer, static_cast<size_t>(got));
        ::close(socket);
        // The body starts after the four bytes of the blank line. Copying it out is part of the
        // timed work.
        const std::string body = response.substr(response.find("\r\n\r\n") + 4);
        benchmark::DoNotOptimize(body.data());
        if (body.size() != kBodySize)
            state.SkipWithError("short download");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
// Real time, because much of a download is spent blocked or in the server's thread, which the CPU
// time of this thread would miss.
BENCHMARK(BM_PlainSocketDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HttpSessionDownload(benchmark::State& state)
{
    DownloadServer server;
    const HttpRequest request = downloadRequest(server.port());
    for (auto _ : state) {
        // A new context for each pass: once run() has used up its work the context is stopped, and
        // would need a restart before running again.
        asio::io_context context;
        auto result = std::make_shared<HttpResult>();
        result->url = request.url;
        bool done = false;
        auto session = std::make_shared<HttpSession>(context, request, result, [&done](const HttpResultPtr& r) { done = r->finished; });
        session->start();
        // The benchmark lets go of its own reference before running, so the session's life depends
        // on the work it has started in the context.
        session.reset();
        // Returns when no work is left, so `done` and the result are final when they are checked.
        context.run();
        if (!done || result->response.size() != kBodySize) {
            state.SkipWithError("download failed");
            break;
        }
        benchmark::DoNotOptimize(result->response.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kBodySize));
}
BENCHMARK(BM_HttpSessionDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
