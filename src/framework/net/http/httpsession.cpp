/*
 * Carries one HTTP request from URL to final report as a chain of asynchronous steps: resolve,
 * connect, TLS handshake if needed, write, then reads until the response reader is done. Each
 * handler holds a shared pointer to the session, which keeps it alive while an operation is
 * pending. complete and fail are the two ways to end; both set m_finished, which later handlers
 * test first, so there is one final report. Progress reports use the same callback before that.
 * Nothing is locked, so start and close must run on the thread that runs the I/O context.
 */
#include "httpsession.h"

#include "clientstream.h"

#include <framework/core/logger.h>
#include <framework/core/time.h>

#include <asio/ssl/error.hpp>

#include <algorithm>

#include <fmt/format.h>

namespace {

// Large reads take a big body in fewer trips through the I/O loop.
constexpr size_t kReadSize = 256 * 1024;
constexpr int64_t kProgressInterval = 100;
// Of the body shown in the log.
constexpr size_t kLoggedBodyBytes = 200;

// "2" for two seconds, "0.05" for fifty milliseconds.
std::string secondsText(std::chrono::milliseconds duration)
{
    // The g format drops trailing zeros, so 1500 milliseconds give "1.5".
    return fmt::format("{:g}", static_cast<double>(duration.count()) / 1000.0);
}

bool isSuccessStatus(int status)
{
    return status >= 200 && status <= 299;
}

}

HttpSession::HttpSession(asio::io_context& context, HttpRequest request, HttpResultPtr result, Callback callback, HttpSessionLimits limits)
    : m_context(context), m_request(std::move(request)), m_result(std::move(result)), m_callback(std::move(callback)), m_limits(limits),
      m_resolver(context), m_timer(context), m_readBuffer(kReadSize), m_response(limits.response), m_nextProgressTime(stdext::millis())
{}

HttpSession::~HttpSession() = default;

// Every step runs through here: what it throws ends the operation, never the I/O thread.
template<typename Step>
void HttpSession::run(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        // If the step had already ended the operation, fail returns at once and no second report
        // goes out.
        fail(fmt::format("HttpSession error {}: {}", m_request.url, e.what()));
    }
}

// The session must already be owned by a shared pointer, since shared_from_this is used here and
// in armTimer; the constructor could not do this work.
void HttpSession::start()
{
    run([this] {
        m_url = parseUrl(m_request.url);
        m_tls = HttpRequestText::usesTls(m_url);
        armTimer();
        if (const auto problem = HttpRequestText::unsafePart(m_request)) {
            fail(fmt::format("HttpSession invalid request {}: {}", m_request.url, *problem));
            return;
        }
        // Kept in a member because the write only refers to its memory, which must stay unchanged
        // until onWrite. It is built after the check above, so a refused request never reaches the
        // network.
        m_requestText = HttpRequestText::build(m_url, m_request);
        m_stream = std::make_shared<ClientStream>(m_context);
        if (m_tls) {
            if (const std::error_code error = m_stream->enableTls()) {
                fail(fmt::format("HttpSession unable to make a TLS context {}: {}", m_request.url, error.message()));
                return;
            }
        }
        // numeric_service makes the port a number, with no lookup of service names;
        // address_configured asks only for address families this machine has an address for.
        m_resolver.async_resolve(m_url.domain, m_url.port,
            asio::ip::resolver_base::numeric_service | asio::ip::resolver_base::address_configured,
            [self = shared_from_this()](const std::error_code& error, const asio::ip::tcp::resolver::results_type& results) {
                self->run([&] { self->onResolve(error, results); });
            });
    });
}

void HttpSession::onResolve(const std::error_code& error, const asio::ip::tcp::resolver::results_type& results)
{
    // Closing cancels pending work, whose handlers still run, usually with an error. This test
    // keeps them from touching an operation already reported.
    if (m_finished)
        return;
    if (error || results.empty()) {
        const std::string reason = error ? error.message() : "no address";
        fail(fmt::format("HttpSession unable to resolve {}: {}", m_request.url, reason));
        return;
    }
    // The first IPv4 address is preferred, else the first of the list. Only that one is tried: a
    // failed connect ends the operation without moving to the next. The list is known not to be
    // empty here.
    const auto ipv4 = std::find_if(results.begin(), results.end(), [](const auto& entry) { return entry.endpoint().address().is_v4(); });
    const asio::ip::tcp::endpoint endpoint = (ipv4 != results.end() ? *ipv4 : *results.begin()).endpoint();
    g_logger.debug("Attempting connection to: {}:{}", m_url.domain, m_url.port);
    // Each step gets the full time-out afresh, so with 2 seconds a slow lookup followed by a slow
    // connect may take nearly 4 in all.
    armTimer();
    m_stream->connect(
        endpoint, [self = shared_from_this()](const std::error_code& connectError) { self->run([&] { self->onConnect(connectError); }); });
}

void HttpSession::onConnect(const std::error_code& error)
{
    if (m_finished)
        return;
    if (error) {
        g_logger.error("TCP connection failed: {}", error.message());
        fail(fmt::format("HttpSession unable to connect {}: {}", m_request.url, error.message()));
        return;
    }
    g_logger.debug("TCP connection established to: {}:{}", m_url.domain, m_url.port);
    if (!m_tls) {
        g_logger.debug("HTTP connection (non-SSL), proceeding with request");
        sendRequest();
        return;
    }
    g_logger.debug("Starting SSL handshake...");
    // Has to come before the handshake, whose first message carries the server name.
    if (const std::error_code nameError = m_stream->setPeerName(m_url.domain)) {
        g_logger.error("Failed to set SNI hostname: {}", nameError.message());
        fail(fmt::format("HttpSession on SSL_set_tlsext_host_name unable to handshake {}: {}", m_request.url, nameError.message()));
        return;
    }
    g_logger.debug("SNI hostname set to: {}", m_url.domain);
    armTimer();
    m_stream->handshake(
        [self = shared_from_this()](const std::error_code& handshakeError) { self->run([&] { self->onHandshake(handshakeError); }); });
}

void HttpSession::onHandshake(const std::error_code& error)
{
    if (m_finished)
        return;
    if (error) {
        g_logger.error("SSL handshake failed: {} (category: {})", error.message(), error.category().name());
        fail(fmt::format("HttpSession unable to handshake {}: {}", m_request.url, error.message()));
        return;
    }
    g_logger.debug("SSL handshake completed successfully");
    // Reached only after a handshake that succeeded; over plain HTTP the flag stays false.
    m_result->verifiedTls = true;
    sendRequest();
}

void HttpSession::sendRequest()
{
    g_logger.debug("Sending HTTP request to: {}:{}", m_url.domain, m_url.port);
    g_logger.debug("Request headers: {}", HttpRequestText::logged(m_url, m_request));
    armTimer();
    m_stream->write(asio::buffer(m_requestText),
        [self = shared_from_this()](const std::error_code& error, size_t) { self->run([&] { self->onWrite(error); }); });
}

void HttpSession::onWrite(const std::error_code& error)
{
    if (m_finished)
        return;
    if (error) {
        g_logger.error("Failed to send HTTP request: {}", error.message());
        fail(fmt::format("HttpSession error on sending request {}: {}", m_request.url, error.message()));
        return;
    }
    g_logger.debug("HTTP request sent successfully, waiting for response...");
    // This period covers the whole head and the wait for the first body bytes, because reading
    // part of a head does not arm the timer again.
    armTimer();
    readMore();
}

// Called once after the write and then from the end of onRead, so a single read is pending at a
// time and m_readBuffer is not overwritten while it is parsed.
void HttpSession::readMore()
{
    m_stream->readSome(asio::buffer(m_readBuffer),
        [self = shared_from_this()](const std::error_code& error, size_t count) { self->run([&] { self->onRead(error, count); }); });
}

void HttpSession::onRead(const std::error_code& error, size_t count)
{
    if (m_finished)
        return;
    // Bytes are handled before the error, since a read may deliver the last of the data together
    // with the end of the stream.
    if (count > 0) {
        const bool hadHead = m_response.hasHead();
        const size_t bodyBefore = m_response.body().size();
        m_response.feed(std::string_view(m_readBuffer.data(), count));
        // True for one piece only. onHead must run before onBodyBytes, which needs the size it
        // stores, and it may fail the operation, hence the test after it.
        if (!hadHead && m_response.hasHead())
            onHead();
        if (m_finished)
            return;
        // Measures growth of the decoded body, so chunk sizes and line ends do not count towards
        // speed or progress.
        if (m_response.body().size() > bodyBefore)
            onBodyBytes(m_response.body().size() - bodyBefore);
        // A progress report may have closed the session.
        if (m_finished)
            return;
    }
    // A response the reader has already refused keeps the reader's reason instead of the stream's.
    // Otherwise an orderly end goes to finish, which decides whether the body was whole.
    if (error && m_response.state() != HttpResponseReader::State::Failed) {
        if (!ClientStream::isEndOfStream(error)) {
            onStreamError(error);
            return;
        }
        m_response.finish();
    }
    switch (m_response.state()) {
    case HttpResponseReader::State::Complete: complete(); break;
    case HttpResponseReader::State::Failed:
        if (!m_response.hasHead())
            failHead(m_response.error());
        else
            fail(fmt::format("HttpSession unable to on_read {}: {}", m_request.url, m_response.error()));
        break;
    default: readMore();
    }
}

void HttpSession::onHead()
{
    const auto& length = m_response.contentLength();
    // The reader has held the length to its body limit; the default of 536870912 fits an int32_t,
    // and a larger limit must stay below 2147483648.
    m_result->size = length ? static_cast<int32_t>(*length) : 0;
    if (m_tls) {
        g_logger.debug("HTTP headers received ({} bytes)", m_response.headSize());
        if (length)
            g_logger.debug("Content-Length: {}", *length);
        else if (m_response.isChunked())
            g_logger.debug("Server using chunked transfer encoding");
        else
            g_logger.warning("No Content-Length or Transfer-Encoding found in headers");
        return;
    }
    // NOTE: only plain HTTP has ever required the length; over TLS a body
    // without one runs to the end of the stream.
    if (!length && !m_response.isChunked() && m_request.lengthRequired)
        fail(fmt::format("HttpSession error receiving header {}: Content-Length not found", m_request.url));
}

void HttpSession::onBodyBytes(size_t count)
{
    m_bytesSinceProgress += static_cast<int64_t>(count);
    const int64_t now = stdext::millis();
    if (now > m_nextProgressTime) {
        const int64_t received = static_cast<int64_t>(m_response.body().size());
        // The next time is the last report plus the interval, so the divisor is the time since
        // that report. With a report at 1000, the next due at 1100 and now 1250, it is 250, and
        // 500000 bytes give 2000 per millisecond. It is at least 101, so never zero.
        m_result->speed = static_cast<int32_t>(m_bytesSinceProgress / (now - m_nextProgressTime + kProgressInterval));
        // With a known size this is a percentage: 1000 of 4000 bytes give 25. Without one it
        // counts KiB and stops at 100, so 100 then means only that 100 KiB or more have come.
        m_result->progress = m_result->size > 0 ? static_cast<int32_t>(static_cast<double>(received) / m_result->size * 100.0)
                                                : static_cast<int32_t>(std::min<int64_t>(received / 1024, 100));
        m_nextProgressTime = now + kProgressInterval;
        m_bytesSinceProgress = 0;
        m_callback(m_result);
    }
    // Without the option, the first body bytes lift the time-out for the rest of the response.
    if (m_request.timeoutOnReadWrite)
        armTimer();
    else
        cancelTimer();
}

void HttpSession::onStreamError(const std::error_code& error)
{
    if (!m_response.hasHead()) {
        failHead(error.message());
        return;
    }
    fail(fmt::format("HttpSession unable to on_read {}: {}", m_request.url, error.message()));
}

void HttpSession::failHead(const std::string& reason)
{
    if (m_tls)
        g_logger.error("Failed to read HTTP headers: {}", reason);
    fail(fmt::format("HttpSession error receiving header {}: {}", m_request.url, reason));
}

void HttpSession::complete()
{
    // Moved out before the status is judged, so a result that fails on its status still carries
    // the body the server sent.
    m_result->response = m_response.takeBody();
    g_logger.debug("HTTP response received ({} bytes): {}", m_result->response.size(),
        std::string_view(m_result->response).substr(0, kLoggedBodyBytes));
    // Redirects end here too: a 301 is reported as an error and its target is not followed.
    if (!isSuccessStatus(m_response.status())) {
        fail(fmt::format("HttpSession bad status {} {}", m_response.status(), m_request.url));
        return;
    }
    // Set before the callback, so a close made from inside it finds the operation ended and sends
    // no second report.
    m_finished = true;
    m_result->finished = true;
    cancelTimer();
    m_callback(m_result);
    closeConnection();
}

void HttpSession::onTimeout()
{
    const std::string seconds = secondsText(m_request.timeout);
    g_logger.error("HttpSession timeout after {} seconds", seconds);
    fail(fmt::format("HttpSession timeout after {} seconds", seconds));
}

// Cancelling takes the path of an error: the callback gets a final report with canceled set as
// well as an error text.
void HttpSession::close()
{
    run([this] {
        m_result->canceled = true;
        g_logger.error("HttpSession close");
        fail(fmt::format("HttpSession canceled {}", m_request.url));
    });
}

void HttpSession::fail(const std::string& text)
{
    if (m_finished)
        return;
    m_finished = true;
    g_logger.error(text);
    // The result is filled in before the callback, which reads it, and the connection is closed
    // only after the report.
    m_result->error = text;
    m_result->finished = true;
    cancelTimer();
    m_callback(m_result);
    closeConnection();
}

void HttpSession::closeConnection()
{
    m_resolver.cancel();
    // There is no stream yet when the URL or the request was refused in start.
    if (m_stream)
        m_stream->close(m_limits.closeGrace);
}

void HttpSession::armTimer()
{
    // Setting a new expiry aborts a pending wait, but a handler already queued as expired still
    // runs without an error. It carries its old number, say 3 against a current 4, and is ignored.
    const uint64_t generation = ++m_timerGeneration;
    m_timer.expires_after(m_request.timeout);
    m_timer.async_wait([self = shared_from_this(), generation](const std::error_code& error) {
        if (!error && generation == self->m_timerGeneration && !self->m_finished)
            self->run([&] { self->onTimeout(); });
    });
}

void HttpSession::cancelTimer()
{
    // The number moves on here too, for the same queued handler that cancel can no longer stop.
    ++m_timerGeneration;
    m_timer.cancel();
}
