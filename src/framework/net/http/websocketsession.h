#pragma once

// One client WebSocket connection (RFC 6455) for the HTTP client: it
// resolves the server, connects (TLS for wss and port 443, verified as
// every TLS connection of the client), sends the opening handshake, checks
// the server's accept value, then delivers every message the server sends
// and sends the scripts' texts as masked frames, one frame at a time.
//
// It reports through one callback: open once the handshake is through, a
// message for each non-empty data message (its frames joined), an error
// for every failure and the time-out, and exactly one close, last, however
// the session ends; after an error the error comes first. Every step is
// asynchronous on the I/O context it is given and runs under the time-out
// until the handshake response; afterwards each written frame re-arms it
// when `timeoutOnReadWrite` is set and cancels it otherwise.
//
// NOTE: a peer cannot make the session grow without bound. A message report
// waits for its receiver until the receiver says it took it (`consumed`);
// while the reports waiting are at a limit the session stops reading, and
// reads on once some are consumed. Only the pong to the latest ping waits
// to be written, and sends that pile up past a limit fail the session.

#include "httpresult.h"
#include "websocketframes.h"

#include <framework/core/url.h>

#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

class ClientStream;

// The report kinds, as the HTTP client hands them on.
enum class WebsocketCallbackType : uint8_t {
    Open = 0,
    Message = 1,
    Error = 2,
    Close = 3,
};

struct WebsocketSessionLimits
{
    // Of one frame, and of the frames of one message joined.
    size_t maxMessageBytes = WebsocketFrameReader::kDefaultMaxMessageBytes;
    size_t maxHeadBytes = 16 * 1024;
    // How long a closing session lets its close frame and the TLS
    // close_notify take before the socket is closed regardless.
    std::chrono::milliseconds closeGrace{1000};
    // Message reports the receiver has not consumed yet, and their bytes:
    // at either, the session reads no more until some are consumed. A
    // message larger than the bytes is still reported once nothing waits.
    size_t maxWaitingMessages = 1024;
    size_t maxWaitingBytes = 16 * 1024 * 1024;
    // Of the sends not yet written (those asked for before the open
    // included), the pong aside: past it the session fails.
    size_t maxQueuedSendBytes = 32 * 1024 * 1024;
};

class WebsocketSession : public std::enable_shared_from_this<WebsocketSession>
{
public:
    using Callback = std::function<void(WebsocketCallbackType type, const std::string& text)>;

    static constexpr std::string_view kOpenText = "code::websocket_open";
    static constexpr std::string_view kCloseText = "code::websocket_close";

    WebsocketSession(asio::io_context& context, std::string url, bool timeoutOnReadWrite, std::chrono::milliseconds timeout,
        HttpResultPtr result, Callback callback, WebsocketSessionLimits limits = {});
    ~WebsocketSession();

    void start();
    // One message; a first byte of 0 is a final text frame. Sends asked for
    // before the session is open wait and go out in order once it is.
    void send(std::string text, uint8_t firstByte = 0);
    // The receiver took a message report of that many bytes: any thread,
    // the session hears of it on its I/O context.
    void consumed(size_t bytes);
    // Ends the session: its close frame goes out first, then (over TLS) the
    // close_notify, then the socket closes.
    void close();

private:
    struct OutgoingFrame
    {
        std::string bytes;
        // What it holds of maxQueuedSendBytes: its payload, or 0 for the
        // session's own control frames.
        size_t boundBytes = 0;
    };

    template<typename Step>
    void run(Step&& step);

    void onResolve(const std::error_code& error, const asio::ip::tcp::resolver::results_type& addresses);
    void onConnect(const std::error_code& error);
    void onHandshake(const std::error_code& error);
    void writeRequest();
    void onRequestSent(const std::error_code& error);
    void readHead();
    void onHeadRead(const std::error_code& error, size_t count);
    void onOpen(std::string_view framesAfterHead);
    void readFrames();
    void onRead(const std::error_code& error, size_t count);
    // Handles the frames read, then reads on, unless the receiver is full.
    void continueReading();
    void handleFrames();
    bool isReceiverFull() const;
    void reportMessage(std::string payload);
    void onConsumed(size_t bytes);
    void answerPing(std::string_view payload);
    void queueFrame(OutgoingFrame frame);
    bool isSocketOpen();
    void writeFront();
    void onWrite(const std::error_code& error);
    void onTimer(uint64_t generation);
    void fail(const std::string& text);
    void armTimer(std::chrono::milliseconds duration);
    void cancelTimer();

    asio::io_context& m_context;
    const std::string m_urlText;
    const bool m_timeoutOnReadWrite;
    const std::chrono::milliseconds m_timeout;
    const HttpResultPtr m_result;
    const Callback m_callback;
    const WebsocketSessionLimits m_limits;
    ParsedUrl m_url;
    std::string m_key;
    std::string m_request;
    asio::ip::tcp::resolver m_resolver;
    asio::steady_timer m_timer;
    uint64_t m_timerGeneration = 0;
    std::shared_ptr<ClientStream> m_stream;
    std::vector<char> m_readBuffer;
    std::string m_head;
    WebsocketFrameReader m_frames;
    std::deque<std::pair<std::string, uint8_t>> m_pendingSends;
    // Framed and waiting; the front one is being written.
    std::deque<OutgoingFrame> m_sendQueue;
    // Of the pending sends and the queue, the pong aside.
    size_t m_queuedSendBytes = 0;
    // The second frame of the queue is a pong that is not being written yet.
    bool m_pongWaits = false;
    // How the latest read ended; handled once the frames before it are.
    std::error_code m_readError;
    size_t m_waitingMessages = 0;
    size_t m_waitingBytes = 0;
    bool m_readingPaused = false;
    bool m_open = false;
    bool m_closed = false;
};
