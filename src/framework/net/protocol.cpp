/*
 * Brings three sources of input, a direct connection, a proxy session and a recorded session,
 * together in onRecv and onError. A direct read takes two steps, size field then body; a relayed
 * frame joins at the second, and a recorded message bypasses the framing. Outgoing messages pass
 * through transmit, which gives them to the player during a replay, or else shows them to the
 * recorder, frames them and hands over the bytes. m_disconnected is the shared gate: connect and
 * playRecord clear it, disconnect and endStream set it, and posted jobs test it again when they
 * run. A non-zero m_proxySessionId selects proxy mode.
 */
#include "protocol.h"

#include "clientversion.h"
#include "connection.h"
#include "inputmessage.h"
#include "iocontext.h"
#include "messageframing.h"
#include "neterror.h"
#include "outputmessage.h"
#include "packetplayer.h"
#include "packetrecorder.h"
#include "proxyroute.h"
#include "worldname.h"

#include <framework/core/exception.h>
#include <framework/core/logger.h>

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <random>

namespace {

// The first byte of the message that logs out: sent during a replay, it
// ends the replay.
constexpr uint8_t kLogoutOpcode = 0x14;
constexpr size_t kSizeField = 2;

}

// The same input message is refilled for frame after frame, so a handler that keeps the pointer
// past onRecv will see later data in it.
Protocol::Protocol() : m_inputMessage(std::make_shared<InputMessage>()), m_framing(std::make_unique<MessageFraming>()) {}

Protocol::~Protocol()
{
    disconnect();
}

std::weak_ptr<Protocol> Protocol::weakSelf()
{
    return static_self_cast<Protocol>();
}

void Protocol::connect(std::string_view host, uint16_t port)
{
    // NOTE: cleared for a direct connection too, so that a protocol that
    // connects again after a disconnect hears of it.
    m_disconnected = false;
    // NOTE: only the proxy host is routed: a loopback or unspecified
    // address always means this machine, never a remote relay.
    if (host == kProxyHost && proxyRoute()) {
        connectThroughProxy(port);
        return;
    }
    // Leaves proxy mode: an id kept from an earlier proxied connect would send this connection's
    // data to the relay session.
    m_proxySessionId = 0;
    m_connection = std::make_shared<Connection>();
    // The error callback is set first, so that a failure of the connect itself finds it.
    watchConnection();
    m_connection->connect(std::string(host), port, [weak = weakSelf()] {
        const auto self = weak.lock();
        if (self && !self->m_disconnected)
            self->onConnect();
    });
}

void Protocol::connectThroughProxy(uint16_t port)
{
    m_connection.reset();
    // The session holds the protocol until it ends; its callbacks run on
    // the proxy thread and only post.
    const auto self = static_self_cast<Protocol>();
    m_proxySessionId = proxyRoute()->openSession(
        port,
        [self](std::shared_ptr<std::vector<uint8_t>> frame) {
            // Tested here on the proxy thread to spare a useless post, and again in the posted
            // job, since a disconnect can come in between.
            if (!self->m_disconnected)
                asio::post(g_ioContext, [self, frame = std::move(frame)] { self->receiveRelayedFrame(*frame); });
        },
        [self](const std::error_code& error) {
            if (!self->m_disconnected)
                asio::post(g_ioContext, [self, error] { self->endStream(error); });
        });
    // With a session id at hand isConnected already holds, so onConnect runs before connect
    // returns; a direct connection calls it from its completion instead.
    onConnect();
}

void Protocol::watchConnection()
{
    m_connection->setErrorCallback([weak = weakSelf()](const std::error_code& error) {
        if (const auto self = weak.lock())
            self->onError(error);
    });
}

// Null is accepted and lets go of the current connection. The one replaced is not closed here.
void Protocol::setConnection(const ConnectionPtr& connection)
{
    m_connection = connection;
    if (m_connection)
        watchConnection();
}

void Protocol::disconnect()
{
    // Set first, so that callbacks and jobs already on their way find the conversation over while
    // the rest is torn down.
    m_disconnected = true;
    // Its callbacks hold this protocol; what it would still hand over is dropped anyway.
    if (m_player)
        m_player->stop();
    // Because the id is kept, a later disconnect, such as the destructor's, passes it to
    // closeSession again.
    if (isProxied()) {
        // The protocol keeps its session id: it stays in proxy mode.
        if (ProxyRoute* route = proxyRoute())
            route->closeSession(m_proxySessionId);
        return;
    }
    if (!m_connection)
        return;
    // Released before it is closed: closing may run callbacks that end here again.
    const ConnectionPtr connection = std::move(m_connection);
    // The local pointer keeps the connection alive while close runs, since the member has given it
    // up.
    connection->close();
}

bool Protocol::isConnected() const
{
    // A session counts as connected until it is ended from either side; whether a relay is
    // reachable at the moment is not asked.
    if (isProxied())
        return !m_disconnected;
    return m_connection && m_connection->isConnected();
}

bool Protocol::isConnecting() const
{
    return !isProxied() && m_connection && m_connection->isConnecting();
}

void Protocol::setXteaKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3)
{
    m_framing->setXteaKey({k0, k1, k2, k3});
}

std::vector<uint32_t> Protocol::getXteaKey() const
{
    const Xtea::Key& key = m_framing->getXteaKey();
    return {key.begin(), key.end()};
}

void Protocol::generateXteaKey()
{
    std::random_device source;
    m_framing->setXteaKey({source(), source(), source(), source()});
}

void Protocol::enableXteaEncryption()
{
    m_framing->enableXtea();
}

void Protocol::enabledSequencedPackets()
{
    m_framing->enableSequenced();
}

void Protocol::enableChecksum()
{
    m_framing->enableChecksum();
}

void Protocol::playRecord(const PacketPlayerPtr& player)
{
    m_disconnected = false;
    // Never cleared again, so the protocol stays in replay mode even after the record has ended.
    m_player = player;
    const auto self = static_self_cast<Protocol>();
    player->start(
        [self](std::shared_ptr<std::vector<uint8_t>> bytes) {
            if (!self->m_disconnected)
                asio::post(g_ioContext, [self, bytes = std::move(bytes)] { self->receiveRecordedPacket(*bytes); });
        },
        [self](const std::error_code& error) {
            if (!self->m_disconnected)
                asio::post(g_ioContext, [self, error] { self->endStream(error); });
        });
    // Recorded messages arrive only as posted jobs, so none is handled inside start, ahead of
    // onConnect.
    onConnect();
}

void Protocol::send(const OutputMessagePtr& message, bool raw)
{
    transmit(message, raw, Recording::Kept);
}

void Protocol::sendUnrecorded(const OutputMessagePtr& message)
{
    // Goes past the virtual send, so an override of send does not see this message.
    transmit(message, false, Recording::LeftOut);
}

void Protocol::transmit(const OutputMessagePtr& message, bool raw, Recording recording)
{
    if (!message)
        throw stdext::exception("Protocol::send: no message to send");
    if (m_player) {
        // Looked at before any framing, while the first byte is still the message's own opcode.
        const std::string_view bytes = message->getBuffer();
        if (!bytes.empty() && static_cast<uint8_t>(bytes.front()) == kLogoutOpcode)
            m_player->finish();
        return;
    }
    // Must come before the framing, which changes the message in place: a record holds plain
    // payloads.
    if (m_recorder) {
        if (recording == Recording::Kept)
            m_recorder->addOutputPacket(*message);
        else
            m_recorder->leaveOutOutputPacket();
    }
    if (!raw)
        m_framing->frame(*message);
    onSend();
    handOver(*message);
    message->reset();
}

void Protocol::handOver(const OutputMessage& message)
{
    const std::string_view bytes = message.getBuffer();
    if (isProxied()) {
        // The session gets its own copy of the bytes, because transmit resets the message as soon
        // as this returns. Without a route, or after a disconnect, they are dropped silently.
        if (ProxyRoute* route = proxyRoute(); route && !m_disconnected)
            route->send(m_proxySessionId, std::make_shared<std::vector<uint8_t>>(bytes.begin(), bytes.end()));
        return;
    }
    if (isConnected())
        m_connection->write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void Protocol::recv()
{
    if (isProxied())
        return;
    // Has to precede the read: both completions work on the message prepared here.
    m_framing->prepareReceive(*m_inputMessage);
    if (m_connection)
        m_connection->read(kSizeField, [weak = weakSelf()](const uint8_t* bytes, uint16_t count) {
            if (const auto self = weak.lock())
                self->internalRecvHeader(bytes, count);
        });
}

void Protocol::internalRecvHeader(const uint8_t* bytes, uint16_t count)
{
    const std::optional<uint16_t> size = m_framing->readFrameSize(*m_inputMessage, bytes, count);
    if (!size) {
        refuseFrame();
        return;
    }
    if (m_connection)
        m_connection->read(*size, [weak = weakSelf()](const uint8_t* body, uint16_t bodySize) {
            if (const auto self = weak.lock())
                self->internalRecvData(body, bodySize);
        });
}

void Protocol::internalRecvData(const uint8_t* bytes, uint16_t count)
{
    if (!isConnected()) {
        g_logger.traceError("received data while disconnected");
        return;
    }
    if (!m_framing->readFrameBody(*m_inputMessage, bytes, count)) {
        refuseFrame();
        return;
    }
    // Taken after the framing is undone, so a replay needs neither key nor checksum.
    if (m_recorder)
        m_recorder->addInputPacket(*m_inputMessage);
    onRecv(m_inputMessage);
}

void Protocol::receiveRelayedFrame(const std::vector<uint8_t>& frame)
{
    if (m_disconnected)
        return;
    // The relay delivers whole frames, so the size field is not compared.
    if (frame.size() < kSizeField || frame.size() - kSizeField > UINT16_MAX) {
        // Accepted are 2 to 65537 bytes. The body length travels as 16 bits: 65537 leaves 65535,
        // while 65538 would leave 65536 and wrap to 0.
        g_logger.error("Refusing a relayed frame of {} bytes", frame.size());
        refuseFrame();
        return;
    }
    m_framing->prepareReceive(*m_inputMessage);
    try {
        m_inputMessage->fillBuffer(frame.data(), kSizeField);
        // The value is thrown away; reading it moves past the size field before the body is added.
        m_inputMessage->getU16();
    } catch (const stdext::exception& e) {
        g_logger.traceError(e.what());
        refuseFrame();
        return;
    }
    internalRecvData(frame.data() + kSizeField, static_cast<uint16_t>(frame.size() - kSizeField));
}

void Protocol::receiveRecordedPacket(const std::vector<uint8_t>& bytes)
{
    if (m_disconnected)
        return;
    // No framing to undo: a record holds payloads.
    m_inputMessage->reset();
    try {
        if (bytes.size() > UINT16_MAX)
            throw stdext::exception("InputMessage max buffer size reached");
        m_inputMessage->fillBuffer(bytes.data(), static_cast<uint16_t>(bytes.size()));
    } catch (const stdext::exception& e) {
        // Only this message is lost and the replay goes on, whereas a bad frame from a server ends
        // the conversation.
        g_logger.error("Skipping a recorded message of {} bytes: {}", bytes.size(), e.what());
        return;
    }
    onRecv(m_inputMessage);
}

void Protocol::endStream(const std::error_code& error)
{
    // A second end finds the flag set.
    if (m_disconnected)
        return;
    // Set before onError, so that in proxy mode isConnected is already false when the script hears
    // of the end.
    m_disconnected = true;
    onError(error);
}

void Protocol::refuseFrame()
{
    onError(NetError::HandlerFailed);
}

void Protocol::onConnect()
{
    // The order matters: the raw line goes first, then numbering is switched on, and the script's
    // handler runs last, so that what it sends follows the line and is numbered.
    if (clientVersion() >= kWorldNameLineVersion) {
        const OutputMessagePtr line = OutputMessage::create();
        line->addBytes(worldName() + "\n");
        send(line, true);
        enabledSequencedPackets();
    }
    callLuaField("onConnect");
}

void Protocol::onRecv(const InputMessagePtr& message)
{
    callLuaField("onRecv", message);
}

void Protocol::onError(const std::error_code& error)
{
    // The script hears of the error before the teardown. The disconnect that follows would also
    // end a connection the handler opened on this protocol.
    callLuaField("onError", error.message(), error.value());
    disconnect();
}

void Protocol::onSend() {}
