#pragma once

// A WebSocket server for tests, plain or TLS, on 127.0.0.1 at a port the
// system chooses, with a frame codec of its own (PeerFrameCodec), written
// apart from the client's. It checks the upgrade request byte by byte,
// answers with the right accept value, a wrong one or none, sends what the
// script gives (frames in any byte split, after pauses), then echoes the
// client's data frames, or stays silent, and records every frame the
// client sends. A close frame from the client is answered with one.

#include "loopbackservice.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct PeerFrame
{
    uint8_t firstByte = 0;
    bool masked = false;
    std::string payload;
    // The bytes before the payload: first byte, length bytes and key.
    std::string header;
};

namespace PeerFrameCodec {

// A frame as a server sends it: unmasked unless a key is given.
std::string encode(uint8_t firstByte, std::string_view payload, std::optional<std::array<uint8_t, 4>> key = std::nullopt);
// Takes the first whole frame off the front of the bytes; nothing while it is not whole.
std::optional<PeerFrame> take(std::string& bytes);
// The accept value RFC 6455 asks for that key.
std::string acceptFor(std::string_view key);

}

enum class WebsocketAccept {
    Right,
    Wrong,
    Missing,
};

// What a LoopbackWebsocketServer answers.
struct WebsocketServerScript
{
    struct Piece
    {
        std::string bytes;
        std::chrono::milliseconds pauseBefore{0};
    };

    // Sends no answer at all, nor anything else.
    bool silent = false;
    WebsocketAccept accept = WebsocketAccept::Right;
    int status = 101;
    // Written with the head, in the same piece.
    std::string withHead;
    std::vector<Piece> pieces;
    bool echo = true;
};

class LoopbackWebsocketServer
{
public:
    using Accept = WebsocketAccept;
    using Script = WebsocketServerScript;

    explicit LoopbackWebsocketServer(Script script = {}, const TlsIdentity* identity = nullptr);
    ~LoopbackWebsocketServer();

    uint16_t port() const { return m_service.port(); }
    // The latest upgrade request, byte for byte.
    std::string request() const;
    // The rules the client's requests and frames broke.
    std::vector<std::string> problems() const;
    std::vector<PeerFrame> frames() const;
    bool waitForFrames(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    // Whether the client ended its connection before the time-out; `closeNotify`
    // tells whether a TLS close_notify came before the end.
    bool waitForClientEnd(bool* closeNotify = nullptr, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
    const LoopbackService& service() const { return m_service; }

private:
    void serve(ServerChannel& channel);
    // Notes what breaks the rules; the key it carries.
    std::string checkRequest(const std::string& request);
    void exchangeFrames(ServerChannel& channel);
    bool pause(std::chrono::milliseconds duration);
    void problem(std::string text);

    const Script m_script;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_request;
    std::vector<std::string> m_problems;
    std::vector<PeerFrame> m_frames;
    bool m_clientEnded = false;
    bool m_sawCloseNotify = false;
    bool m_stopping = false;
    LoopbackService m_service;
};
