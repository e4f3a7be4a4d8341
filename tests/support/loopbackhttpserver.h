#pragma once

// An HTTP server for tests, plain or TLS, on 127.0.0.1 at a port the
// system chooses. It reads each request with its own small parser (the
// head, then a body of its Content-Length), records its exact bytes, and
// answers with the scripted reply: pieces of bytes, each after its pause,
// then an orderly close, a stall until the client gives up, or a reset.

#include "loopbackservice.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

struct HttpReply
{
    struct Piece
    {
        std::string bytes;
        std::chrono::milliseconds pauseBefore{0};
    };

    enum class Ending {
        Close,
        Stall,
        Reset,
    };

    // A head with the status and Content-Length, and the body, in one piece.
    static HttpReply withBody(std::string_view body, int status = 200);
    // The head of a response: its status line and the headers given, each a
    // whole line without its "\r\n".
    static std::string head(int status, const std::vector<std::string>& headers);

    std::vector<Piece> pieces;
    Ending ending = Ending::Close;
};

class LoopbackHttpServer
{
public:
    explicit LoopbackHttpServer(HttpReply reply = HttpReply::withBody("hello"), const TlsIdentity* identity = nullptr);
    ~LoopbackHttpServer();

    uint16_t port() const { return m_service.port(); }
    // The answer to requests from now on.
    void setReply(HttpReply reply);
    // Every request so far, byte for byte, in the order they came.
    std::vector<std::string> requests() const;
    // Whether that many requests came before the time-out.
    bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Whether the client closed a stalled reply's connection before the time-out.
    bool waitForStallClosed(std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    const LoopbackService& service() const { return m_service; }

private:
    void serve(ServerChannel& channel);
    // Whether the pause ran its length (not cut short by the server stopping).
    bool pause(std::chrono::milliseconds duration);

    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    HttpReply m_reply;
    std::vector<std::string> m_requests;
    int m_stallsClosed = 0;
    bool m_stopping = false;
    // Last: its handlers use everything above.
    LoopbackService m_service;
};
