/*
 * Drives one WebSocket connection as a chain of asynchronous steps: resolve, connect, TLS
 * handshake where needed, request, response head, then a loop of frame reads beside a queue of
 * writes. Each completion handler holds a shared pointer to the session, so a `shared_ptr` must
 * own it before `start`, and passes through `run`. `m_closed` is the common stop sign: once it is
 * set, late completions return early, except in `onWrite`, which still drains the queue up to the
 * close frame. Failures meet in `fail`, which reports and then calls `close`.
 */
#include "websocketsession.h"

#include "clientstream.h"
#include "httprequest.h"
#include "httptext.h"

#include <framework/core/logger.h>
#include <framework/core/base64.h>

#include <asio/error.hpp>
#include <asio/post.hpp>

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

namespace {

constexpr size_t kFrameReadSize = 64 * 1024;
constexpr size_t kKeyBytes = 16;

// From OpenSSL's generator, which the operating system's random source seeds.
template<size_t N>
void randomBytes(uint8_t (&bytes)[N])
{
    // Any result but 1 means the bytes were not filled with random data, so the step stops here
    // instead of sending them.
    if (RAND_bytes(bytes, static_cast<int>(N)) != 1)
        throw std::runtime_error("no random bytes");
}

// 16 bytes become 24 Base64 characters. `start` keeps the result in `m_key`, since the server's
// accept value is checked against the same text.
std::string makeKey()
{
    uint8_t bytes[kKeyBytes];
    randomBytes(bytes);
    return Base64::encode(std::string_view(reinterpret_cast<const char*>(bytes), sizeof(bytes)));
}

}

// The read buffer is created at full size, not just reserved, because each read may fill as much
// as its size. Nothing touches the network before `start`.
WebsocketSession::WebsocketSession(asio::io_context& context, std::string url, bool timeoutOnReadWrite, std::chrono::milliseconds timeout,
    HttpResultPtr result, Callback callback, WebsocketSessionLimits limits)
    : m_context(context), m_urlText(std::move(url)), m_timeoutOnReadWrite(timeoutOnReadWrite), m_timeout(timeout),
      m_result(std::move(result)), m_callback(std::move(callback)), m_limits(limits), m_resolver(context), m_timer(context),
      m_readBuffer(kFrameReadSize), m_frames(limits.maxMessageBytes)
{}

WebsocketSession::~WebsocketSession() = default;

// Every step runs through here: what it throws ends the session, never the I/O thread.
template<typename Step>
void WebsocketSession::run(Step&& step)
{
    try {
        step();
    } catch (const std::exception& e) {
        fail(fmt::format("WebsocketSession error {}: {}", m_urlText, e.what()));
    }
}

void WebsocketSession::start()
{
    run([this] {
        // Closed before it started (a send over the limit does that).
        if (m_closed)
            return;
        m_url = parseUrl(m_urlText);
        // Armed before the resolve so that the time-out covers it too. The same wait runs on
        // through connect, handshake and response head, without a restart for each step.
        armTimer(m_timeout);
        m_stream = std::make_shared<ClientStream>(m_context);
        // The check stands before the request is built, because the URL's parts go into its lines
        // unescaped.
        if (HttpText::breaksLine(m_urlText)) {
            fail(fmt::format("WebsocketSession invalid request {}: a line break or NUL in the URL", m_urlText));
            return;
        }
        m_key = makeKey();
        m_request = WebsocketHandshake::request(m_url, m_key);
        if (HttpRequestText::usesTls(m_url)) {
            if (const std::error_code error = m_stream->enableTls()) {
                fail(fmt::format("WebsocketSession unable to handshake {}: {}", m_urlText, error.message()));
                return;
            }
        }
        // `numeric_service` takes the port as a number and looks up no service name.
        m_resolver.async_resolve(m_url.domain, m_url.port,
            asio::ip::resolver_base::numeric_service | asio::ip::resolver_base::address_configured,
            [self = shared_from_this()](const std::error_code& error, const asio::ip::tcp::resolver::results_type& addresses) {
                self->run([&] { self->onResolve(error, addresses); });
            });
    });
}

void WebsocketSession::onResolve(const std::error_code& error, const asio::ip::tcp::resolver::results_type& addresses)
{
    // Cancelling the resolver does not drop its handler, which still runs, with an error. Without
    // this check `close` would be followed by a report of a failed resolve.
    if (m_closed)
        return;
    if (error) {
        fail(fmt::format("WebsocketSession unable to resolve {}: {}", m_urlText, error.message()));
        return;
    }
    m_stream->connect(
        addresses, [self = shared_from_this()](const std::error_code& connectError) { self->run([&] { self->onConnect(connectError); }); });
}

void WebsocketSession::onConnect(const std::error_code& error)
{
    if (m_closed)
        return;
    // As the resolve: no address took the connection.
    if (error) {
        fail(fmt::format("WebsocketSession unable to resolve {}: {}", m_urlText, error.message()));
        return;
    }
    if (!m_stream->isTls()) {
        writeRequest();
        return;
    }
    // The peer name is set before the handshake starts; if it is refused, the session ends without
    // one.
    if (const std::error_code nameError = m_stream->setPeerName(m_url.domain)) {
        fail(fmt::format("WebsocketSession unable to handshake {}: {}", m_urlText, nameError.message()));
        return;
    }
    m_stream->handshake(
        [self = shared_from_this()](const std::error_code& handshakeError) { self->run([&] { self->onHandshake(handshakeError); }); });
}

void WebsocketSession::onHandshake(const std::error_code& error)
{
    if (m_closed)
        return;
    if (error) {
        fail(fmt::format("WebsocketSession unable to handshake {}: {}", m_urlText, error.message()));
        return;
    }
    // Set only after a handshake without error; a plain connection goes past this step and leaves
    // the flag as it was.
    m_result->verifiedTls = true;
    writeRequest();
}

void WebsocketSession::writeRequest()
{
    // The buffer only points at `m_request`, which is a member so that it outlives the write.
    m_stream->write(asio::buffer(m_request),
        [self = shared_from_this()](const std::error_code& error, size_t) { self->run([&] { self->onRequestSent(error); }); });
}

void WebsocketSession::onRequestSent(const std::error_code& error)
{
    if (m_closed)
        return;
    if (error) {
        fail(fmt::format("WebsocketSession error on sending request {}: {}", m_urlText, error.message()));
        return;
    }
    readHead();
}

void WebsocketSession::readHead()
{
    m_stream->readSome(asio::buffer(m_readBuffer),
        [self = shared_from_this()](const std::error_code& error, size_t count) { self->run([&] { self->onHeadRead(error, count); }); });
}

void WebsocketSession::onHeadRead(const std::error_code& error, size_t count)
{
    if (m_closed)
        return;
    // The blank line may be split between two reads, so the search goes back three bytes. If 100
    // bytes ended in CR LF CR, it starts at 97 and finds the end once the LF comes. It must be
    // worked out before the append changes the size.
    const size_t searchFrom = m_head.size() < HttpText::kHeadEnd.size() ? 0 : m_head.size() - (HttpText::kHeadEnd.size() - 1);
    m_head.append(m_readBuffer.data(), count);
    const size_t end = m_head.find(HttpText::kHeadEnd, searchFrom);
    // Only the head counts towards the limit, not frames that came with it. An end found beyond
    // the limit means `m_head` is larger than the limit too, so that case takes the first branch
    // below and never reads on.
    if (end == std::string::npos || end + HttpText::kHeadEnd.size() > m_limits.maxHeadBytes) {
        if (m_head.size() >= m_limits.maxHeadBytes)
            fail(fmt::format(
                "WebsocketSession error receiving header {}: the response head is over {} bytes", m_urlText, m_limits.maxHeadBytes));
        else if (error)
            fail(fmt::format("WebsocketSession error receiving header {}: {}", m_urlText, error.message()));
        else
            readHead();
        return;
    }
    const size_t headSize = end + HttpText::kHeadEnd.size();
    if (const auto problem = WebsocketHandshake::refusal(std::string_view(m_head).substr(0, headSize), m_key)) {
        fail(fmt::format("WebsocketSession error receiving header {}: {}", m_urlText, *problem));
        return;
    }
    // The server may send frames right behind its response, in the same read. They are copied out
    // because `m_head` is cleared next.
    const std::string framesAfterHead = m_head.substr(headSize);
    m_head.clear();
    onOpen(framesAfterHead);
    if (m_closed)
        return;
    // A read can bring bytes and an error together. The error is kept until the frames before it
    // are handled.
    m_readError = error;
    continueReading();
}

void WebsocketSession::onOpen(std::string_view framesAfterHead)
{
    // Must be set before the loop: while it is false, `send` would put each text back into
    // `m_pendingSends` and the loop would not end.
    m_open = true;
    cancelTimer();
    // The waiting sends are queued before the report, so that whatever its
    // receiver sends goes out after them.
    while (!m_pendingSends.empty() && !m_closed) {
        auto [text, firstByte] = std::move(m_pendingSends.front());
        m_pendingSends.pop_front();
        // `send` counts the text again when it queues the frame. For a single waiting text of 10
        // bytes the count goes from 10 to 0 and back to 10; without this line it would end at 20.
        m_queuedSendBytes -= text.size();
        send(std::move(text), firstByte);
    }
    if (m_closed)
        return;
    m_callback(WebsocketCallbackType::Open, std::string(kOpenText));
    // The frames are only stored here. `continueReading` handles them after the open report, so no
    // message comes before it.
    m_frames.append(framesAfterHead);
}

void WebsocketSession::readFrames()
{
    m_stream->readSome(asio::buffer(m_readBuffer),
        [self = shared_from_this()](const std::error_code& error, size_t count) { self->run([&] { self->onRead(error, count); }); });
}

void WebsocketSession::onRead(const std::error_code& error, size_t count)
{
    if (m_closed)
        return;
    if (count > 0)
        m_frames.append(std::string_view(m_readBuffer.data(), count));
    m_readError = error;
    continueReading();
}

// Where reading goes on, pauses or ends. The order matters: frames first, then the pause, then the
// stored read error, so messages that came before the end of the stream are still delivered. While
// paused no read is outstanding, and `onConsumed` comes back in here to finish what was left.
void WebsocketSession::continueReading()
{
    handleFrames();
    if (m_closed)
        return;
    // The frames not handled yet, and the end of the stream after them,
    // wait for the receiver.
    if (isReceiverFull()) {
        m_readingPaused = true;
        return;
    }
    if (m_readError) {
        // The server ended the stream without a close frame: closed by it all the same.
        if (ClientStream::isEndOfStream(m_readError))
            close();
        else
            fail(fmt::format("WebsocketSession unable to on_read {}: {}", m_urlText, m_readError.message()));
        return;
    }
    readFrames();
}

void WebsocketSession::handleFrames()
{
    // Both conditions are tested again for each frame, since a report can fill the receiver and
    // its callback can close the session.
    while (!m_closed && !isReceiverFull()) {
        std::optional<WebsocketMessage> message = m_frames.next();
        if (!message)
            break;
        switch (message->opcode) {
        case WebsocketOpcode::kClose:
            // Whatever came after it is dropped.
            close();
            return;
        case WebsocketOpcode::kPing: answerPing(message->payload); break;
        case WebsocketOpcode::kPong: break;
        default:
            // Text and binary messages are reported alike; an empty one is dropped.
            if (!message->payload.empty())
                reportMessage(std::move(message->payload));
        }
    }
    // `next` returns nothing both when it needs more bytes and when the stream is broken; only
    // this check tells them apart.
    if (m_frames.failed())
        fail(fmt::format("WebsocketSession unable to on_read {}: {}", m_urlText, m_frames.error()));
}

bool WebsocketSession::isReceiverFull() const
{
    // Tested before a message is taken, not against its size, so the last one may go past the byte
    // limit: with 15 MiB waiting and a limit of 16, a message of 10 MiB is still reported and
    // makes it 25.
    return m_waitingMessages >= m_limits.maxWaitingMessages || m_waitingBytes >= m_limits.maxWaitingBytes;
}

void WebsocketSession::reportMessage(std::string payload)
{
    // Each report must be answered by one `consumed` call with the payload's size. Reports left
    // unanswered keep their share of the limits, and at a limit reading stays paused.
    ++m_waitingMessages;
    m_waitingBytes += payload.size();
    m_callback(WebsocketCallbackType::Message, payload);
}

void WebsocketSession::consumed(size_t bytes)
{
    // The counters have no lock, so the change is posted to the context where the other steps use
    // them.
    asio::post(m_context, [self = shared_from_this(), bytes] { self->onConsumed(bytes); });
}

void WebsocketSession::onConsumed(size_t bytes)
{
    // The unsigned counters are held at zero, so a call too many or a size too large cannot wrap
    // them into a receiver that looks full.
    m_waitingMessages -= std::min<size_t>(m_waitingMessages, 1);
    m_waitingBytes -= std::min(m_waitingBytes, bytes);
    // Only a paused session may resume here. Otherwise a read is already under way, and a second
    // one would share its buffer.
    if (!m_readingPaused || m_closed || isReceiverFull())
        return;
    m_readingPaused = false;
    run([this] { continueReading(); });
}

void WebsocketSession::answerPing(std::string_view payload)
{
    if (!isSocketOpen())
        return;
    uint8_t maskingKey[4];
    randomBytes(maskingKey);
    // The pong returns the ping's payload. Its `boundBytes` stays 0, so the server's pings use up
    // none of the limit on sends.
    OutgoingFrame pong{WebsocketFrames::encode(WebsocketFrames::kPongFrame, payload, maskingKey)};
    // A peer may answer only the latest ping: a pong that is not being
    // written yet gives way to the new one, so a peer that pings and never
    // reads holds one pong here, not one for each ping.
    if (m_pongWaits) {
        // Index 0 is the frame being written, so the waiting pong is at 1.
        m_sendQueue[1] = std::move(pong);
    } else if (m_sendQueue.empty()) {
        queueFrame(std::move(pong));
    } else {
        m_sendQueue.insert(m_sendQueue.begin() + 1, std::move(pong));
        m_pongWaits = true;
    }
}

// Works on the queues directly, without the post that `consumed` makes, so it has to be called on
// the I/O context.
void WebsocketSession::send(std::string text, uint8_t firstByte)
{
    run([&] {
        if (m_closed)
            return;
        // Reaching the limit exactly is allowed: with 30 MiB waiting and a limit of 32, a text of
        // 2 MiB passes and one of 3 MiB fails the session.
        if (m_queuedSendBytes + text.size() > m_limits.maxQueuedSendBytes) {
            fail(fmt::format(
                "WebsocketSession unable to on_write {}: more than {} bytes wait to be sent", m_urlText, m_limits.maxQueuedSendBytes));
            return;
        }
        if (!m_open) {
            m_queuedSendBytes += text.size();
            m_pendingSends.emplace_back(std::move(text), firstByte);
            return;
        }
        if (!isSocketOpen())
            return;
        uint8_t maskingKey[4];
        randomBytes(maskingKey);
        // Each frame gets a fresh masking key. The text's size is counted, not the frame's, to
        // match what `m_pendingSends` counted.
        queueFrame({WebsocketFrames::encode(firstByte != 0 ? firstByte : WebsocketFrames::kTextFrame, text, maskingKey), text.size()});
    });
}

// More than a query: a closed socket fails the session here, so callers just return on false.
bool WebsocketSession::isSocketOpen()
{
    if (m_stream->isOpen())
        return true;
    fail(fmt::format("WebsocketSession attempted to send on closed socket {}", m_urlText));
    return false;
}

void WebsocketSession::queueFrame(OutgoingFrame frame)
{
    m_queuedSendBytes += frame.boundBytes;
    m_sendQueue.push_back(std::move(frame));
    // A write starts only when the queue was empty. Otherwise one is under way, and `onWrite`
    // starts the next, so two writes never overlap.
    if (m_sendQueue.size() == 1)
        writeFront();
}

void WebsocketSession::writeFront()
{
    // The buffer points into the front frame, which therefore stays queued until `onWrite` pops
    // it.
    m_stream->write(asio::buffer(m_sendQueue.front().bytes),
        [self = shared_from_this()](const std::error_code& error, size_t) { self->run([&] { self->onWrite(error); }); });
}

void WebsocketSession::onWrite(const std::error_code& error)
{
    // There is no early return for a closed session here, because the frames still queued and the
    // close frame go out after `close` has set the flag.
    if (error) {
        m_sendQueue.clear();
        m_pongWaits = false;
        m_queuedSendBytes = 0;
        if (m_closed)
            m_stream->close(std::chrono::milliseconds(0));
        else
            fail(fmt::format("WebsocketSession unable to on_write {}: {}", m_urlText, error.message()));
        return;
    }
    m_queuedSendBytes -= m_sendQueue.front().boundBytes;
    m_sendQueue.pop_front();
    // The waiting pong, if any, is the front one now.
    m_pongWaits = false;
    // Once closed, the timer is the closing grace set by `close`; re-arming or cancelling it for
    // each frame would let a slow peer stretch the wait.
    if (!m_closed) {
        if (m_timeoutOnReadWrite)
            armTimer(m_timeout);
        else
            cancelTimer();
    }
    if (!m_sendQueue.empty()) {
        writeFront();
    } else if (m_closed) {
        // The close frame is out: now the TLS close_notify and the socket,
        // which bounds its own wait.
        cancelTimer();
        m_stream->close(m_limits.closeGrace);
    }
}

void WebsocketSession::close()
{
    if (m_closed)
        return;
    // Set before anything else, so that a second `close` or a `fail` from here on returns at once
    // and the close report is made once.
    m_closed = true;
    m_pendingSends.clear();
    m_resolver.cancel();
    // A close frame is sent only after the opening handshake. It queues behind texts already
    // framed, and `onWrite` shuts the stream once the queue is empty. Before that point the stream
    // is closed directly, and a session closed before `start` has none.
    if (m_stream && m_open && m_stream->isOpen()) {
        uint8_t maskingKey[4];
        randomBytes(maskingKey);
        queueFrame({WebsocketFrames::encode(WebsocketFrames::kCloseFrame, {}, maskingKey)});
        // A peer that reads nothing cannot hold the socket open.
        armTimer(m_limits.closeGrace);
    } else if (m_stream) {
        cancelTimer();
        m_stream->close(m_limits.closeGrace);
    }
    // The report does not wait for the close frame; the write and timer handlers keep the session
    // alive until that is done.
    m_callback(WebsocketCallbackType::Close, std::string(kCloseText));
}

void WebsocketSession::fail(const std::string& text)
{
    if (m_closed)
        return;
    g_logger.error("WebsocketSession error {}", text);
    // The error is reported while `m_closed` is still false, so the `close` below still sends its
    // frame and its report. If the receiver closes the session from this report, that call does
    // nothing.
    m_callback(WebsocketCallbackType::Error, "close_code::error " + text);
    close();
}

void WebsocketSession::onTimer(uint64_t generation)
{
    if (generation != m_timerGeneration)
        return;
    // The closing grace has run out, so the socket is closed with no further wait.
    if (m_closed) {
        m_stream->close(std::chrono::milliseconds(0));
        return;
    }
    // The wait ended without an error: the text is the system's for success.
    const std::string reason = std::error_code().message();
    g_logger.error("WebsocketSession ontimeout {}", reason);
    m_callback(WebsocketCallbackType::Error, "close_code::ontimeout " + reason);
    close();
}

void WebsocketSession::armTimer(std::chrono::milliseconds duration)
{
    // Setting a new expiry cancels the pending wait, but a handler already queued still arrives
    // without an error. If wait 1 is queued when wait 2 is armed, its number no longer matches and
    // `onTimer` ignores it.
    const uint64_t generation = ++m_timerGeneration;
    m_timer.expires_after(duration);
    m_timer.async_wait([self = shared_from_this(), generation](const std::error_code& error) {
        if (!error)
            self->run([&] { self->onTimer(generation); });
    });
}

void WebsocketSession::cancelTimer()
{
    // Raised here as well, since `cancel` cannot call back an expiry that is already queued.
    ++m_timerGeneration;
    m_timer.cancel();
}
