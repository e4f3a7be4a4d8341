#pragma once

// One conversation with a login or game server: the connection, the input
// message that frames are read into, and the framing of both directions.
// Connection events become the virtual calls onConnect, onRecv and onError;
// the game protocol derives from it and overrides them.
//
// Reading is a chain that the receiver drives: recv reads one frame, which
// is checked, deciphered and inflated, then handed to onRecv; nothing more
// is read until recv is called again. A frame that fails a check ends the
// conversation through onError, whose base closes the connection.
//
// Everything runs on the logic thread. The connection's callbacks hold only
// weak references: a protocol that was released is never called back.

#include "declarations.h"

#include <framework/lua/luaobject.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

class MessageFraming;

class Protocol : public LuaObject
{
public:
    Protocol();
    ~Protocol() override;

    void connect(const std::string& host, uint16_t port);
    void disconnect();
    bool isConnected() const;
    bool isConnecting() const;
    const ConnectionPtr& getConnection() const { return m_connection; }
    void setConnection(const ConnectionPtr& connection) { m_connection = connection; }

    void setXteaKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    // The four words k0..k3 in order.
    std::vector<uint32_t> getXteaKey() const;
    // From the platform's non-deterministic random source.
    void generateXteaKey();
    void enableXteaEncryption();
    // NOTE: the name scripts have always used.
    void enabledSequencedPackets();
    void enableChecksum();

    // Frames the message in place (a raw one goes out as written), hands it
    // to the connection and resets it, so that it can be filled again.
    virtual void send(const OutputMessagePtr& message, bool raw = false);
    // Arms the read of the next frame.
    virtual void recv();

protected:
    virtual void onConnect();
    virtual void onRecv(const InputMessagePtr& message);
    // The base closes the connection.
    virtual void onError(const std::error_code& error);
    // After the framing, before the bytes are handed on; raw sends too.
    virtual void onSend();

    // The completions of the two reads of a frame; the second is also where
    // frames that arrive by other ways than the connection enter.
    void internalRecvHeader(const uint8_t* bytes, uint16_t count);
    void internalRecvData(const uint8_t* bytes, uint16_t count);

private:
    std::weak_ptr<Protocol> weakSelf();
    // Ends the conversation over a frame that failed a check.
    void refuseFrame();

    // Set by disconnect. NOTE: atomic, since deliveries from other threads
    // will read it.
    std::atomic<bool> m_disconnected{false};
    ConnectionPtr m_connection;
    InputMessagePtr m_inputMessage;
    std::unique_ptr<MessageFraming> m_framing;
};
