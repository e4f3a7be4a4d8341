#pragma once

// One conversation with a login or game server: the connection (or, routed
// through relay proxies, the id of a proxy session), the input message that
// frames are read into, and the framing of both directions. Connection
// events become the virtual calls onConnect, onRecv and onError, which the
// base passes on to the script fields of the same names; the game protocol
// derives from it and overrides them.
//
// Reading is a chain that the receiver drives: recv reads one frame, which
// is checked, deciphered and inflated, then handed to onRecv; nothing more
// is read until recv is called again. A frame that fails a check ends the
// conversation through onError, whose base closes the connection.
//
// A protocol can also replay a recorded session (playRecord): it then sends
// nothing, and the recorded messages arrive at their times.
//
// Everything runs on the logic thread; what proxy sessions and the player
// bring is posted to the game I/O context. The callbacks of a direct
// connection hold only weak references: a protocol that was released is
// never called back.

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <system_error>
#include <vector>

class MessageFraming;

class Protocol : public LuaObject
{
public:
    // From this client version on, a protocol announces the world name in
    // one raw line when it connects, then numbers its messages.
    static constexpr uint16_t kWorldNameLineVersion = 1200;
    // The host that routes a protocol through relay proxies, once the proxy
    // layer has installed its route.
    static constexpr std::string_view kProxyHost = "proxy";

    Protocol();
    ~Protocol() override;

    void connect(std::string_view host, uint16_t port);
    void disconnect();
    bool isConnected() const;
    bool isConnecting() const;
    const ConnectionPtr& getConnection() const { return m_connection; }
    // A connection made elsewhere, such as one a script's server accepted;
    // its failures reach onError.
    void setConnection(const ConnectionPtr& connection);

    void setXteaKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    // The four words k0..k3 in order.
    std::vector<uint32_t> getXteaKey() const;
    // From the platform's non-deterministic random source.
    void generateXteaKey();
    void enableXteaEncryption();
    // NOTE: the name scripts have always used.
    void enabledSequencedPackets();
    void enableChecksum();

    // Records every message from now on; null stops recording.
    void setRecorder(const PacketRecorderPtr& recorder) { m_recorder = recorder; }
    // Replays the player's record in place of a server, then reports its end
    // through onError with end of stream.
    void playRecord(const PacketPlayerPtr& player);
    bool isPlayingRecord() const { return m_player != nullptr; }

    // Frames the message in place (a raw one goes out as written), hands it
    // on and resets it, so that it can be filled again. While a record is
    // replayed nothing is sent; a logout message ends the replay.
    virtual void send(const OutputMessagePtr& message, bool raw = false);
    // As a framed send, but a recorder never sees the message: a login
    // carries the credentials, which a recording must not keep.
    void sendUnrecorded(const OutputMessagePtr& message);
    // Arms the read of the next frame; a proxy session pushes its frames.
    virtual void recv();

protected:
    virtual void onConnect();
    virtual void onRecv(const InputMessagePtr& message);
    // The base closes the connection.
    virtual void onError(const std::error_code& error);
    // After the framing, before the bytes are handed on; raw sends too.
    virtual void onSend();

    // The completions of the two reads of a frame; the second is also where
    // frames that arrive by a proxy session enter.
    void internalRecvHeader(const uint8_t* bytes, uint16_t count);
    void internalRecvData(const uint8_t* bytes, uint16_t count);

private:
    std::weak_ptr<Protocol> weakSelf();
    bool isProxied() const { return m_proxySessionId != 0; }
    void connectThroughProxy(uint16_t port);
    void watchConnection();
    enum class Recording {
        Kept,
        LeftOut,
    };
    void transmit(const OutputMessagePtr& message, bool raw, Recording recording);
    void handOver(const OutputMessage& message);
    // Ends the conversation over a frame that failed a check.
    void refuseFrame();
    // The posted jobs of proxy sessions and the player.
    void receiveRelayedFrame(const std::vector<uint8_t>& frame);
    void receiveRecordedPacket(const std::vector<uint8_t>& bytes);
    void endStream(const std::error_code& error);

    // Set by disconnect. NOTE: atomic: proxy sessions read it on their
    // own thread.
    std::atomic<bool> m_disconnected{false};
    uint32_t m_proxySessionId = 0;
    PacketPlayerPtr m_player;
    PacketRecorderPtr m_recorder;
    ConnectionPtr m_connection;
    InputMessagePtr m_inputMessage;
    std::unique_ptr<MessageFraming> m_framing;
};
