#pragma once

// One HTTP/1.0 request (GET, or POST when it carries a body) for the HTTP
// client: it resolves the host, connects to its first IPv4 address (the
// first address when it has none), speaks TLS for https and port 443,
// writes the request with "Connection: close" and reads the response, then
// reports through its callback: progress at most every 100 ms while the
// body arrives, and exactly one final report, with the body or an error.
// Only a complete body with a status of 200-299 is a success; a failure
// carries the body that arrived with a bad status.
//
// Every step runs on the I/O context it is given, one at a time, and holds
// the session; the time-out covers each step from the resolve on, and the
// body's chunks too when `timeoutOnReadWrite` is set. A time-out, an error
// and close each end the connection.

#include "httprequest.h"
#include "httpresponsereader.h"
#include "httpresult.h"

#include <framework/core/url.h>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

class ClientStream;

struct HttpSessionLimits
{
    HttpResponseLimits response;
    // How long a closing TLS connection waits for the server's close_notify.
    std::chrono::milliseconds closeGrace{1000};
};

class HttpSession : public std::enable_shared_from_this<HttpSession>
{
public:
    using Callback = std::function<void(const HttpResultPtr& result)>;

    HttpSession(asio::io_context& context, HttpRequest request, HttpResultPtr result, Callback callback, HttpSessionLimits limits = {});
    ~HttpSession();

    void start();
    // Ends the session early, with the final report "HttpSession canceled".
    void close();

private:
    template<typename Step>
    void run(Step&& step);

    void onResolve(const std::error_code& error, const asio::ip::tcp::resolver::results_type& results);
    void onConnect(const std::error_code& error);
    void onHandshake(const std::error_code& error);
    void sendRequest();
    void onWrite(const std::error_code& error);
    void readMore();
    void onRead(const std::error_code& error, size_t count);
    void onHead();
    void onBodyBytes(size_t count);
    void onStreamError(const std::error_code& error);
    // A head that failed to arrive, whether the stream broke, ended or
    // carried no valid head.
    void failHead(const std::string& reason);
    void complete();
    void onTimeout();
    void fail(const std::string& text);
    void closeConnection();
    void armTimer();
    void cancelTimer();

    asio::io_context& m_context;
    const HttpRequest m_request;
    const HttpResultPtr m_result;
    const Callback m_callback;
    const HttpSessionLimits m_limits;
    ParsedUrl m_url;
    bool m_tls = false;
    asio::ip::tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    // Tells a stale expiry, one queued before the timer was re-armed, from a live one.
    uint64_t m_timerGeneration = 0;
    std::shared_ptr<ClientStream> m_stream;
    std::string m_requestText;
    std::vector<char> m_readBuffer;
    HttpResponseReader m_response;
    int64_t m_nextProgressTime;
    int64_t m_bytesSinceProgress = 0;
    bool m_finished = false;
};
