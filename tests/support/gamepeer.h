#pragma once

// A game server for tests, on 127.0.0.1 at a port the system chooses. Its
// own I/O thread serves one client at a time, one after the other: it
// decodes every frame the client sends (GameFrameCodec, written apart from
// the client's framing) and writes what the test queues, so that the test
// thread is free to poll the client. Every query may be made from any
// thread while the client runs.
//
// The codec carries on from one client to the next, as a protocol that
// connects again carries on numbering its messages.
//
// A script (GamePeerScript) makes the peer a server that answers: its steps
// run on the peer's thread as the client's bytes arrive, so the test only
// polls the client until scriptDone().

#include "gameframecodec.h"
#include "gamepeerscript.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

class GamePeer
{
public:
    enum class WorldNameLine {
        // The client starts with frames.
        Absent,
        // The client starts with one raw line, the world name and "\n".
        Expected,
    };

    explicit GamePeer(GameFraming framing, WorldNameLine worldNameLine = WorldNameLine::Absent);
    ~GamePeer();
    GamePeer(const GamePeer&) = delete;
    GamePeer& operator=(const GamePeer&) = delete;

    uint16_t port() const { return m_port; }

    // Encodes a frame (see GameFrameCodec::encode) and queues it for the client.
    void send(std::string_view payload, PeerCompression compression = PeerCompression::None, FrameFault fault = FrameFault::None);
    // Queues bytes exactly as given.
    void sendBytes(std::string_view bytes);
    // Closes the connection to the client, once what was queued is written.
    void close();

    // Runs the script with the next client (or the present one, from its
    // next bytes on), in place of any script before.
    void run(GamePeerScript script);
    // Every step of the script has run.
    bool scriptDone() const;
    // What the script's login step read.
    std::optional<DecodedLogin> login() const;

    bool hasClient() const { return m_hasClient; }
    // How many clients have connected so far.
    int clientCount() const { return m_clientCount; }
    // Whether the latest client closed its side (or reset it).
    bool clientClosed() const { return m_clientClosed; }
    // The latest client's line without its "\n", once it has arrived.
    std::optional<std::string> worldName() const;
    // The payloads of the client's frames so far, oldest first; taken.
    std::vector<std::string> takeMessages();
    size_t messageCount() const;
    // Every byte the client sent, framing included.
    std::string receivedBytes() const;
    // The rules the client's frames broke, and the script's expectations
    // they failed.
    std::vector<std::string> problems() const;

private:
    void serveClients();
    bool acceptClient();
    // Until the client or the test closes the connection, or the peer stops.
    void serveClient();
    void readFromClient();
    void decodeReceived();
    // Whether the script waits for the world-name line.
    bool scriptWantsLine() const;
    void takeLine(std::string line);
    void takeFrame(std::string payload);
    // Runs the steps that send or close, up to the next that expects.
    void advanceScript();
    void writeToClient();
    void wake();

    GameFrameCodec m_codec;
    const WorldNameLine m_worldNameLine;
    int m_listener = -1;
    int m_client = -1;
    int m_wakeEvent = -1;
    uint16_t m_port = 0;

    mutable std::mutex m_mutex;
    // Guarded by m_mutex, as is the codec.
    std::string m_outbox;
    std::string m_received;
    std::string m_undecoded;
    std::optional<std::string> m_worldName;
    std::deque<std::string> m_messages;
    bool m_closeRequested = false;
    bool m_resetRequested = false;
    std::vector<GamePeerScript::Step> m_steps;
    size_t m_nextStep = 0;
    std::optional<DecodedLogin> m_login;
    std::vector<std::string> m_scriptProblems;

    std::atomic<bool> m_hasClient{false};
    std::atomic<int> m_clientCount{0};
    std::atomic<bool> m_clientClosed{false};
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
